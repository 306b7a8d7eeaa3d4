#pragma once
// The check format codes as data: for each code the stub capacities the record builder
// uses and the layout procedure that prints the records.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace klvap::checks {

// The layout procedures a format code can name.
enum class LayoutProcedure {
  AP9020, AP9021, AP9022, AP9022W, AP9024, AP9025,
  LaserBlank, Custom, CustomQV, Laser, CheckFM,
};

struct CheckFormatRow {
  std::string_view code;
  int stub_lines;          // standard stub lines; -1: SYS:FormStubLines
  int summary_lines;       // lines beside the subcontract summary
  LayoutProcedure procedure;
  std::string_view procedure_name;
  // The standard stub has no room under its lines for the note that it continues on the
  // continuation sheet: the note takes its last line (the builder sends that line's invoice
  // to the sheet).
  bool note_on_last_line = false;
};

// Every row, in the order codes are compared. "Custom" appears twice: the first row
// prints with PrintAPCkCustom, the second with the other custom form.
std::span<const CheckFormatRow> CheckFormatTable();

// The row of a format code: compared whole, trailing blanks ignored, letter case
// significant. `second_custom` picks the second "Custom" row. None: the code is invalid
// ("Check format selection is invalid").
std::optional<CheckFormatRow> FindCheckFormat(std::string_view code, bool second_custom = false);

}  // namespace klvap::checks
