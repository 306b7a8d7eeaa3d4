// The E-13B MICR characters as shapes on a 7 x 9 grid, made into ink cells once and found
// by character.
#include "platform/report/micr.hpp"

#include <array>
#include <string_view>

namespace klv::report {
namespace {

// The shapes on the 7 x 9 grid, one string per row from the top; '#' is ink. E-13B
// keeps every character inside this cell and gives each one broad, distinctive strokes
// so that a magnetic reader tells them apart by their ink profile.
constexpr std::array<std::array<std::string_view, 9>, 14> kArt = {{
    // 0
    {"#######", "##...##", "##...##", "##...##", "###..##", "###..##", "###..##", "###..##", "#######"},
    // 1
    {"..###..", "...##..", "...##..", "...##..", "...##..", "..####.", "..####.", "..####.", "..####."},
    // 2
    {"######.", ".....##", ".....##", ".....##", "######.", "###....", "###....", "###....", "#######"},
    // 3
    {"#####..", "....##.", "....##.", "....##.", ".######", "....###", "....###", "....###", "#######"},
    // 4
    {"##.....", "##.....", "##.....", "##..##.", "##..##.", "#######", "....###", "....###", "....###"},
    // 5
    {"######.", "##.....", "##.....", "##.....", "######.", "....###", "....###", "....###", "######."},
    // 6
    {"##.....", "##.....", "##.....", "##.....", "#######", "###..##", "###..##", "###..##", "#######"},
    // 7
    {"#######", ".....##", "....##.", "...##..", "..###..", "..###..", "..###..", "..###..", "..###.."},
    // 8
    {".#####.", ".##.##.", ".##.##.", ".##.##.", "#######", "###..##", "###..##", "###..##", "#######"},
    // 9
    {"#######", "##..##.", "##..##.", "##..##.", "#######", "....###", "....###", "....###", "....###"},
    // transit
    {"##..###", "##..###", "##.....", "##.....", "##.....", "##.....", "##..###", "##..###", "##..###"},
    // amount
    {"###....", "###..##", ".....##", ".....##", ".....##", ".....##", ".....##", "###..##", "###...."},
    // on-us: shorter than the others (seven squares), on the baseline
    {".......", ".......", "##..##.", "##..##.", "##..##.", "##..##.", ".......", "#######", "#######"},
    // dash
    {".......", ".......", ".......", "##.##.#", "##.##.#", "##.##.#", ".......", ".......", "......."},
}};

std::vector<MicrCell> cells_of(const std::array<std::string_view, 9>& art) {
  std::vector<MicrCell> out;
  for (int row = 0; row < 9; ++row) {
    std::string_view line = art[static_cast<std::size_t>(row)];
    int col = 0;
    while (col < static_cast<int>(line.size())) {
      if (line[static_cast<std::size_t>(col)] != '#') {
        ++col;
        continue;
      }
      int start = col;
      while (col < static_cast<int>(line.size()) && line[static_cast<std::size_t>(col)] == '#') ++col;
      // Join with an identical run on the row above, so shapes are few rectangles.
      bool joined = false;
      for (auto& c : out) {
        if (c.x == start && c.width == col - start && c.y + c.height == row) {
          ++c.height;
          joined = true;
          break;
        }
      }
      if (!joined) out.push_back({start, row, col - start, 1});
    }
  }
  return out;
}

int shape_index(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  switch (c) {
    case 'A': case 'a': return 10;  // transit
    case 'B': case 'b': return 11;  // amount
    case 'C': case 'c': return 12;  // on-us
    case 'D': case 'd': return 13;  // dash
    default: return -1;
  }
}

}  // namespace

const std::vector<MicrCell>& micr_shape(char c) {
  static const std::array<std::vector<MicrCell>, 14> shapes = [] {
    std::array<std::vector<MicrCell>, 14> out;
    for (std::size_t i = 0; i < kArt.size(); ++i) out[i] = cells_of(kArt[i]);
    return out;
  }();
  static const std::vector<MicrCell> none;
  int i = shape_index(c);
  return i < 0 ? none : shapes[static_cast<std::size_t>(i)];
}

Long micr_pitch(const Font& font) {
  Long size = font.size > 0 ? font.size : MICR_DESIGN_SIZE;
  return (MICR_PITCH * size + MICR_DESIGN_SIZE / 2) / MICR_DESIGN_SIZE;
}

double micr_unit(const Font& font) {
  Long size = font.size > 0 ? font.size : MICR_DESIGN_SIZE;
  return static_cast<double>(MICR_GRID) * size / MICR_DESIGN_SIZE;
}

Long micr_top(const Font& font) {
  // The characters sit on the baseline a normal face of the same size would use
  // (about four fifths of the size below the top of the box).
  Long size = font.size > 0 ? font.size : MICR_DESIGN_SIZE;
  double baseline = size * 1000.0 / 72.0 * 0.8;
  return static_cast<Long>(baseline - 9 * micr_unit(font) + 0.5);
}

}  // namespace klv::report
