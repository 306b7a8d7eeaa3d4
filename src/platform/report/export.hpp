#pragma once
// Export of report rows: the tab-separated rows a report gathers as it prints (the data
// library's export queue holds them) written to a text file the user chooses, and a
// CSV writer for lists.
//
// Rows are Windows-1252 text and are written as they are, one per line, each line ended
// by CR LF so that desktop spreadsheets on any system read them. Control characters are
// never written (tabs separate the cells; CSV keeps line ends inside quoted cells).
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace klv::report {

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest export row; longer rows are cut.
inline constexpr std::size_t EXPORT_ROW_WIDTH = 2000;

// A row from its cells, separated by one tab. A tab, CR or LF inside a cell becomes a
// blank so the columns stay in place; empty cells after the last filled one are dropped,
// empty cells before it are kept (nothing between their tabs).
std::string export_row(const std::vector<std::string>& cells);

// Writes the rows to `path` (replacing the file), each cut to EXPORT_ROW_WIDTH
// characters. Throws ExportError.
void write_export(const std::vector<std::string>& rows, const std::string& path);

// Asks for the file with the save dialog (starting at `file`) and writes the rows there.
// True when written; false when the user cancelled or the file could not be written (then
// a message says why). `file` keeps the choice.
bool export_rows(const std::vector<std::string>& rows, std::string& file,
                 std::string_view title = "Save to what Filename?",
                 std::string_view filter = "Text|*.TXT|All Files|*.*");

// A CSV line (RFC 4180): a cell holding a comma, a quote, CR or LF is quoted, quotes
// doubled. No line end.
std::string csv_row(const std::vector<std::string>& cells);
// Rows of cells to a CSV file, CR LF line ends. Throws ExportError.
void write_csv(const std::vector<std::vector<std::string>>& rows, const std::string& path);

}  // namespace klv::report
