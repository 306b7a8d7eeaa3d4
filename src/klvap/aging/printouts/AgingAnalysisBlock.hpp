#pragma once
// The "A G I N G    A N A L Y S I S" block the standard, summary and totals printouts print
// for a vendor, a job and the report: its band (with or without the "Paid Invoices:" row),
// placed by each printout's own grid, and its export rows. Beside it what the three print
// alike around it: the counts, the selected-for-payment lines, the report's totals, the
// pass per job with its totals block, and the export's trailer; and the line of its own a
// long invoice number of the standard and detail printouts takes.
#include <cstddef>
#include <functional>
#include <string>

#include "klvap/aging/selection/AgingAmounts.hpp"
#include "klvap/aging/selection/GatherAgingQueue.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::aging {

// The width of a figure of the right-hand column ("Total Gross:" ... "Net Due:", the selected
// and count lines) at `x`: to the area's right side (at least 880, the width of "n-19.2"), so
// that the widest figure still stands clear of its prompt and the column ends as one.
klv::rt::Long RightFigureWidth(const klv::report::Report& report, klv::rt::Long x);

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
// A count as the export writes it: picture n18, without blanks.
std::string ExportCount(klv::rt::Long count);

// The bands INVOICECOUNT ("Number of Invoices:") and JOBCOUNT ("Number of Jobs:") showing
// the module's counts: the prompt at `promptX`, the count right-aligned at `countX` to the
// right-hand column's end.
struct CountPlaces {
  klv::rt::Long promptX, promptWidth, countX;
  const char* picture;
};
void AddCountBands(previewkit::ReportRun& run, const CountPlaces& places);

// The counts after a block: NUMBEROFINVOICES := `invoices`, INVOICECOUNT and its row; when
// `jobs` is not 0, NUMBEROFJOBS := `jobs`, JOBCOUNT and its row.
void PrintAgingCounts(previewkit::ReportRun& run, std::size_t invoices, std::size_t jobs);

// A selected-for-payment line: when `amount` is not 0, `band`, the row `cells` followed by
// the amount, and an empty row.
void PrintSelectedLine(previewkit::ReportRun& run, const std::string& band, const std::string& cells,
                       const Amount& amount);

// The report's totals: REPORTTOTALS (with the paid row) or REPORTTOTALSNOPAID with their
// rows under "Grand Totals this Report:", the selected total (TSFPTOTAL, `selectedCells`),
// and with `counts` the report's invoices and jobs (TIQ, GJQ).
void PrintReportTotals(previewkit::ReportRun& run, const AgingAnalysis& totals, bool paidRow, const Amount& tsfp,
                       const std::string& selectedCells, bool counts);

// The print loop's passes: with the format's separation by job one pass per job of the
// gathering, its title set (`title`) and its heading rows exported (`heading`) first; a
// job whose pass printed (`pass` answers) ends with its totals block (PAGEBREAK or
// PAGEBREAKNOPAID under `totalsLabel`), a new page and its rows, and the job totals are
// cleared. Without separation one pass over the whole queue with a blank title.
struct JobPasses {
  std::string& title;
  std::string& totalsLabel;
  AgingAnalysis& totals;
  bool paidRow;
};
void PrintJobPasses(previewkit::ReportRun& run, const Gathered& g, const JobPasses& passes,
                    const std::function<void()>& heading, const std::function<bool(const std::string* job)>& pass);

// The band VENDORHEADING of the aged, summary and detail printouts: the vendor's name as the
// queue holds it (30 characters), "Vendor #", its number and its phone, read from `*row` when
// the band prints. Answers the band (a printout adds its rule under it).
klv::report::Band& AddVendorHeading(previewkit::ReportRun& run, const PQRecord* const& row);

// The band `band` of an invoice number too long to print in its column beside what follows
// it (the printout tells which): the number alone on a line of its own, wide enough for the
// longest a number may be (30 characters) whole, never cut and at the size of the page's
// other invoice numbers, read from `*row` when the band prints. The line it heads prints
// after it without the number.
klv::report::Band& AddInvoiceNumberAlone(previewkit::ReportRun& run, const std::string& band, const PQRecord* const& row);

// Prints `band` under the readability bars of the detail and co-payee printouts: with the
// format's colour bars, one step of the module's bar counter, the band filled with the bar
// colour on steps 1 to 3 of every six and left clear on the others.
void PrintBarred(previewkit::ReportRun& run, const std::string& band);

// The print loop over a reader's blocks (the aged and detail printouts): without the format's
// separation by job a blank title and `heading` first; with it, at each new job the job
// before ends (`endJob`, given its id), the new job's title is set and `heading` runs.
// `block` prints every block; after the last one the job in print ends. Answers whether a
// block came; a failed read (`reader.error()`) stops the loop without ending the job.
struct ReaderPasses {
  std::string& title;
  std::function<void()> heading;
  std::function<void(const std::string& job)> endJob;
  std::function<void(AgingBlock& block)> block;
};
bool PrintReaderPasses(AgingQueueReader& reader, const ReaderPasses& passes);

// The export's trailer: an empty row, "Report Parameters:" and the limit lines not blank
// among the first `lines` (the aged, detail and co-payee printouts list the first 9).
void ExportReportParameters(previewkit::ReportRun& run, std::size_t lines = std::size_t(-1));

}  // namespace klvap::aging
