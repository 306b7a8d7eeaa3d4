// Export of report rows to a text file: tab-separated or CSV rows with the characters no
// export writes taken out, written through a file that reports any failure (its close
// included).
#include "platform/report/export.hpp"

#include <cstdio>
#include <memory>

#include "platform/ui/dialogs.hpp"

namespace klv::report {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Writes lines to a file; throws ExportError on any failure, the close included.
class LineFile {
 public:
  explicit LineFile(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
    if (!f_) throw ExportError("The file \"" + path + "\" cannot be written.");
  }
  void line(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), f_.get()) != text.size() || std::fwrite("\r\n", 1, 2, f_.get()) != 2)
      throw ExportError("The file \"" + path_ + "\" cannot be written.");
  }
  void finish() {
    if (std::fclose(f_.release()) != 0) throw ExportError("The file \"" + path_ + "\" cannot be written.");
  }

 private:
  std::string path_;
  std::unique_ptr<std::FILE, FileCloser> f_;
};

// The characters no export writes: the control characters other than tab, CR and LF,
// DEL, and the code page's unassigned bytes (C1 controls). A name pasted with an escape
// sequence or a bell would otherwise act on whatever shows the file.
bool control_character(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F ||
         c == 0x90 || c == 0x9D;
}

}  // namespace

std::string export_row(const std::vector<std::string>& cells) {
  std::size_t used = cells.size();
  while (used > 0 && cells[used - 1].empty()) --used;
  std::string row;
  for (std::size_t i = 0; i < used; ++i) {
    if (i > 0) row += '\t';
    for (char c : cells[i]) row += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
  }
  return row;
}

void write_export(const std::vector<std::string>& rows, const std::string& path) {
  LineFile f(path);
  for (const auto& r : rows) {
    std::string row;
    row.reserve(r.size());
    for (char c : r)
      if (c == '\r' || c == '\n')
        row += ' ';
      else if (!control_character(c))
        row += c;
    f.line(std::string_view(row).substr(0, EXPORT_ROW_WIDTH));
  }
  f.finish();
}

bool export_rows(const std::vector<std::string>& rows, std::string& file, std::string_view title,
                 std::string_view filter) {
  std::string chosen = file;
  if (!ui::file_dialog(title, chosen, filter, true)) return false;
  file = chosen;
  try {
    write_export(rows, file);
  } catch (const ExportError& e) {
    ui::message(e.what(), "Export", ui::MessageIcon::Exclamation);
    return false;
  }
  return true;
}

std::string csv_row(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row += ',';
    std::string c;
    for (char ch : cells[i])
      if (!control_character(ch)) c += ch;
    if (c.find_first_of(",\"\r\n") == std::string::npos) {
      row += c;
      continue;
    }
    row += '"';
    for (char ch : c) {
      if (ch == '"') row += '"';
      row += ch;
    }
    row += '"';
  }
  return row;
}

void write_csv(const std::vector<std::vector<std::string>>& rows, const std::string& path) {
  LineFile f(path);
  for (const auto& r : rows) f.line(csv_row(r));
  f.finish();
}

}  // namespace klv::report
