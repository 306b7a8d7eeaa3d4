#pragma once
// The "A G I N G    A N A L Y S I S" block the standard, summary and totals printouts print
// for a vendor, a job and the report: its band (with or without the "Paid Invoices:" row),
// placed by each printout's own grid, and its export rows.
#include <functional>
#include <string>

#include "klvap/aging/selection/AgingAmounts.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::aging {

// Where a printout places the block's parts (thousandths of an inch).
struct AnalysisGrid {
  klv::rt::Long titleX, ruleX, ruleWidth;
  klv::rt::Long rightLabelX, rightValueX;  // "Total Gross:" ... "Net Due:" and their amounts
  klv::rt::Long openLabelX, paidLabelX;    // "Open Invoices:", "Paid Invoices:"
  klv::rt::Long headingX[5];               // "Current" ... "over 90"
  klv::rt::Long amountX[5];                // the five bucket amounts under them
};

// The block's row label: its x, y (the heading line), width and text.
struct AnalysisLabel {
  klv::rt::Long x, y, width;
  std::function<std::string()> text;
};

// Adds the band `name` showing `values` (read when the band prints); `paidRow` adds the
// "Paid Invoices:" row and "Total Paid:". `id` makes the band's control names unique;
// `openPicture` is the picture of the "Open Invoices:" row's amounts.
void AddAnalysisBand(previewkit::ReportRun& run, const std::string& name, const std::string& id,
                     const AnalysisGrid& grid, const AnalysisLabel& label, const AgingAnalysis* values,
                     bool paidRow, const char* openPicture = "@n-19.2");

// The block's export rows: the title row with "Gross Due:", the label row (a TAB, `label`,
// the bucket headings and "Discount:"), the open row, the paid row when `paidRow`, and the
// rule row with "Net Due:". The paid buckets after the current one are not aged: 0.00.
void ExportAnalysisRows(previewkit::ReportRun& run, const std::string& label, const AgingAnalysis& values,
                        bool paidRow);

// An amount as the export writes it: picture n-18.2, without blanks.
std::string ExportAmount(const Amount& amount);

}  // namespace klvap::aging
