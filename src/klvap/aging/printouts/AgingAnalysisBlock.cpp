// The aging analysis block shared by the standard, summary and totals printouts: its band
// on a printout's grid and its export rows; the counts, selected lines, report totals, job
// passes and export trailer the three print alike.
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"

#include <algorithm>

#include "klvap/aging/AgingModule.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::aging {

namespace {

using klv::report::line_control;
using klv::report::string_control;
using klv::report::text_control;
using klv::rt::Long;
using klv::rt::Value;

klv::report::Control Amount19(const std::string& equate, Long x, Long y, std::function<Amount()> value,
                              const char* picture = "@n-19.2", Long width = 880) {
  return string_control(equate, x, y, width, 156, picture, [value](const std::string& p) {
           return klv::rt::format(Value(value()), p);
         }).right();
}

const char* const kHeadings[5] = {"Current", "1 to 30 days", "to 60 days", "to 90 days", "over 90"};

}  // namespace

Long RightFigureWidth(const klv::report::Report& report, Long x) { return std::max<Long>(880, report.area_width() - x); }

std::string ExportAmount(const Amount& amount) { return klv::rt::trim(klv::rt::format(Value(amount), "@n-18.2")); }

void AddAnalysisBand(previewkit::ReportRun& run, const std::string& name, const std::string& id,
                     const AnalysisGrid& grid, const AnalysisLabel& label, const AgingAnalysis* v, bool paidRow,
                     const char* openPicture) {
  auto& b = run.report.add_band(name, paidRow ? 760 : 625);
  b.add(line_control("?AARule1" + id, grid.ruleX, 73, grid.ruleWidth, 0));
  b.add(line_control("?AARule2" + id, grid.ruleX, paidRow ? 740 : 604, grid.ruleWidth, 0));
  // The title sits on the upper rule: it covers the rule behind it, with a little room on
  // either side.
  b.add(text_control("?AATitle" + id, grid.titleX - 60, 0, 1620, 156, "A G I N G    A N A L Y S I S"))
      .center()
      .with_fill(0xFFFFFF);
  // A vendor's "(5) name Totals:" too long for its place is cut on a word before " Totals:".
  b.add(string_control("?AALabel" + id, label.x, label.y, label.width, 156, "@s100",
                       [text = label.text](const std::string&) { return text(); }))
      .keeping_end(" Totals:");
  for (int c = 0; c < 5; ++c)
    b.add(text_control("?AAHead" + id + std::to_string(c), grid.headingX[c], label.y, 700, 156, kHeadings[c]));
  // The row labels reach to where the first column's figures begin.
  const Long labelWidth = std::max<Long>(640, grid.amountX[0] + 230 - grid.openLabelX);
  b.add(text_control("?AAOpen" + id, grid.openLabelX, 354, labelWidth, 156, "Open Invoices:"));
  const Amount AgingAnalysis::*open[5] = {&AgingAnalysis::PROCOPENCURRENT, &AgingAnalysis::PROCOPEN30,
                                          &AgingAnalysis::PROCOPEN60, &AgingAnalysis::PROCOPEN90,
                                          &AgingAnalysis::PROCOPEN91};
  for (int c = 0; c < 5; ++c)
    b.add(Amount19("?AAOpen" + id + std::to_string(c), grid.amountX[c], 354, [v, f = open[c]] { return v->*f; },
                       openPicture));
  const struct {
    const char* text;
    Long y;
    const Amount AgingAnalysis::*field;
  } right[] = {{"Total Gross:", 0, &AgingAnalysis::PROCGROSSDUE},
               {"Discount:", 146, &AgingAnalysis::PROCTOTALDISCOUNT},
               {"Retainage:", 292, &AgingAnalysis::PROCTOTALRETAINAGE},
               {"Total Paid:", 437, &AgingAnalysis::PROCTOTALPAID},
               {"Net Due:", paidRow ? 573 : 437, &AgingAnalysis::PROCNETDUE}};
  int k = 0;
  for (const auto& r : right) {
    ++k;
    if (!paidRow && r.field == &AgingAnalysis::PROCTOTALPAID) continue;
    b.add(text_control("?AARight" + id + std::to_string(k), grid.rightLabelX, r.y, 600, 156, r.text));
    b.add(Amount19("?AARightV" + id + std::to_string(k), grid.rightValueX, r.y, [v, f = r.field] { return v->*f; },
                   "@n-19.2", RightFigureWidth(run.report, grid.rightValueX)));
  }
  if (!paidRow) return;
  b.add(text_control("?AAPaid" + id, grid.paidLabelX, 521, std::max<Long>(640, grid.amountX[0] + 230 - grid.paidLabelX), 156,
                     "Paid Invoices:"));
  // Paid amounts are not aged: the columns after the current one stay 0.
  b.add(Amount19("?AAPaid" + id + "0", grid.amountX[0], 521, [v] { return v->PROCPAIDCURRENT; }));
  for (int c = 1; c < 5; ++c) b.add(Amount19("?AAPaid" + id + std::to_string(c), grid.amountX[c], 521, [] { return Amount(); }));
}

