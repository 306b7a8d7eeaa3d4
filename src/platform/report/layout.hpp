#pragma once
// Layout files of user-designed reports: a versioned text format (docs/designer.md)
// holding a report's type, name, paper, margins, font, filter, order, printer and
// copies, its bands and their controls.
//
//   Layout l = load_layout("forms/Vendor List.klf");   // throws LayoutError
//   l.name = "Vendors by state";
//   save_layout(l, "forms/Vendors by state.klf");      // written whole or not at all
//
// A damaged file is refused with its name, the line and the reason, and nothing of it is
// kept. Expressions are kept as text here; the run time compiles them (designer_runtime.hpp).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/page.hpp"

namespace klv::report {

inline constexpr int LAYOUT_VERSION = 1;
inline constexpr const char* LAYOUT_MAGIC = "KLVLAYOUT";

// What is refused: the file, the 1-based line (0: the file as a whole) and the reason.
class LayoutError : public std::runtime_error {
 public:
  LayoutError(std::string file, int line, std::string reason);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

enum class PaperUnit : std::uint8_t { Thousandths, Millimetres, Points };

// A paper code (1 letter, 5 legal, 7 executive, 9 A4, 11 A5, 20 envelope #10) or, with
// code 0, a size of its own in `unit`.
struct LayoutPaper {
  int code = 1;
  PaperUnit unit = PaperUnit::Thousandths;
  Long width = 0, height = 0;  // in `unit`, when code is 0
  bool operator==(const LayoutPaper&) const = default;
};

// The paper codes the layouts know, with their size in thousandths of an inch; false for
// an unknown code.
bool paper_code_size(int code, Long& width, Long& height);
// The paper's size in thousandths of an inch (portrait).
void paper_size_thousandths(const LayoutPaper& p, Long& width, Long& height);

enum class LayoutControlKind : std::uint8_t { Text, Field, Line, Box, Picture };
enum class TotalKind : std::uint8_t { None, Sum, Count, Average, Minimum, Maximum };
enum class TotalReset : std::uint8_t { Report, Page, Group };

struct LayoutControl {
  LayoutControlKind kind = LayoutControlKind::Text;
  Long x = 0, y = 0, width = 1000, height = 200;
  // Text: the static text. Field: the expression. Picture: a PNG or JPEG file (relative
  // to the company folder), or "=" and a text handed to the host's SetImage.
  std::string text;
  std::string picture;  // Field: the display picture ("@s20"); empty: the value's text
  Justify align = Justify::Left;
  std::optional<Font> font;  // none: the band's (the report's)
  TotalKind total = TotalKind::None;
  TotalReset reset = TotalReset::Report;
  // A total: when set, the value is added once for each run of records that give this
  // expression the same value (an invoice's amount once, however many of its lines the
  // records are).
  std::string once;
  Long line_width = 10;             // lines and box borders
  Long color = COLOR_BLACK;         // lines and box borders; COLOR_NONE: no border
  Long fill = COLOR_NONE;           // boxes
  int source_line = 0;              // where the control stood in its file (0: made here)
  bool operator==(const LayoutControl& o) const;
};

enum class LayoutBandKind : std::uint8_t { Title, PageHeader, Detail, GroupHeader, GroupFooter, PageFooter, Summary };

struct LayoutBand {
  LayoutBandKind kind = LayoutBandKind::Detail;
  std::string on;          // group header and footer: the group's expression
  Long height = 250;
  Long fill = COLOR_NONE;
  bool page_break = false;  // the band starts a new page
  int source_line = 0;
  std::vector<LayoutControl> controls;
  bool operator==(const LayoutBand& o) const;
};

struct Layout {
  std::string type;  // the report type ("PrintVendorListFM"), at most 32 characters
  std::string name;  // at most 64 characters
  LayoutPaper paper;
  bool landscape = false;
  Long margin_left = 500, margin_top = 500, margin_right = 500, margin_bottom = 500;
  Font font;
  std::string filter, order;  // at most 1024 characters each
  std::string printer;
  int copies = 1;
  std::vector<LayoutBand> bands;
  bool operator==(const Layout& o) const;
};

// The largest layout file read (bytes) and the most bands and controls it may hold.
inline constexpr std::size_t LAYOUT_MAX_BYTES = 4 * 1024 * 1024;
inline constexpr std::size_t LAYOUT_MAX_ITEMS = 20000;

const char* band_kind_word(LayoutBandKind k);
const char* control_kind_word(LayoutControlKind k);

// Reads a layout from text; `file` names it in errors. Throws LayoutError.
Layout parse_layout(std::string_view text, const std::string& file = "layout");
// Writes a layout as text; parse_layout() of the result gives the same layout.
std::string write_layout(const Layout& layout);

// The file on disk. load_layout refuses a missing, unreadable, too large or damaged file.
Layout load_layout(const std::string& path);
// Writes a new file beside the target and moves it over the target in one step, so a
// reader sees the old layout or the new one, never a part. Throws LayoutError.
void save_layout(const Layout& layout, const std::string& path);

}  // namespace klv::report
