#pragma once
// A finished report page as a display list: what the previewer, the printer, the PDF
// and PNG writers and the tests read. All positions and sizes are in thousandths of an
// inch from the top-left corner of the paper; y grows downward.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace klv::report {

using Long = std::int32_t;

// A colour as the framework holds it: red in the low byte, blue in the high byte.
// -1 means "no colour" (no fill, no border).
inline constexpr Long COLOR_NONE = -1;
inline constexpr Long COLOR_BLACK = 0;
inline constexpr Long COLOR_WHITE = 0xFFFFFF;

// The text of a run may hold this character where the run's page count goes; it is
// resolved when the page is rendered, once the run has ended and the count is known.
inline constexpr char PAGE_COUNT_MARK = '\x01';

// The face name of the MICR font the check layouts ask for. Text in this face is drawn
// as E-13B character shapes by the renderers (see micr.hpp).
inline constexpr const char* MICR_FACE = "Brintacor MICR";

struct Font {
  std::string face = "Arial";
  Long size = 10;      // points
  Long weight = 400;   // 400 regular, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  Long color = COLOR_BLACK;

  bool bold() const { return weight >= 600; }
  bool operator==(const Font&) const = default;
};

enum class Justify : std::uint8_t { Left, Right, Center, Decimal };

// One line of text placed in a box. The text is Windows-1252.
struct TextRun {
  Long x = 0, y = 0, width = 0, height = 0;
  std::string text;
  Font font;
  Justify justify = Justify::Left;
  Long offset = 0;  // inset from the justified edge (right(30), decimal(12))

  bool operator==(const TextRun&) const = default;
};

// A straight line from (x1, y1) to (x2, y2), `width` thousandths thick.
struct LineItem {
  Long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Long width = 10;
  Long color = COLOR_BLACK;

  bool operator==(const LineItem&) const = default;
};

// A rectangle (or the ellipse inscribed in it) with an optional border and fill.
struct RectItem {
  Long x = 0, y = 0, width = 0, height = 0;
  Long border_width = 10;
  Long border_color = COLOR_BLACK;  // COLOR_NONE: no border
  Long fill = COLOR_NONE;
  bool ellipse = false;

  bool operator==(const RectItem&) const = default;
};

// A picture file (PNG or JPEG) scaled into its box.
struct ImageItem {
  Long x = 0, y = 0, width = 0, height = 0;
  std::string path;

  bool operator==(const ImageItem&) const = default;
};

using PageItem = std::variant<TextRun, LineItem, RectItem, ImageItem>;

struct Page {
  Long width = 8500;    // paper width as printed (landscape already applied)
  Long height = 11000;
  Long number = 0;      // 1-based page number within its run
  std::vector<PageItem> items;  // in drawing order

  bool operator==(const Page&) const = default;
};

// Replaces PAGE_COUNT_MARK in `text` by `count` written in plain digits.
std::string resolve_page_count(const std::string& text, Long count);

}  // namespace klv::report