void ExportAnalysisRows(previewkit::ReportRun& run, const std::string& label, const AgingAnalysis& v, bool paidRow) {
  const std::string dashes(45, '-');
  run.export_row("\t\t" + dashes + " AGING ANALYSIS " + dashes + "\t\t\t\t\t\tGross Due:\t" + ExportAmount(v.PROCGROSSDUE));
  run.export_row("\t" + klv::rt::clip(label) + "\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\tDiscount:\t" +
                 ExportAmount(v.PROCTOTALDISCOUNT));
  run.export_row("\tOpen Invoices:\t\t" + ExportAmount(v.PROCOPENCURRENT) + "\t" + ExportAmount(v.PROCOPEN30) + "\t" +
                 ExportAmount(v.PROCOPEN60) + "\t" + ExportAmount(v.PROCOPEN90) + "\t" + ExportAmount(v.PROCOPEN91) +
                 "\tRetainage:\t" + ExportAmount(v.PROCTOTALRETAINAGE));
  if (paidRow) {
    const std::string zero = ExportAmount(Amount());
    run.export_row("\tPaid Invoices:\t\t" + ExportAmount(v.PROCPAIDCURRENT) + "\t" + zero + "\t" + zero + "\t" + zero +
                   "\t" + zero + "\tTotal Paid:\t" + ExportAmount(v.PROCTOTALPAID));
  }
  run.export_row("\t\t" + std::string(120, '-') + "\t\t\t\t\t\tNet Due:\t" + ExportAmount(v.PROCNETDUE));
}

std::string ExportCount(Long count) { return klv::rt::trim(klv::rt::format(Value(count), "@n18")); }

void AddCountBands(previewkit::ReportRun& run, const CountPlaces& at) {
  const auto count = [&](const char* band, const char* prompt, Long* value) {
    auto& b = run.report.add_band(band, 177);
    b.add(text_control(std::string("?") + band + "Prompt", at.promptX, 0, at.promptWidth, 156, prompt));
    b.add(string_control(std::string("?") + band + "N", at.countX, 0, RightFigureWidth(run.report, at.countX), 156, at.picture,
                         [value](const std::string& p) { return klv::rt::format(Value(*value), p); })
              .right());
  };
  count("INVOICECOUNT", "Number of Invoices:", &Aging().NUMBEROFINVOICES);
  count("JOBCOUNT", "Number of Jobs:", &Aging().NUMBEROFJOBS);
}

void PrintAgingCounts(previewkit::ReportRun& run, std::size_t invoices, std::size_t jobs) {
  AgingModule& m = Aging();
  m.NUMBEROFINVOICES = static_cast<Long>(invoices);
  run.print("INVOICECOUNT");
  run.export_row("\t\t\t\t\t\t\t\tNumber of Invoices:\t" + ExportCount(m.NUMBEROFINVOICES));
  if (jobs == 0) return;
  m.NUMBEROFJOBS = static_cast<Long>(jobs);
  run.print("JOBCOUNT");
  run.export_row("\t\t\t\t\t\t\t\tNumber of Jobs:\t" + ExportCount(m.NUMBEROFJOBS));
}

void PrintSelectedLine(previewkit::ReportRun& run, const std::string& band, const std::string& cells,
                       const Amount& amount) {
  if (amount == 0) return;
  run.print(band);
  run.export_row(cells + ExportAmount(amount));
  run.export_row("");
}

