#pragma once
// Exports the rows a report left in RXQUEUE (cells separated by tabs). The user picks the
// kind of file (tab-separated text, CSV or a spreadsheet workbook), then the file, whose
// suggested name is made from the report's title (RXQUEUE's second row) with only safe
// characters, in the PDF folder. Text is written as the report made it; CSV and the
// workbook give spreadsheets typed cells: amounts as numbers, mm/dd/yy dates as dates,
// numbers with leading zeros as text, and text that a spreadsheet would take for a
// formula marked as text. Nothing is answered.
#include <string>
#include <vector>

namespace klvmisc {

void REPORTEXPORT();

// One exported cell as a spreadsheet should read it.
struct ExportCell {
  enum Kind { Text, Number, Date } kind = Text;
  std::string text;    // the cell as the report wrote it (Text)
  double number = 0;   // Number
  int year = 0, month = 0, day = 0;  // Date
};
ExportCell ClassifyExportCell(const std::string& cell);

// The CSV rows for the report rows (one cell per tab-separated field).
std::vector<std::vector<std::string>> CsvExportRows(const std::vector<std::string>& rows);

// A file name made from report data: safe characters only, never a path; `fallback` when
// nothing is left.
std::string SafeExportName(const std::string& from, const std::string& fallback);

// The workbook writer; false (with `error`) when the file was not written.
bool WriteExportWorkbook(const std::vector<std::vector<ExportCell>>& rows, const std::string& path, std::string& error);

}  // namespace klvmisc
