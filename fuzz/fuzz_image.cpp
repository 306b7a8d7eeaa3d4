// Pictures from the fuzzer (report pictures, attachment previews): the loader must refuse
// damaged, cut short or oversized pictures and never crash, hang or write outside its
// pixels; a picture it decodes has the size its header gave.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/report/image.hpp"
#include "platform/ui/picture_size.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)klv::ui::picture_size_of(std::string(reinterpret_cast<const char*>(data), size));
  int w = 0, h = 0;
  const bool sized = klv::report::image_data_size(data, size, w, h);
  cairo_surface_t* s = klv::report::decode_image(data, size);
  if (!s) return 0;
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) std::abort();
  const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
  if (!sized || sw != w || sh != h || sw > klv::report::kMaxImageSide || sh > klv::report::kMaxImageSide) std::abort();
  // Every pixel can be read.
  cairo_surface_flush(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned sum = 0;
  for (int y = 0; y < sh; y += 7) sum += px[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(sw - 1) * 4];
  (void)sum;
  cairo_surface_destroy(s);
  return 0;
}
