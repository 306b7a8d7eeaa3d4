#pragma once
// The natural size of a picture file, read from its header: PNG, GIF, BMP and JPEG.
//
//   if (auto size = klv::ui::picture_size("/data/scan.jpg")) width = size->first;
//
// Only the few bytes that carry the size are read; the picture is not decoded.
#include <optional>
#include <string>
#include <utility>

namespace klv::ui {

// Width and height in pixels; nullopt when the file cannot be read or is none of the
// four formats (or its header is cut short).
std::optional<std::pair<int, int>> picture_size(const std::string& path);

// The same from the file's first bytes (all of them for a JPEG, whose size follows its
// other segments).
std::optional<std::pair<int, int>> picture_size_of(const std::string& bytes);

// A size in pixels as dialog units of the standard dialog font, whose average character is
// 6 pixels wide and 13 high (4 horizontal and 8 vertical units a character), rounded: the
// units a picture shown at its natural size takes in a window.
std::pair<int, int> picture_units(std::pair<int, int> pixels);

}  // namespace klv::ui
