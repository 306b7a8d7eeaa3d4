#include "platform/report/image.hpp"

#include <cairo.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace klv::report {
namespace {

std::vector<unsigned char> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_png(const std::vector<unsigned char>& d) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return d.size() >= 24 && std::memcmp(d.data(), sig, 8) == 0;
}

bool is_jpeg(const std::vector<unsigned char>& d) { return d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8; }

bool jpeg_size(const std::vector<unsigned char>& d, int& w, int& h) {
  std::size_t i = 2;
  while (i + 4 <= d.size()) {
    if (d[i] != 0xFF) return false;
    unsigned char marker = d[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    std::size_t len = (static_cast<std::size_t>(d[i + 2]) << 8) | d[i + 3];
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > d.size()) return false;
      h = (d[i + 5] << 8) | d[i + 6];
      w = (d[i + 7] << 8) | d[i + 8];
      return w > 0 && h > 0;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;
    i += 2 + len;
  }
  return false;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

// Kept in a struct so nothing with a destructor lives across setjmp.
struct JpegDecode {
  jpeg_decompress_struct info{};
  JpegError err{};
  cairo_surface_t* surface = nullptr;
};

bool decode_jpeg(JpegDecode& j, const std::vector<unsigned char>& data) {
  j.info.err = jpeg_std_error(&j.err.mgr);
  j.err.mgr.error_exit = jpeg_fail;
  if (setjmp(j.err.jump)) {
    jpeg_destroy_decompress(&j.info);
    return false;
  }
  jpeg_create_decompress(&j.info);
  jpeg_mem_src(&j.info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&j.info, TRUE);
  j.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&j.info);
  int w = static_cast<int>(j.info.output_width), h = static_cast<int>(j.info.output_height);
  j.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* pixels = cairo_image_surface_get_data(j.surface);
  int stride = cairo_image_surface_get_stride(j.surface);
  JSAMPARRAY row = (*j.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&j.info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w * 3), 1);
  while (j.info.output_scanline < j.info.output_height) {
    int y = static_cast<int>(j.info.output_scanline);
    jpeg_read_scanlines(&j.info, row, 1);
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
    for (int x = 0; x < w; ++x)
      out[x] = 0xFF000000u | (static_cast<std::uint32_t>(row[0][x * 3]) << 16) |
               (static_cast<std::uint32_t>(row[0][x * 3 + 1]) << 8) | row[0][x * 3 + 2];
  }
  cairo_surface_mark_dirty(j.surface);
  jpeg_finish_decompress(&j.info);
  jpeg_destroy_decompress(&j.info);
  return true;
}

}  // namespace

bool image_pixel_size(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> head(64 * 1024);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (is_png(head)) {
    width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return width > 0 && height > 0;
  }
  if (is_jpeg(head)) {
    if (jpeg_size(head, width, height)) return true;
    return jpeg_size(read_all(path), width, height);
  }
  return false;
}

cairo_surface_t* load_image(const std::string& path) {
  std::vector<unsigned char> data = read_all(path);
  if (is_png(data)) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    return s;
  }
  if (is_jpeg(data)) {
    JpegDecode j;
    if (!decode_jpeg(j, data)) {
      if (j.surface) cairo_surface_destroy(j.surface);
      return nullptr;
    }
    auto* copy = new std::vector<unsigned char>(std::move(data));
    cairo_surface_set_mime_data(j.surface, CAIRO_MIME_TYPE_JPEG, copy->data(), copy->size(),
                                [](void* p) { delete static_cast<std::vector<unsigned char>*>(p); }, copy);
    return j.surface;
  }
  return nullptr;
}

}  // namespace klv::report
