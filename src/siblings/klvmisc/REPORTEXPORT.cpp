// The export of a report's rows: the kind of file (tab-separated, CSV or workbook) and the
// file chosen, a name suggested from the report's title, the rows written and the outcome
// told.
#include "siblings/klvmisc/REPORTEXPORT.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/report/export.hpp"
#include "platform/report/workbook.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

std::vector<std::string> split_tabs(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = row.find('\t', at);
    cells.push_back(row.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return cells;
}

bool all_digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// "1,234.56", "$1,234.56", "-12.00", "12.00-", "(12.00)": the amount; nullopt otherwise.
std::optional<double> amount_of(std::string s) {
  bool negative = false;
  if (s.size() > 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  if (!s.empty() && s.back() == '-') {
    negative = !negative;
    s.pop_back();
  } else if (!s.empty() && s.front() == '-') {
    negative = !negative;
    s.erase(0, 1);
  }
  if (!s.empty() && s.front() == '$') s.erase(0, 1);
  const auto dot = s.find('.');
  std::string whole = s.substr(0, dot), places = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (dot != std::string::npos && !all_digits(places)) return std::nullopt;
  // Thousands separated by commas in groups of three, or no commas at all.
  if (whole.find(',') != std::string::npos) {
    const auto first = whole.find(',');
    if (first == 0 || first > 3) return std::nullopt;
    for (std::size_t i = first; i < whole.size(); i += 4)
      if (whole[i] != ',' || i + 4 > whole.size()) return std::nullopt;
    std::string digits;
    for (char c : whole)
      if (c != ',') digits += c;
    whole = digits;
  }
  if (whole.empty() && places.empty()) return std::nullopt;
  if (!whole.empty() && !all_digits(whole)) return std::nullopt;
  // A whole number written with leading zeros is a code (a job, a check number).
  if (whole.size() > 1 && whole[0] == '0' && dot == std::string::npos) return std::nullopt;
  if (whole.size() + places.size() > 15) return std::nullopt;
  const double v = std::stod((whole.empty() ? "0" : whole) + (places.empty() ? "" : "." + places));
  return negative ? -v : v;
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

int days_in(int month, int year) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return d[month - 1];
}

struct FormatWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Export This Report"};
  klv::rt::Long Format = 1;
  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    auto& option = w.add(ControlKind::Option, "?Format", "Export As").bind(klv::rt::ref(Format));
    w.add(ControlKind::Radio, "?Format:Radio1", "Tab Delimited Text", &option).value = klv::rt::Value(1);
    w.add(ControlKind::Radio, "?Format:Radio2", "Comma Separated (CSV)", &option).value = klv::rt::Value(2);
    w.add(ControlKind::Radio, "?Format:Radio3", "Spreadsheet Workbook", &option).value = klv::rt::Value(3);
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    w.add(ControlKind::Button, "?Cancel", "&Cancel");
    CancelControl = "?Cancel";
    Open();
    return Level::Benign;
  }
  Level TakeAccepted() override {
    if (w.field() == "?OK") {
      w.update();
      Response = klv::ui::RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    if (w.field() == "?Cancel") {
      Response = klv::ui::RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

ExportCell ClassifyExportCell(const std::string& cell) {
  ExportCell c;
  c.text = cell;
  const std::string t = trimmed(cell);
  // mm/dd/yy (or mm/dd/yyyy).
  if (t.size() >= 6 && t.size() <= 10) {
    const auto a = t.find('/'), b = t.find('/', a == std::string::npos ? 0 : a + 1);
    if (a != std::string::npos && b != std::string::npos) {
      const std::string m = t.substr(0, a), d = t.substr(a + 1, b - a - 1), y = t.substr(b + 1);
      if (all_digits(m) && all_digits(d) && all_digits(y) && m.size() <= 2 && d.size() <= 2 &&
          (y.size() == 2 || y.size() == 4)) {
        int year = std::stoi(y);
        if (y.size() == 2) year += year < 50 ? 2000 : 1900;
        const int month = std::stoi(m), day = std::stoi(d);
        if (month >= 1 && month <= 12 && day >= 1 && day <= days_in(month, year)) {
          c.kind = ExportCell::Date;
          c.year = year;
          c.month = month;
          c.day = day;
          return c;
        }
      }
    }
  }
  if (const auto v = amount_of(t)) {
    c.kind = ExportCell::Number;
    c.number = *v;
  }
  return c;
}

std::vector<std::vector<std::string>> CsvExportRows(const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& row : rows) {
    std::vector<std::string> cells;
    for (const std::string& cell : split_tabs(klv::rt::clip(row))) {
      const ExportCell c = ClassifyExportCell(cell);
      if (c.kind == ExportCell::Number) {
        cells.push_back(number_text(c.number));
      } else if (c.kind == ExportCell::Date) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.month % 100, c.day % 100, c.year % 10000);
        cells.push_back(buf);
      } else {
        const std::string t = trimmed(cell);
        if (all_digits(t) && t.size() > 1 && t[0] == '0')
          cells.push_back("=\"" + t + "\"");  // a code with leading zeros stays text
        else if (!t.empty() && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@'))
          cells.push_back("'" + cell);  // never read as a formula
        else
          cells.push_back(cell);
      }
    }
    out.push_back(std::move(cells));
  }
  return out;
}

std::string SafeExportName(const std::string& from, const std::string& fallback) {
  std::string name;
  for (char ch : klv::rt::clip(from)) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) || ch == '-' || ch == '_' || ch == '(' || ch == ')' || ch == '&' || ch == ',')
      name += ch;
    else if (!name.empty() && name.back() != ' ')
      name += ' ';  // blanks and anything else: one blank
  }
  name = trimmed(name);
  if (name.size() > 60) name = trimmed(name.substr(0, 60));
  return name.empty() ? fallback : name;
}

