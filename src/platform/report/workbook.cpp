// Workbooks written with libxlsxwriter: cells and ranges addressed as a spreadsheet user
// writes them, safe sheet names, widths, merges, fonts, borders, decimals and values.
#include "platform/report/workbook.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/rt/encoding.hpp"

namespace klv::report {

namespace fs = std::filesystem;

namespace {

// parse_cell checks these after its loops, which also stop once a count passes its limit, so a
// long run of letters or digits cannot overflow.
constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;

std::pair<CellAddress, CellAddress> parse_range(std::string_view range) {
  const auto colon = range.find(':');
  if (colon == std::string_view::npos) {
    const CellAddress a = parse_cell(range);
    return {a, a};
  }
  // Corners may come in either order: "I20:B1" and "B1:I20" both give B1 first and I20 second, so
  // callers can loop upwards.
  CellAddress a = parse_cell(range.substr(0, colon)), b = parse_cell(range.substr(colon + 1));
  return {{std::min(a.row, b.row), std::min(a.col, b.col)}, {std::max(a.row, b.row), std::max(a.col, b.col)}};
}

int parse_column(std::string_view letters) {
  // Row 1 is lent so that parse_cell does the letter arithmetic and the range check; an empty text
  // becomes "1" and throws.
  const std::string cell = std::string(letters) + "1";
  return parse_cell(cell).col;
}

std::string trim_blanks(std::string s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

std::string utf8(std::string_view text) { return rt::cp1252_to_utf8(text); }

}  // namespace

CellAddress parse_cell(std::string_view a1) {
  std::size_t i = 0;
  long col = 0;
  while (i < a1.size() && std::isalpha(static_cast<unsigned char>(a1[i]))) {
    // Letters count 1 to 26 with no zero: "AA" gives 1 * 26 + 1 = 27, which the return turns into
    // column 26 counted from 0.
    col = col * 26 + (std::toupper(static_cast<unsigned char>(a1[i])) - 'A' + 1);
    // Leaving before ++i keeps i on a letter, so the digit loop does not start and the test below
    // refuses the address.
    if (col > MaxCols) break;
    ++i;
  }
  long row = 0;
  const std::size_t digits = i;
  while (i < a1.size() && std::isdigit(static_cast<unsigned char>(a1[i])) && row <= MaxRows) {
    row = row * 10 + (a1[i] - '0');
    ++i;
  }
  if (digits == 0 || i == digits || i != a1.size() || col < 1 || col > MaxCols || row < 1 || row > MaxRows)
    throw WorkbookError("\"" + std::string(a1) + "\" is not a cell address");
  return {static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

std::string safe_sheet_name(std::string_view name) {
  std::string s;
  for (char ch : name) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 32 || u == 127) continue;
    s += std::string_view("[]:*?/\\").find(ch) == std::string_view::npos ? ch : '_';
  }
  // Taking off apostrophes can bare blanks and the other way round, so both repeat until a pass
  // changes nothing: "' 'PO' '" is " 'PO' " after one pass and "PO" after two.
  for (;;) {
    const std::string before = s;
    s = trim_blanks(s);
    while (!s.empty() && s.front() == '\'') s.erase(0, 1);
    while (!s.empty() && s.back() == '\'') s.pop_back();
    if (s == before) break;
  }
  // The text is still Windows-1252, one byte per character, so cutting bytes cuts characters;
  // save() converts to UTF-8 later. The cut may leave an apostrophe at the end, which the next
  // loop takes off.
  if (s.size() > 31) s = trim_blanks(s.substr(0, 31));
  while (!s.empty() && s.back() == '\'') s.pop_back();
  return s.empty() ? "Sheet" : s;
}

std::string safe_file_name(std::string_view name) {
  std::string s;
  for (char ch : name) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 32 || u == 127) continue;
    s += std::string_view("\\/:*?\"<>|").find(ch) == std::string_view::npos ? ch : '-';
  }
  // Leading dots go after the separators are replaced: "../a" is "..-a" by now and ends as "-a",
  // so the result cannot name a parent folder.
  s = trim_blanks(s);
  while (!s.empty() && (s.front() == '.' || s.front() == ' ')) s.erase(0, 1);
  if (s.size() > 200) s = trim_blanks(s.substr(0, 200));
  return s.empty() ? "Workbook" : s;
}

Workbook::Sheet& Workbook::current() {
  // Styling or writing in a book without sheets starts "Sheet1" here. The returned reference
  // points into sheets_ and must not be kept across add_sheet(), which may move the elements.
  if (current_ < 0) add_sheet("Sheet1");
  return sheets_[static_cast<std::size_t>(current_)];
}

