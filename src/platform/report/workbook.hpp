#pragma once
// Workbooks (.xlsx, written with libxlsxwriter): sheets, column widths, merged ranges,
// fonts, alignment, borders, decimal places and cell values, addressed the way a
// spreadsheet user writes them ("C2", "B20:I20").
//
//   Workbook book;
//   book.add_sheet("PO# 1044");                  // becomes the current sheet
//   book.set_column_width("B", "F", 11.57);
//   book.merge("G1:I1");
//   book.font_size("G1:I1", 24).bold("G1:I1").align("G1:I1", CellAlign::Center);
//   book.write("G1", "PURCHASE ORDER");
//   book.decimals("H21:I40", 2).borders("B20:I20", BORDER_ALL);
//   book.write("I21", 125.5);
//   std::string path = book.save(temp_folder, "Purchase Orders");
//
// Styles are kept per cell until the workbook is saved: a later change to a cell's font
// keeps its borders and decimals, whatever order the calls come in. Texts are
// Windows-1252 and are written as UTF-8.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace klv::report {

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class CellAlign { General, Left, Center, Right };

// Border edges of a range: its outer edges, and the lines between its columns and rows.
inline constexpr unsigned BORDER_LEFT = 1, BORDER_TOP = 2, BORDER_BOTTOM = 4, BORDER_RIGHT = 8,
                          BORDER_INSIDE_VERTICAL = 16, BORDER_INSIDE_HORIZONTAL = 32,
                          BORDER_OUTSIDE = BORDER_LEFT | BORDER_TOP | BORDER_BOTTOM | BORDER_RIGHT,
                          BORDER_ALL = BORDER_OUTSIDE | BORDER_INSIDE_VERTICAL | BORDER_INSIDE_HORIZONTAL;

struct CellStyle {
  double font_size = 0;        // points; 0: the workbook's default
  bool bold = false;
  CellAlign align = CellAlign::General;
  int decimals = -1;           // -1: general number format; else "#,##0.00" with that many
  bool border_left = false, border_top = false, border_bottom = false, border_right = false;
  auto operator<=>(const CellStyle&) const = default;
};

// A cell address from 0: row, column.
struct CellAddress {
  int row = 0, col = 0;
};
// "C12" -> {11, 2}; throws WorkbookError for anything that is not a cell of a sheet
// (columns A..XFD, rows 1..1048576).
CellAddress parse_cell(std::string_view a1);

// A sheet name Excel accepts: the characters []:*?/\ become '_', control characters are
// dropped, leading and trailing apostrophes and blanks go, at most 31 characters, blank
// becomes "Sheet".
std::string safe_sheet_name(std::string_view name);
// A file name made from data, kept inside its folder: no folder separators or characters
// that file systems refuse (\/:*?"<>| become '-'), no control characters, no leading dots
// or blanks, at most 200 characters, blank becomes "Workbook".
std::string safe_file_name(std::string_view name);

class Workbook {
 public:
  // Adds a sheet after the others and makes it the current one; a name already used (in
  // any case) gets " (2)", " (3)"... Answers the sheet's index.
  int add_sheet(std::string_view name);
  void select_sheet(int index);   // throws WorkbookError for a sheet that is not there
  void rename_sheet(std::string_view name);  // the current sheet, made safe and unique
  int sheets() const { return static_cast<int>(sheets_.size()); }
  const std::string& sheet_name(int index) const { return sheets_.at(static_cast<std::size_t>(index)).name; }

  // The width of columns first..last ("B", "F"; last empty: one column), in characters.
  Workbook& set_column_width(std::string_view first, std::string_view last, double width);
  Workbook& merge(std::string_view range);
  Workbook& font_size(std::string_view range, double size);
  Workbook& bold(std::string_view range);
  Workbook& align(std::string_view range, CellAlign align);
  Workbook& borders(std::string_view range, unsigned edges);
  Workbook& decimals(std::string_view range, int places);
  Workbook& write(std::string_view cell, std::string_view text);
  Workbook& write(std::string_view cell, double number);

  // Writes the workbook as `name` (made safe, ".xlsx" added when missing) in `folder`,
  // replacing a file of that name; answers the full path. The file is written beside its
  // target and renamed into place, so a link at the target is replaced, not followed.
  // A workbook without sheets gets one blank sheet. Throws WorkbookError.
  std::string save(const std::string& folder, std::string_view name) const;

 private:
  struct Cell {
    std::variant<std::monostate, std::string, double> value;
    CellStyle style;
  };
  struct Sheet {
    std::string name;
    std::map<std::pair<int, int>, Cell> cells;  // (row, col)
    std::map<int, double> widths;
    std::vector<std::pair<CellAddress, CellAddress>> merges;
  };
  Sheet& current();
  std::string unique_name(std::string_view name, int except) const;
  template <class F>
  Workbook& each(std::string_view range, F f);

  std::vector<Sheet> sheets_;
  int current_ = -1;
};

}  // namespace klv::report
