// Built as C++17 like the other sources that use qpdf's headers.
#include "platform/report/pdf_image.hpp"

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/report/image.hpp"
#include "platform/report/pdf_tools.hpp"

namespace klv::report {

namespace {

// Lets the unique_ptr in pdf_image() release the surface on every way out, the throws included.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

}  // namespace

// Splits the decoded pixels into an RGB string and an alpha string and returns an indirect image
// object that belongs to `pdf`. `width` and `height` may already be set when a later check throws.
QPDFObjectHandle pdf_image(QPDF& pdf, const std::string& path, int page, int& width, int& height) {
  if (page != 0) throw PdfError("the picture has no page " + std::to_string(page));
  std::unique_ptr<cairo_surface_t, SurfaceFree> s(load_image(path));
  if (!s || cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw PdfError("cannot read the picture " + path);
  cairo_surface_flush(s.get());
  width = cairo_image_surface_get_width(s.get());
  height = cairo_image_surface_get_height(s.get());
  if (width <= 0 || height <= 0) throw PdfError("cannot read the picture " + path);

  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));

  // Cairo keeps premultiplied 0xAARRGGBB words; the PDF wants plain RGB and alpha apart.
  const cairo_format_t format = cairo_image_surface_get_format(s.get());
  // RGB24 leaves the top byte of each word undefined, so alpha is read only from ARGB32 and taken
  // as 255 otherwise.
  const bool alpha = format == CAIRO_FORMAT_ARGB32;
  const int stride = cairo_image_surface_get_stride(s.get());
  const unsigned char* data = cairo_image_surface_get_data(s.get());
  if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
    throw PdfError("cannot read the picture " + path);
  std::string rgb, mask;
  rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (alpha) mask.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  bool translucent = false;
  for (int y = 0; y < height; ++y) {
    // Rows are found by the stride, which may be more than width * 4 bytes.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t px = row[x];
      const unsigned a = alpha ? (px >> 24) & 0xFF : 255;
      unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      if (a != 255) {
        translucent = true;
        // At alpha 0 there is no colour left to recover and the division below would be by zero,
        // so the pixel becomes black.
        if (a == 0) {
          r = g = b = 0;
        } else {
          // Undoes the premultiplication, rounding down: red 64 at alpha 128 gives 64 * 255 / 128
          // = 127. A premultiplied channel is at most `a`, so the result stays within 255.
          r = r * 255 / a, g = g * 255 / a, b = b * 255 / a;
        }
      }
      rgb += static_cast<char>(r), rgb += static_cast<char>(g), rgb += static_cast<char>(b);
      if (alpha) mask += static_cast<char>(a);
    }
  }
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, rgb);
  // The stream has a dictionary of its own, so the prepared keys are copied into it one by one.
  for (const auto& key : dict.getKeys()) stream.getDict().replaceKey(key, dict.getKey(key));
  stream.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
  // The mask is attached only if some pixel was not fully opaque; an ARGB32 picture with alpha 255
  // throughout is written as plain RGB.
  if (translucent) {
    QPDFObjectHandle smask = QPDFObjectHandle::newStream(&pdf, mask);
    smask.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    smask.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    smask.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    smask.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    smask.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    smask.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    stream.getDict().replaceKey("/SMask", pdf.makeIndirectObject(smask));
  }
  return pdf.makeIndirectObject(stream);
}

}  // namespace klv::report