std::string Workbook::unique_name(std::string_view wanted, int except) const {
  const std::string base = safe_sheet_name(wanted);
  auto used = [&](const std::string& n) {
    auto lower = [](std::string t) {
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    // except leaves out the sheet being renamed, so it may keep its own name or change just its
    // case; -1 matches no index and compares with all sheets.
    for (std::size_t i = 0; i < sheets_.size(); ++i)
      if (static_cast<int>(i) != except && lower(sheets_[i].name) == lower(n)) return true;
    return false;
  };
  std::string name = base;
  for (int n = 2; used(name); ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The suffix has to fit within the 31 characters too: a base of 31 keeps its first 27 before "
    // (2)" and 26 before " (10)".
    name = trim_blanks(base.substr(0, 31 - suffix.size())) + suffix;
  }
  return name;
}

int Workbook::add_sheet(std::string_view name) {
  Sheet s;
  s.name = unique_name(name, -1);
  sheets_.push_back(std::move(s));
  current_ = static_cast<int>(sheets_.size()) - 1;
  return current_;
}

void Workbook::select_sheet(int index) {
  if (index < 0 || index >= sheets()) throw WorkbookError("the workbook has no sheet " + std::to_string(index + 1));
  current_ = index;
}

// The right side of the assignment is evaluated first, so in a book without sheets current_ is
// still -1 here, and current() then adds a sheet that takes the new name.
void Workbook::rename_sheet(std::string_view name) { current().name = unique_name(name, current_ < 0 ? -1 : current_); }

template <class F>
Workbook& Workbook::each(std::string_view range, F f) {
  // The range is read before current() is called, so a bad address throws without adding a sheet
  // or touching a cell.
  const auto [a, b] = parse_range(range);
  Sheet& s = current();
  // Indexing the map creates missing cells, so styling a range stores an entry for each cell in
  // it, even those without a value.
  for (int r = a.row; r <= b.row; ++r)
    for (int c = a.col; c <= b.col; ++c) f(s.cells[{r, c}], r, c, a, b);
  return *this;
}

Workbook& Workbook::set_column_width(std::string_view first, std::string_view last, double width) {
  const int a = parse_column(first);
  const int b = last.empty() ? a : parse_column(last);
  Sheet& s = current();
  for (int c = std::min(a, b); c <= std::max(a, b); ++c) s.widths[c] = width;
  return *this;
}

Workbook& Workbook::merge(std::string_view range) {
  const auto r = parse_range(range);
  Sheet& s = current();
  // A range that overlaps one merged before replaces it: the file must not hold both.
  std::erase_if(s.merges, [&](const auto& m) {
    return !(m.second.row < r.first.row || m.first.row > r.second.row || m.second.col < r.first.col ||
             m.first.col > r.second.col);
  });
  // A one-cell range has still gone through the step above, so merge("B2") undoes a merge that
  // covers B2 and adds none.
  if (r.first.row != r.second.row || r.first.col != r.second.col) s.merges.push_back(r);
  return *this;
}

Workbook& Workbook::font_size(std::string_view range, double size) {
  return each(range, [&](Cell& c, int, int, CellAddress, CellAddress) { c.style.font_size = size; });
}

Workbook& Workbook::bold(std::string_view range) {
  return each(range, [](Cell& c, int, int, CellAddress, CellAddress) { c.style.bold = true; });
}

Workbook& Workbook::align(std::string_view range, CellAlign align) {
  return each(range, [&](Cell& c, int, int, CellAddress, CellAddress) { c.style.align = align; });
}

Workbook& Workbook::decimals(std::string_view range, int places) {
  places = std::clamp(places, -1, 10);
  return each(range, [&](Cell& c, int, int, CellAddress, CellAddress) { c.style.decimals = places; });
}

Workbook& Workbook::borders(std::string_view range, unsigned e) {
  return each(range, [&](Cell& c, int r, int col, CellAddress a, CellAddress b) {
    // Cells on the rim follow the outer flag and the others the inside flag: BORDER_OUTSIDE on
    // B20:I20 gives B20 left, top and bottom, but C20 just top and bottom. Borders are set and not
    // cleared, so calls add up.
    if (col == a.col ? (e & BORDER_LEFT) : (e & BORDER_INSIDE_VERTICAL)) c.style.border_left = true;
    if (col == b.col ? (e & BORDER_RIGHT) : (e & BORDER_INSIDE_VERTICAL)) c.style.border_right = true;
    if (r == a.row ? (e & BORDER_TOP) : (e & BORDER_INSIDE_HORIZONTAL)) c.style.border_top = true;
    if (r == b.row ? (e & BORDER_BOTTOM) : (e & BORDER_INSIDE_HORIZONTAL)) c.style.border_bottom = true;
  });
}

Workbook& Workbook::write(std::string_view cell, std::string_view text) {
  const CellAddress a = parse_cell(cell);
  current().cells[{a.row, a.col}].value = std::string(text);
  return *this;
}

Workbook& Workbook::write(std::string_view cell, double number) {
  const CellAddress a = parse_cell(cell);
  current().cells[{a.row, a.col}].value = number;
  return *this;
}

std::string Workbook::save(const std::string& folder, std::string_view name) const {
  std::string file = safe_file_name(name);
  if (file.size() < 5 || file.compare(file.size() - 5, 5, ".xlsx") != 0) file += ".xlsx";
  std::error_code ec;
  const fs::path dir = fs::absolute(folder, ec);
  if (ec || !fs::is_directory(dir, ec)) throw WorkbookError("the folder " + folder + " is not there");
  const fs::path target = dir / file;

  // The temporary file lies in the target's folder because rename() works within one file system.
  // mkstemp creates it to claim the name; workbook_new then opens it by path.
  std::string temp = (dir / ".workbook-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw WorkbookError("cannot write in the folder " + dir.string());
  ::close(fd);
  // Deletes the temporary file however save() is left, until keep is set after the rename.
  struct Remove {
    std::string path;
    bool keep = false;
    ~Remove() {
      if (!keep) ::unlink(path.c_str());
    }
  } remove{temp};

  lxw_workbook* wb = workbook_new(temp.c_str());
  if (!wb) throw WorkbookError("the workbook cannot be made");
  // Cells with equal styles share one lxw_format. The formats belong to wb and are freed with it
  // by workbook_close(), so the map must not be used after that.
  std::map<CellStyle, lxw_format*> formats;
  auto format_of = [&](const CellStyle& s) -> lxw_format* {
    if (s == CellStyle{}) return nullptr;
    auto it = formats.find(s);
    if (it != formats.end()) return it->second;
    lxw_format* f = workbook_add_format(wb);
    if (s.font_size > 0) format_set_font_size(f, s.font_size);
    if (s.bold) format_set_bold(f);
    switch (s.align) {
      case CellAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
      case CellAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
      case CellAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
      case CellAlign::General: break;
    }
    if (s.decimals >= 0) {
      const std::string pattern = s.decimals == 0 ? "#,##0" : "#,##0." + std::string(static_cast<std::size_t>(s.decimals), '0');
      format_set_num_format(f, pattern.c_str());
    }
    if (s.border_left) format_set_left(f, LXW_BORDER_THIN);
    if (s.border_right) format_set_right(f, LXW_BORDER_THIN);
    if (s.border_top) format_set_top(f, LXW_BORDER_THIN);
    if (s.border_bottom) format_set_bottom(f, LXW_BORDER_THIN);
    formats.emplace(s, f);
    return f;
  };

  lxw_error err = LXW_NO_ERROR;
  // The first error is kept and the work goes on, so that workbook_close() is still reached and
  // frees wb before the throw.
  auto check = [&](lxw_error e) {
    if (e != LXW_NO_ERROR && err == LXW_NO_ERROR) err = e;
  };
  std::vector<Sheet> sheets = sheets_;
  if (sheets.empty()) sheets.push_back(Sheet{"Sheet1", {}, {}, {}});
  for (const Sheet& s : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, utf8(s.name).c_str());
    if (!ws) {
      workbook_close(wb);
      throw WorkbookError("the sheet \"" + s.name + "\" cannot be added");
    }
    for (const auto& [col, width] : s.widths)
      check(worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr));
    // Merges go before the cells: worksheet_merge_range fills the range with an empty text and
    // blanks, which the cell loop then overwrites with the stored values and styles. The other
    // order would wipe the value in the first cell.
    for (const auto& [a, b] : s.merges) {
      const auto it = s.cells.find({a.row, a.col});
      const CellStyle style = it == s.cells.end() ? CellStyle{} : it->second.style;
      check(worksheet_merge_range(ws, static_cast<lxw_row_t>(a.row), static_cast<lxw_col_t>(a.col),
                                  static_cast<lxw_row_t>(b.row), static_cast<lxw_col_t>(b.col), "", format_of(style)));
    }
    for (const auto& [at, cell] : s.cells) {
      const auto row = static_cast<lxw_row_t>(at.first);
      const auto col = static_cast<lxw_col_t>(at.second);
      lxw_format* f = format_of(cell.style);
      if (const auto* t = std::get_if<std::string>(&cell.value)) {
        check(worksheet_write_string(ws, row, col, utf8(*t).c_str(), f));
      } else if (const auto* n = std::get_if<double>(&cell.value)) {
        check(worksheet_write_number(ws, row, col, *n, f));
      } else if (f) {
        check(worksheet_write_blank(ws, row, col, f));
      }
    }
  }
  check(workbook_close(wb));
  if (err != LXW_NO_ERROR) throw WorkbookError(std::string("the workbook cannot be written: ") + lxw_strerror(err));
  // The rename replaces the target in one step. If it fails, keep is still false, so the temporary
  // file is deleted and the old target stays.
  if (::rename(temp.c_str(), target.c_str()) != 0) throw WorkbookError("the workbook cannot be saved as " + target.string());
  remove.keep = true;
  return target.string();
}

}  // namespace klv::report