void PrintReportTotals(previewkit::ReportRun& run, const AgingAnalysis& totals, bool paidRow, const Amount& tsfp,
                       const std::string& selectedCells, bool counts) {
  run.print(paidRow ? "REPORTTOTALS" : "REPORTTOTALSNOPAID");
  ExportAnalysisRows(run, "Grand Totals this Report:", totals, paidRow);
  PrintSelectedLine(run, "TSFPTOTAL", selectedCells, tsfp);
  if (counts) PrintAgingCounts(run, Aging().TIQ.size(), Aging().GJQ.size());
}

void PrintJobPasses(previewkit::ReportRun& run, const Gathered& g, const JobPasses& p,
                    const std::function<void()>& heading, const std::function<bool(const std::string* job)>& pass) {
  using namespace klvdata;
  if (APL.SeparateByJob != 1) {
    p.title.clear();
    heading();
    pass(nullptr);
    return;
  }
  for (const auto& [job, entry] : g.JBQ) {
    p.title = AgingJobHeading(job, entry);
    heading();
    if (pass(&job)) {
      p.totalsLabel = AgingJobTotalsLabel(job);
      run.print(p.paidRow ? "PAGEBREAK" : "PAGEBREAKNOPAID");
      run.report.end_page();
      ExportAnalysisRows(run, p.totalsLabel, p.totals, p.paidRow);
      for (int k = 0; k < 3; ++k) run.export_row("");
    }
    p.totals = AgingAnalysis();
  }
}

klv::report::Band& AddInvoiceNumberAlone(previewkit::ReportRun& run, const std::string& band, const PQRecord* const& row) {
  auto& alone = run.report.add_band(band, 156);
  alone
      .add(klv::report::string_control("?PQINVOICENO2", 0, 0, 2800, 156, "@s30",
                                       [&row](const std::string&) { return row->PQINVOICENO; }))
      .kept_whole()
      .one_size_in("invoice number");
  return alone;
}

klv::report::Band& AddVendorHeading(previewkit::ReportRun& run, const PQRecord* const& row) {
  using klv::report::string_control;
  auto& vh = run.report.add_band("VENDORHEADING", 177);
  // The name whole, a little smaller, or cut on a word (a name's rule).
  vh.add(string_control("?PQVENDORNAME", 0, 0, 1950, 156, "@s30", [&row](const std::string&) { return row->PQVENDORNAME; }));
  vh.add(klv::report::text_control("?VendorNoPrompt", 1979, 0, 400, 156, "Vendor #"));
  vh.add(string_control("?PQVENDORID", 2396, 0, 450, 156, "@n_6", [&row](const std::string& p) {
    return klv::rt::format(Value(static_cast<std::int64_t>(row->PQVENDORID)), p);
  }));
  // The vendor's whole phone (20 characters), never cut: in a wider font it prints smaller.
  vh.add(string_control("?PQPHONE", 2865, 0, 1500, 156, "@s20", [&row](const std::string&) { return row->PQPHONE; }))
      .kept_whole();
  return vh;
}

void PrintBarred(previewkit::ReportRun& run, const std::string& band) {
  using namespace klvdata;
  AgingModule& m = Aging();
  if (APL.ColorBars != 0 && APL.BarColor > 0) {
    m.AgingBarCounter = static_cast<klv::rt::Byte>(m.AgingBarCounter % 6 + 1);
    run.report.band(band).fill = m.AgingBarCounter <= 3 ? static_cast<Long>(APL.BarColor) : klv::report::COLOR_NONE;
  }
  run.print(band);
}

bool PrintReaderPasses(AgingQueueReader& reader, const ReaderPasses& p) {
  using namespace klvdata;
  bool any = false, inJob = false;
  std::string job;
  if (APL.SeparateByJob != 1) {
    p.title.clear();
    p.heading();
  }
  AgingBlock block;
  while (reader.Next(block)) {
    any = true;
    if (block.separated && block.newJob) {
      if (inJob) p.endJob(job);
      inJob = true;
      job = block.job;
      p.title = AgingJobHeading(block.job, block.jobEntry);
      p.heading();
    }
    p.block(block);
  }
  if (!reader.error().empty()) return any;
  if (inJob) p.endJob(job);
  return any;
}

void ExportReportParameters(previewkit::ReportRun& run, std::size_t lines) {
  run.export_row("");
  run.export_row("Report Parameters:");
  for (std::size_t k = 0; k < lines && k < run.limits.size(); ++k)
    if (!klv::rt::clip(run.limits[k]).empty()) run.export_row(klv::rt::clip(run.limits[k]));
}

}  // namespace klvap::aging
