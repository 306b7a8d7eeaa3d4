#pragma once
// Picture files placed on report pages: PNG and JPEG.
//
// Pictures come from data (logos, attachments), so nothing in them is trusted: a picture
// that is damaged, cut short, of another kind, or larger than kMaxImageSide pixels on a
// side or kMaxImagePixels in all is no picture (size false, surface nullptr) and draws
// nothing.
#include <cstddef>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace klv::report {

inline constexpr int kMaxImageSide = 30000;
inline constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Width and height in pixels from the file's header; false when the file cannot be read,
// is neither PNG nor JPEG, or is beyond the limits above.
bool image_pixel_size(const std::string& path, int& width, int& height);
// The same for a picture held in memory.
bool image_data_size(const unsigned char* data, std::size_t size, int& width, int& height);

// Decodes the picture into a new cairo image surface (a JPEG also carries its original
// data, so a PDF embeds it as it stands). nullptr when the file cannot be read or decoded.
cairo_surface_t* load_image(const std::string& path);
// The same for a picture held in memory (the bytes are copied where they are kept).
cairo_surface_t* decode_image(const unsigned char* data, std::size_t size);

}  // namespace klv::report
