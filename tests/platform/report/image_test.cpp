// Pictures from data are not trusted: a damaged, cut short or oversized picture is no
// picture and draws nothing, and nothing of it is ever written outside its pixels.
#include <gtest/gtest.h>

#include <cairo.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/report/image.hpp"
#include "platform/report/render.hpp"

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Compresses a plain light grey picture in memory. It is deliberately not white for the drawing
// test, where a white pixel has to mean that nothing was drawn.
Bytes jpeg_bytes(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and a size of 0, libjpeg allocates the output itself and updates both
  // variables as it grows.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 200);
  // jpeg_write_scanlines advances next_scanline, which ends the loop; the same row is written each
  // time.
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes b(out, out + size);
  // jpeg_destroy_compress does not release the memory destination's buffer, so it is freed here,
  // after its bytes are copied.
  free(out);
  return b;
}

// A new cairo image surface starts zeroed, so this picture is black and would also show against a
// white page.
Bytes png_bytes(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  Bytes b;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo may hand over the PNG in several pieces, so each is appended to the vector passed
        // as the closure.
        auto* out = static_cast<Bytes*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &b);
  cairo_surface_destroy(s);
  return b;
}

// The JPEG's frame header claims another size (height, width).
Bytes jpeg_claiming(Bytes b, int width, int height) {
  // The scan starts after the two-byte start marker, and i + 9 < size keeps the last write, at i +
  // 8, inside the data.
  for (std::size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      // After the marker come two length bytes and one precision byte, then height and width, high
      // byte first. A width of 40000 is 0x9C40, stored as 0x9C and 0x40.
      b[i + 5] = static_cast<unsigned char>(height >> 8), b[i + 6] = static_cast<unsigned char>(height);
      b[i + 7] = static_cast<unsigned char>(width >> 8), b[i + 8] = static_cast<unsigned char>(width);
      return b;
    }
  // ADD_FAILURE marks the test as failed but does not stop it, so the bytes still have to be
  // returned, unchanged.
  ADD_FAILURE() << "no frame header";
  return b;
}

// The PNG's header claims another size (its checksum no longer matches either).
Bytes png_claiming(Bytes b, std::uint32_t width, std::uint32_t height) {
  for (int k = 0; k < 4; ++k) {
    // The signature, chunk length and chunk type take 16 bytes, then width and height follow as
    // four bytes each, highest first: 40000 becomes 00 00 9C 40. The input must hold at least 24
    // bytes.
    b[16 + k] = static_cast<unsigned char>(width >> (24 - 8 * k));
    b[20 + k] = static_cast<unsigned char>(height >> (24 - 8 * k));
  }
  return b;
}

// Keep must not exceed the size, since resize would then pad with zeros instead of cutting.
Bytes cut(Bytes b, std::size_t keep) {
  b.resize(keep);
  return b;
}

// A JPEG with a segment of `marker` whose length (0) cannot hold itself right after its
// start: the decoder reads past it.
Bytes jpeg_with_empty_segment(Bytes jpeg, unsigned char marker) {
  jpeg.insert(jpeg.begin() + 2, {0xFF, marker, 0x00, 0x00});
  return jpeg;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "klvimg-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the template has to be a writable string. Each TempDir
    // gets its own directory.
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string write(const std::string& name, const Bytes& b) const {
    const std::string p = (path / name).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return p;
  }
};

}  // namespace

TEST(ImageLoader, GoodPicturesDecodeAtTheirSize) {
  const Bytes jpeg = jpeg_bytes(40, 30);
  for (const auto& [name, bytes] : {std::pair{"jpeg", jpeg}, std::pair{"png", png_bytes(40, 30)},
                                    std::pair{"jpeg, an empty application segment", jpeg_with_empty_segment(jpeg, 0xE0)},
                                    std::pair{"jpeg, an empty comment", jpeg_with_empty_segment(jpeg, 0xFE)},
                                    std::pair{"jpeg, an empty number of lines", jpeg_with_empty_segment(jpeg, 0xDC)}}) {
    // Reset for each picture, so a size left from the one before cannot pass the checks.
    int w = 0, h = 0;
    EXPECT_TRUE(image_data_size(bytes.data(), bytes.size(), w, h)) << name;
    EXPECT_EQ(w, 40) << name;
    EXPECT_EQ(h, 30) << name;
    cairo_surface_t* s = decode_image(bytes.data(), bytes.size());
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(cairo_image_surface_get_width(s), 40) << name;
    EXPECT_EQ(cairo_image_surface_get_height(s), 30) << name;
    cairo_surface_destroy(s);
  }
}

TEST(ImageLoader, BadPicturesAreNoPictureAndDrawNothing) {
  const Bytes jpeg = jpeg_bytes(40, 30), png = png_bytes(40, 30);
  // The order matters: the header check further down picks cases by index.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a JPEG claiming a width of 40000", jpeg_claiming(jpeg, 40000, 30)},
      {"a JPEG claiming 20000 by 20000 pixels", jpeg_claiming(jpeg, 20000, 20000)},
      {"a JPEG claiming a width of 0", jpeg_claiming(jpeg, 0, 30)},
      {"a JPEG cut short", cut(jpeg, jpeg.size() / 2)},
      {"a JPEG of its markers only", cut(jpeg, 4)},
      {"a PNG claiming a width of 40000", png_claiming(png, 40000, 30)},
      {"a PNG claiming a negative width", png_claiming(png, 0x80000000u, 30)},
      {"a PNG cut short", cut(png, png.size() - 20)},
      {"a GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}},
      {"nothing", Bytes{}},
  };
  TempDir dir;
  Page page;
  for (const auto& c : cases) {
    cairo_surface_t* s = decode_image(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(s, nullptr) << c.what;
    if (s) cairo_surface_destroy(s);
    // One item is added per case, so item i, file p<i> and case i belong together. All items cover
    // the same area, so a single one that draws would mark it.
    page.items.push_back(ImageItem{0, 0, 1000, 1000, dir.write("p" + std::to_string(page.items.size()), c.bytes)});
  }
  // The size from the header refuses the oversized ones, so a report leaves them out.
  int w = 0, h = 0;
  // Indexes 0 to 2 are the JPEGs and 5 and 6 the PNGs that claim another size. A case inserted
  // before them shifts these numbers.
  for (std::size_t i : {0u, 1u, 2u, 5u, 6u}) EXPECT_FALSE(image_pixel_size(std::get<ImageItem>(page.items[i]).path, w, h)) << cases[i].what;

  // Drawn on a page (a report picture, an attachment's preview): a white page.
  const std::string out = dir.write("page.png", {});
  write_png(page, 1, out, 20);
  cairo_surface_t* drawn = cairo_image_surface_create_from_png(out.c_str());
  ASSERT_EQ(cairo_surface_status(drawn), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(drawn);
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn));
  // The stride is in bytes and a pixel takes four, hence the division; this reads x 10, y 10. The
  // mask drops the top byte, which is not colour.
  EXPECT_EQ(px[10 * (cairo_image_surface_get_stride(drawn) / 4) + 10] & 0xFFFFFF, 0xFFFFFFu);
  cairo_surface_destroy(drawn);
}

TEST(ImageLoader, APageTooLargeForAPictureIsAnErrorNotACrash) {
  TempDir dir;
  Page page;
  EXPECT_THROW(write_png(page, 1, (dir.path / "big.png").string(), 100000), RenderError);
  // 0.0 / 0.0 is NaN, which compares false with every limit, so a plain "too large" test would let
  // it through.
  EXPECT_THROW(write_png(page, 1, (dir.path / "nan.png").string(), 0.0 / 0.0), RenderError);
}
