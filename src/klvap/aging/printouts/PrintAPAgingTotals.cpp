// The aging totals printout: its layout, the accumulation of the gathered queue into the
// report's aging analysis (vendor group by vendor group), the one totals block with the
// selected total and the counts, and its export rows, on the aging printouts' shared body.
#include "klvap/aging/printouts/PrintAPAgingTotals.hpp"

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {

using namespace klvap::aging::printout_names;

class Totals {
 public:
  void Run() {
    AgingHooks h;
    h.own_export = true;
    h.layout = [this](ReportRun& run) { Layout(run); };
    h.print = [this](ReportRun& run, Gathered& g) { Print(run, g); };
    RunAgingReport(AgingPrintout::Totals, h);
  }

 private:
  AgingAnalysis totals_;
  Amount tsfp_;
  std::string prompt_;

  void Layout(ReportRun& run) {
    run.title = "Payables Aging Totals";
    previewkit::standard_layout(run, {}, 12);
    run.report.hide("?HEADERSHADING");  // no shading box in this layout
    run.report.header().add(klv::report::line_control("?HeadRule", 0, 854, 7500, 0));
    const AnalysisGrid grid{3177, 1667, 4450, 6198, 6500, 958, 1000, {2125, 2802, 3792, 4698, 5719},
                            {1458, 2365, 3271, 4177, 5073}};
    const AnalysisLabel prompt{417, 208, 1500, [this] { return prompt_; }};
    AddAnalysisBand(run, "REPORTTOTALS", "R", grid, prompt, &totals_, true);
    AddAnalysisBand(run, "REPORTTOTALSNOPAID", "RN", grid, prompt, &totals_, false);
    auto& tsfp = run.report.add_band("TSFPTOTAL", 177);
    tsfp.add(text_control("?TsfpPrompt", 5500, 0, 1400, 156, "Total Selected for Payment:"));
    tsfp.add(string_control("?TSFP", 6500, 0, RightFigureWidth(run.report, 6500), 156, "@n-19.2", [this](const std::string& p) {
               return klv::rt::format(Value(tsfp_), p);
             }).right());
    AddCountBands(run, {6198, 1000, 6667, "@n15"});
  }

  void Print(ReportRun& run, Gathered& g) {
    AgingModule& m = Aging();
    const Long today = klv::rt::today();
    const AgingOptions options{APL.RetentionInAging != 0, APL.SelectedCostCodes != 0, false};
    const bool paidRow = APL.PayStatusPaid == 1;
    totals_ = AgingAnalysis();
    tsfp_ = Amount();
    run.export_row(clip(COMPANYNAME.str()));
    run.export_row("Payables Aging Totals");
    run.export_row("");
    run.export_row("");
    // Vendor group by vendor group into the report's totals: whatever the order, every row
    // counts once.
    AgingAnalysis group;
    for (std::size_t i = 0; i < g.PQ.size(); ++i) {
      const PQRecord& r = g.PQ[i];
      if (i == 0 || r.PQVENDORID != g.PQ[i - 1].PQVENDORID) group = AgingAnalysis();
      AgeRow(r, options, today, group);
      tsfp_ += SelectedTotal(r);
      m.TIQ.insert({r.PQINVOICEID, r.PQVENDORID});
      m.TVQ.insert(r.PQVENDORID);
      if (!r.PQJOBID.empty()) m.GJQ.insert(r.PQJOBID);
      if (i + 1 == g.PQ.size() || g.PQ[i + 1].PQVENDORID != r.PQVENDORID) totals_.Add(group);
    }
    if (!g.PQ.empty()) {
      m.VendorCount = static_cast<Long>(m.TVQ.size());
      prompt_ = "Totals for All Vendors (" + ExportCount(m.VendorCount) + "):";
      PrintReportTotals(run, totals_, paidRow, tsfp_, "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t\t", true);
    }
    ExportReportParameters(run);
  }
};

}  // namespace

void PrintAPAgingTotals() {
  Totals t;
  t.Run();
}

}  // namespace klvap