bool WriteExportWorkbook(const std::vector<std::vector<ExportCell>>& rows, const std::string& path, std::string& error) {
  // "B7" for row 6, column 1 (both from 0).
  const auto cell_name = [](std::size_t row, std::size_t col) {
    std::string letters;
    for (std::size_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
  };
  try {
    klv::report::Workbook book;
    book.add_sheet("Report");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const ExportCell& cell = rows[r][c];
        const std::string at = cell_name(r, c);
        if (cell.kind == ExportCell::Number) {
          book.write(at, cell.number);
        } else if (cell.kind == ExportCell::Date) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", cell.month % 100, cell.day % 100, cell.year % 10000);
          book.write(at, buf);
        } else if (!trimmed(cell.text).empty()) {
          book.write(at, cell.text);  // a text cell: leading zeros and formula-like text stay as typed
        }
      }
    }
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    book.save(folder, target.filename().string());
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void REPORTEXPORT() {
  std::vector<std::string> rows;
  for (klv::rt::Long i = 1; i <= klvdata::RXQUEUE.records(); ++i) rows.push_back(klvdata::RXQUEUE.at(i).RXLINE.clipped());
  if (rows.empty()) {
    klv::ui::message("There is nothing to export.", "Export This Report", klv::ui::MessageIcon::Exclamation);
    return;
  }
  FormatWindow choice;
  if (choice.Run() != klv::ui::RequestCompleted) return;
  const int format = static_cast<int>(choice.Format);
  const char* ext = format == 2 ? ".csv" : format == 3 ? ".xlsx" : ".txt";
  const char* mask = format == 2 ? "CSV|*.CSV|All Files|*.*" : format == 3 ? "Workbook|*.XLSX|All Files|*.*"
                                                                           : "Text|*.TXT|All Files|*.*";
  namespace fs = std::filesystem;
  const std::string folder = klv::rt::clip(klvdata::PDFPATH.str());
  const std::string name = SafeExportName(rows.size() > 1 ? rows[1] : "", "Report Export") + ext;
  std::string file = folder.empty() ? name : (fs::path(folder) / name).string();
  if (!klv::ui::file_dialog("Save to what Filename?", file, mask, true)) return;
  std::string error;
  try {
    if (format == 2) {
      klv::report::write_csv(CsvExportRows(rows), file);
    } else if (format == 3) {
      std::vector<std::vector<ExportCell>> cells;
      for (const auto& row : rows) {
        cells.emplace_back();
        for (const auto& cell : split_tabs(row)) cells.back().push_back(ClassifyExportCell(cell));
      }
      WriteExportWorkbook(cells, file, error);
    } else {
      klv::report::write_export(rows, file);
    }
  } catch (const klv::report::ExportError& e) {
    error = e.what();
  }
  if (!error.empty()) klv::ui::message(error, "Export This Report", klv::ui::MessageIcon::Exclamation);
}

}  // namespace klvmisc
