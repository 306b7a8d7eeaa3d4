// The aging summary printout: its layout, its print loop over the vendor blocks (a block
// per vendor, or per vendor and job), the job and report analysis blocks with the selected
// totals and counts, and its export rows, on the aging printouts' shared body.
#include "klvap/aging/printouts/PrintAPAgingSummary.hpp"

#include <set>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvap/aging/printouts/VendorInsurance.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {

using namespace klvap::aging::printout_names;

// The export's cells before the "Total Selected for Payment:" amount.
const char* const kTotalSelectedCells = "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t\t";

// Gathers nothing itself: it reads the queue handed to Print and adds it up block by block. The
// layout's controls hold pointers to these members or callbacks that read them, so each value must
// be set before its band is printed, and the object must live until RunAgingReport returns.
class Summary {
 public:
  void Run() {
    AgingHooks h;
    h.own_export = true;  // the heading rows come per job when the format separates by job
    h.layout = [this](ReportRun& run) { Layout(run); };
    h.print = [this](ReportRun& run, Gathered& g) { Print(run, g); };
    RunAgingReport(AgingPrintout::Summary, h);
  }

 private:
  // Points into the gathered queue, at the row being printed; it is valid as long as that queue is
  // not changed.
  const PQRecord* q_ = nullptr;
  std::string totalsText_, jobTotalsText_, jobTitle_, reportLabel_;
  AgingAnalysis apq_, jobTotals_, reportTotals_;
  Amount vtsfp_, tsfp_;
  Long today_ = 0;
  bool printed_ = false, paidRow_ = false;

  void Layout(ReportRun& run) {
    run.title = "Payables Aging Report Summary";
    previewkit::standard_layout(run, {}, 12);
    run.report.hide("?HEADERSHADING");  // the summary's header has no shading box
    auto& h = run.report.header();
    h.add(string_control("?JOBTITLESTRING", 3958, 385, 3500, 180, "@s100", [this](const std::string&) { return jobTitle_; }));
    h.add(klv::report::line_control("?HeadRule", 0, 750, 7500, 0));

    AddVendorHeading(run, q_);
    AddInsuranceBands(run);

    // Takes the address of the amount, not its value: at layout time the totals are still zero,
    // and the figure is read when the band prints.
    const auto amount = [&run](const std::string& equate, Long x, const Amount* value) {
      return string_control(equate, x, 0, RightFigureWidth(run.report, x), 156, "@n-19.2", [value](const std::string& p) {
               return klv::rt::format(Value(*value), p);
             }).right();
    };
    auto& sel = run.report.add_band("VENDORSELECTED", 177);
    sel.add(text_control("?VSelPrompt", 5167, 0, 1500, 156, "Amount Selected for Payment:"));
    sel.add(amount("?VTSFP", 6271, &vtsfp_));
    auto& tsfp = run.report.add_band("TSFPTOTAL", 177);
    tsfp.add(text_control("?TsfpPrompt", 5281, 0, 1400, 156, "Total Selected for Payment:"));
    tsfp.add(amount("?TSFP", 6271, &tsfp_));

    const AnalysisGrid grid{3177, 1667, 4200, 5979, 6271, 854, 896, {2156, 2771, 3698, 4552, 5500},
                            {1448, 2292, 3135, 3979, 4823}};
    const AnalysisLabel vendorLabel{0, 177, 1542, [this] { return totalsText_; }};
    const AnalysisLabel jobLabel{0, 208, 1400, [this] { return jobTotalsText_; }};
    const AnalysisLabel reportLabel{365, 208, 1500, [this] { return reportLabel_; }};
    // Each analysis block gets two bands, with the paid row and without it. The NOPAID suffix
    // tells them apart, and EndVendor picks between them by paidRow_.
    for (bool paid : {true, false}) {
      const std::string s = paid ? "" : "NOPAID";
      AddAnalysisBand(run, "VENDORTOTALS" + s, "V" + s, grid, vendorLabel, &apq_, paid);
      AddAnalysisBand(run, "PAGEBREAK" + s, "J" + s, grid, jobLabel, &jobTotals_, paid);
      AddAnalysisBand(run, "REPORTTOTALS" + s, "R" + s, grid, reportLabel, &reportTotals_, paid);
    }
    run.report.add_band("VENDORPAGEBREAK", 0);
    AddCountBands(run, {5979, 1000, 6552, "@n13"});
    run.report.add_band("SPACE", 156);
  }

  void ExportHeading(ReportRun& run) {
    run.export_row(clip(COMPANYNAME.str()));
    run.export_row("Payables Aging Report Summary");
    run.export_row(clip(jobTitle_));
    run.export_row("");
  }

