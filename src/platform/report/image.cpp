// Pictures placed on report pages: PNG and JPEG recognised by their bytes, their sizes read
// and checked against the limits, and decoded through cairo and libjpeg, a damaged or
// cut-short picture taken as damaged rather than padded out.
#include "platform/report/image.hpp"

#include <cairo.h>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <csetjmp>
#include <cstdint>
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

bool within_limits(long long w, long long h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

std::uint32_t be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool is_png(const unsigned char* d, std::size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return n >= 24 && std::memcmp(d, sig, 8) == 0;
}

bool is_jpeg(const unsigned char* d, std::size_t n) { return n >= 4 && d[0] == 0xFF && d[1] == 0xD8; }

bool png_size(const unsigned char* d, std::size_t n, int& w, int& h) {
  if (!is_png(d, n) || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t pw = be32(d + 16), ph = be32(d + 20);
  if (!within_limits(pw, ph)) return false;
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  return true;
}

// The frame header (SOF0..SOF15 but DHT, JPG and DAC) carries height then width.
bool jpeg_size(const unsigned char* d, std::size_t n, int& w, int& h) {
  std::size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) {  // stray bytes before a marker: skipped, as the decoder does
      ++i;
      continue;
    }
    unsigned char marker = d[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0x00 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;
    std::size_t len = (static_cast<std::size_t>(d[i + 2]) << 8) | d[i + 3];
    if (len < 2) {
      // The decoder reads past an application, comment or number-of-lines segment too short
      // to hold its own length (it skips nothing more); any other such segment makes it fail.
      if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC) {
        i += 4;
        continue;
      }
      return false;
    }
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > n) return false;
      const int fh = (d[i + 5] << 8) | d[i + 6];
      const int fw = (d[i + 7] << 8) | d[i + 8];
      if (!within_limits(fw, fh)) return false;
      w = fw;
      h = fh;
      return true;
    }
    i += 2 + len;
  }
  return false;
}

// ---- PNG through cairo, from memory

struct PngReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t at = 0;
};

cairo_status_t png_read(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->size - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decode_png(const unsigned char* data, std::size_t size) {
  int w = 0, h = 0;
  if (!png_size(data, size, w, h)) return nullptr;  // checked before cairo allocates the pixels
  PngReader reader{data, size};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(png_read, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_data(s) == nullptr) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// ---- JPEG through libjpeg

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

// Warnings are not printed. A picture cut short would be padded out to its full size
// from nothing: it is taken as damaged instead.
void jpeg_message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(info);
}

// The decoder's own working memory (whole-picture buffers of progressive pictures).
constexpr long kJpegWorkingMemory = 512L * 1024 * 1024;

// Kept in a struct so nothing with a destructor lives across setjmp.
struct JpegDecode {
  jpeg_decompress_struct info{};
  JpegError err{};
  cairo_surface_t* surface = nullptr;
};

bool decode_jpeg(JpegDecode& j, const unsigned char* data, std::size_t size) {
  j.info.err = jpeg_std_error(&j.err.mgr);
  j.err.mgr.error_exit = jpeg_fail;
  j.err.mgr.emit_message = jpeg_message;
  if (setjmp(j.err.jump)) {
    jpeg_destroy_decompress(&j.info);
    return false;
  }
  jpeg_create_decompress(&j.info);
  j.info.mem->max_memory_to_use = kJpegWorkingMemory;
  jpeg_mem_src(&j.info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&j.info, TRUE) != JPEG_HEADER_OK || !within_limits(j.info.image_width, j.info.image_height)) {
    jpeg_destroy_decompress(&j.info);
    return false;
  }
  j.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&j.info);
  const long long ow = j.info.output_width, oh = j.info.output_height;
  if (!within_limits(ow, oh) || j.info.output_components != 3) {
    jpeg_destroy_decompress(&j.info);
    return false;
  }
  const int w = static_cast<int>(ow);
  j.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, static_cast<int>(oh));
  unsigned char* pixels = cairo_image_surface_get_data(j.surface);
  if (cairo_surface_status(j.surface) != CAIRO_STATUS_SUCCESS || pixels == nullptr) {
    jpeg_destroy_decompress(&j.info);
    return false;
  }
  const int stride = cairo_image_surface_get_stride(j.surface);
  JSAMPARRAY row = (*j.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&j.info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w * 3), 1);
  while (j.info.output_scanline < j.info.output_height) {
    const std::size_t y = j.info.output_scanline;
    if (jpeg_read_scanlines(&j.info, row, 1) != 1) {
      jpeg_destroy_decompress(&j.info);
      return false;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + y * static_cast<std::size_t>(stride));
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

bool image_data_size(const unsigned char* data, std::size_t size, int& width, int& height) {
  if (is_png(data, size)) return png_size(data, size, width, height);
  if (is_jpeg(data, size)) return jpeg_size(data, size, width, height);
  return false;
}

bool image_pixel_size(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> head(64 * 1024);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (image_data_size(head.data(), head.size(), width, height)) return true;
  if (!is_jpeg(head.data(), head.size())) return false;
  // The frame header of a JPEG follows its other segments, which may be long.
  const std::vector<unsigned char> all = read_all(path);
  return jpeg_size(all.data(), all.size(), width, height);
}

cairo_surface_t* decode_image(const unsigned char* data, std::size_t size) {
  if (is_png(data, size)) return decode_png(data, size);
  if (!is_jpeg(data, size)) return nullptr;
  JpegDecode j;
  if (!decode_jpeg(j, data, size)) {
    if (j.surface) cairo_surface_destroy(j.surface);
    return nullptr;
  }
  auto* copy = new std::vector<unsigned char>(data, data + size);
  if (cairo_surface_set_mime_data(j.surface, CAIRO_MIME_TYPE_JPEG, copy->data(), copy->size(),
                                  [](void* p) { delete static_cast<std::vector<unsigned char>*>(p); },
                                  copy) != CAIRO_STATUS_SUCCESS)
    delete copy;  // drawn from its pixels instead
  return j.surface;
}

cairo_surface_t* load_image(const std::string& path) {
  const std::vector<unsigned char> data = read_all(path);
  return decode_image(data.data(), data.size());
}

}  // namespace klv::report
