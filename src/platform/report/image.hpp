#pragma once
// Picture files placed on report pages: PNG and JPEG.
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace klv::report {

// Width and height in pixels from the file's header; false when the file cannot be read
// or is neither PNG nor JPEG.
bool image_pixel_size(const std::string& path, int& width, int& height);

// Decodes the picture into a new cairo image surface (a JPEG also carries its original
// data, so a PDF embeds it as it stands). nullptr when the file cannot be read.
cairo_surface_t* load_image(const std::string& path);

}  // namespace klv::report