  // Closes a vendor block. The block's analysis goes into the job and report totals here, once per
  // block, so PrintQueue must call this after the block's last row and before apq_ is reset for
  // the next.
  void EndVendor(ReportRun& run, const std::set<klv::rt::ULong>& blockInvoices) {
    AgingModule& m = Aging();
    ++m.VendorCount;
    jobTotals_.Add(apq_);
    reportTotals_.Add(apq_);
    run.print(paidRow_ ? "VENDORTOTALS" : "VENDORTOTALSNOPAID");
    ExportAnalysisRows(run, "Vendor Totals:", apq_, paidRow_);
    PrintSelectedLine(run, "VENDORSELECTED", "\t\t\t\t\t\t\tAmount Selected for Payment:\t\t\t", vtsfp_);
    PrintAgingCounts(run, blockInvoices.size(), m.TJQ.size());
    // TJQ holds the jobs of one block, so it is emptied once its size has been printed; GJQ keeps
    // the jobs for the whole report.
    m.TJQ.clear();
    if (APL.Overpayments != 0) {
      run.print("VENDORPAGEBREAK");
      run.report.end_page();
    }
    run.print("SPACE");
    run.export_row("");
  }

  // Prints the vendor blocks of one pass. A null job takes every row; otherwise rows of other jobs
  // are passed over. A block is a run of neighbouring rows with one vendor, so the queue must keep
  // a vendor's rows together.
  void PrintQueue(ReportRun& run, const std::vector<PQRecord>& queue, const std::string* job) {
    AgingModule& m = Aging();
    const AgingOptions options{APL.RetentionInAging != 0, APL.SelectedCostCodes != 0, false};
    const auto taken = [&](std::size_t k) { return !job || queue[k].PQJOBID == *job; };
    std::set<klv::rt::ULong> blockInvoices;  // the vendor block's own invoices
    bool start = true;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      if (!taken(i)) continue;
      q_ = &queue[i];
      const PQRecord& r = *q_;
      // The first row of a block prints the heading and clears the block's sums before anything is
      // added to them.
      if (start) {
        start = false;
        vtsfp_ = Amount();
        run.print("VENDORHEADING");
        run.export_row(clip(r.PQVENDORNAME) + "\t\tVendor # " + std::to_string(r.PQVENDORID) + "\t\t" + clip(r.PQPHONE));
        run.export_row(std::string(80, '-'));
        if (APL.SelectedInvoices == 1) PrintVendorInsurance(run, r.PQVENDORID);
        printed_ = true;
        apq_ = AgingAnalysis();
        blockInvoices.clear();
      }
      AgeRow(r, options, today_, apq_);
      const Amount selected = SelectedTotal(r);
      vtsfp_ += selected;
      tsfp_ += selected;
      totalsText_ = VendorTotalsLabel(r.PQVENDORNAME, true);
      // A set, because an invoice can have several queue rows: rows for invoices 10, 10 and 12
      // count as two.
      blockInvoices.insert(r.PQINVOICEID);
      m.TIQ.insert({r.PQINVOICEID, r.PQVENDORID});
      m.TVQ.insert(r.PQVENDORID);
      if (!r.PQJOBID.empty()) {
        m.TJQ.insert(r.PQJOBID);
        m.GJQ.insert(r.PQJOBID);
      }
      // The end-of-queue test must stay first, as it guards the reads of row i + 1. For job A and
      // vendor 7, rows A, A, B close the block at the second row, because the third is not taken.
      if (i + 1 == queue.size() || queue[i + 1].PQVENDORID != r.PQVENDORID || !taken(i + 1)) {
        EndVendor(run, blockInvoices);
        start = true;
      }
    }
  }

  // Runs the job passes first, then the report totals, which rest on the sums and the vendor count
  // that those passes leave behind.
  void Print(ReportRun& run, Gathered& g) {
    AgingModule& m = Aging();
    today_ = klv::rt::today();
    paidRow_ = APL.PayStatusPaid == 1;
    jobTotals_ = reportTotals_ = AgingAnalysis();
    tsfp_ = Amount();
    PrintJobPasses(run, g, {jobTitle_, jobTotalsText_, jobTotals_, paidRow_}, [&] { ExportHeading(run); },
                   [&](const std::string* job) {
                     // Cleared before each pass and set by PrintQueue at its first heading, so the
                     // returned value tells whether this pass printed a block.
                     printed_ = false;
                     PrintQueue(run, g.PQ, job);
                     return printed_;
                   });
    // The page header reads this title, so it is emptied before the totals that belong to no
    // single job.
    jobTitle_.clear();
    // With a single vendor block the report totals would repeat that block's figures, so they
    // start at two.
    if (!g.PQ.empty() && m.VendorCount > 1) {
      reportLabel_ = "Totals for All Vendors (" + ExportCount(m.VendorCount) + "):";
      PrintReportTotals(run, reportTotals_, paidRow_, tsfp_, kTotalSelectedCells, true);
    }
    ExportReportParameters(run);
  }
};

}  // namespace

void PrintAPAgingSummary() {
  Summary s;
  s.Run();
}

}  // namespace klvap
