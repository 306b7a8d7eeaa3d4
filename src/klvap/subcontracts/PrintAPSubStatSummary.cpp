// The subcontract status summary and totals report: the titles and the materials layout of a
// format, the cost lines it admits entered once in the subcontractor, job and cost line
// queues with their change orders, the completed-job test, the job or subcontractor pass
// with the sums of every level, the bands and the export rows.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "klvap/subcontracts/SubStatNames.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace subcontracts {

// Recomputes both balances from the sums rather than adjusting them, so it has to follow the last
// Add of a level. With a current contract of 10000, billed net 6000 and billed back charges 500,
// the billed balance is 3500.
void SubStatLevel::Balance() {
  billed.balance = current - billed.net - billed.backcharges;
  paid.balance = current - paid.net - paid.backcharges;
}

// The balances are not touched here, so they are stale until Balance runs.
void SubStatLevel::Add(const InvoiceRow& r) {
  billed.gross += r.GROSS;
  billed.withheld += r.RETENTIONWITHHELD;
  billed.remaining += r.RETENTIONREMAINING;
  billed.backcharges += r.BACKCHARGED;
  billed.net += r.NETAMOUNT;
  // The payment amount goes into both the gross and the net of the paid row whatever the status
  // flag. Retention and back charges join the paid row only under flag "P": a row with 100
  // withheld, a payment of 400 and another flag adds 400 to paid gross and net and nothing to paid
  // withheld.
  paid.gross += r.REPORTPAYMENTAMOUNT;
  paid.net += r.REPORTPAYMENTAMOUNT;
  if (r.PAYSTATUSFLAG == "P") {
    paid.withheld += r.RETENTIONWITHHELD;
    paid.remaining += r.RETENTIONREMAINING;
    paid.backcharges += r.BACKCHARGED;
  }
}

// Puts a tab before each figure, so the result can be appended straight to a caption such as
// "Billed:". The order must match the export heading written in Format.
std::string ExportCells(const SubStatRow& r) {
  std::string s;
  for (const klv::rt::Dec* d : {&r.gross, &r.withheld, &r.remaining, &r.backcharges, &r.net, &r.balance}) s += "\t" + ExportAmount(*d);
  return s;
}

}  // namespace subcontracts

// A namespace of its own rather than an anonymous one: the file is compiled in a batch with
// others whose file-local names might repeat these.
namespace sub_stat_summary {

using namespace sub_stat_names;


// The columns of the six figures, and where their "Billed:" and "Paid:" captions stand.
constexpr Long kColumns[6] = {2350, 3200, 4050, 4900, 5750, 6600};
// Equal to the step between the column positions, so the columns touch without overlapping: 2350 +
// 850 = 3200.
constexpr Long kColumnWidth = 850;
constexpr Long kCaptionX = 1900;
constexpr Long kRow = 177;
// Moves the captions from 1900 to 5100. With their width of 420 they end at 5520, inside the space
// the four hidden columns leave and short of the net column at 5750.
constexpr Long kMaterialsShift = 3200;  // the captions' move right when four columns are hidden

// The queue's cost line with two sums the base does not hold. NewCostLine fills it by position,
// base first, then changes, then pending, so the order of the fields matters.
struct CostLine : subcontracts::SubStatCost {
  Dec changes, pending;
};
// Adds the contract side of a cost line to a level. Invoices come in separately through
// SubStatLevel::Add, and Balance needs both.
void AddContract(SubStatLevel& level, const CostLine& c) {
  level.original += c.original;
  level.changes += c.changes;
  level.pending += c.pending;
  level.current += c.current;
}

// Runs in two steps: Layout builds the bands with controls that hold pointers to the members
// below, then Format fills those members and prints. A control reads its value when its band is
// printed, so members must be set before the print call.
class Summary {
 public:
  void Run() {
    if (!subcontracts::TakeHandOver()) return;
    previewkit::ReportDefinition d = subcontracts::SubStatDefinition("PrintAPSubStatSummary");
    // The callbacks capture this object, so it has to stay alive until RunReport has finished with
    // them.
    d.layout = [this](ReportRun& run) { Layout(run); };
    d.record = [this](ReportRun& run) { Format(run); };
    RunReport(d);
  }

 private:
  // The levels' figures.
  SubStatLevel line_, job_, sub_, rpt_;
  Dec tolerance_, billedDifferential_, paidDifferential_;
  // What the bands show.
  const CostLine* cost_ = nullptr;
  // The controls read these strings at print time. The totals pair is shared by the job and the
  // subcontractor heading bands, so a pass sets it just before printing its own.
  std::string vendorNameId_, phone_, jobName_, headerId_, headerName_, totalsId_, totalsName_;
  bool summary_ = false, bySub_ = false, materials_ = false;
  // CostLinePass raises these flags. A job or subcontractor without cost lines leaves its flag
  // down and so prints no totals, and the report totals depend on printedAnything_ in the same
  // way.
  bool printedAnything_ = false, printedForSub_ = false, linePending_ = false, jobPending_ = false;
  // The run's queues.
  subcontracts::SubStatQueues queues_;
  std::map<ULong, SubEntry>& sbq_ = queues_.subs;
  // A reference into queues_, which must stay declared above it so that it is constructed first.
  std::map<JobKey, JobEntry>& jbq_ = queues_.jobs;
  std::map<CostKey, CostLine> ccq_;
  // Names of controls collected while Layout builds the bands and used by MaterialsLayout to hide
  // or move them.
  std::vector<std::string> materialsHidden_, materialsMoved_;

  static std::string Amount(const Dec& d, const std::string& picture) { return klv::rt::format(Value(d), picture); }

  // Keeps the pointer, not the amount. The passes reset a level by assigning a new value to the
  // same member, which leaves these pointers valid; replacing the member by one allocated afresh
  // for each job would not.
  klv::report::Control AmountAt(const std::string& equate, Long x, Long y, const Dec* value) {
    return string_control(equate, x, y, kColumnWidth, 156, "@n-19.2",
                          [value](const std::string& p) { return Amount(*value, p); })
        .right();
  }

  // A "Billed:" or "Paid:" row of six figures at y.
  void AddSix(klv::report::Band& b, const std::string& prefix, const char* caption, Long y, const SubStatRow* row) {
    // The caption's control name drops the closing colon, while the names of the figures keep it:
    // prefix "SUBTOTALS" and caption "Billed:" give "?SUBTOTALSBilled" and
    // "?SUBTOTALSBilled:Gross".
    const std::string name = "?" + prefix + caption;
    b.add(text_control(name.substr(0, name.size() - 1), kCaptionX, y, 420, 156, caption));
    materialsMoved_.push_back(name.substr(0, name.size() - 1));
    const Dec* values[6] = {&row->gross, &row->withheld, &row->remaining, &row->backcharges, &row->net, &row->balance};
    const char* names[6] = {"Gross", "Withheld", "Remaining", "Backcharges", "Net", "Balance"};
    for (int i = 0; i < 6; ++i) {
      const std::string equate = "?" + prefix + caption + names[i];
      b.add(AmountAt(equate, kColumns[i], y, values[i]));
      // The first four figures are gross, withheld, remaining and back charges. Net and balance
      // stay visible in the materials layout.
      if (i < 4) materialsHidden_.push_back(equate);
    }
  }

  // A contract caption and its amount at y.
  void AddContractLine(klv::report::Band& b, const std::string& equate, const char* caption, Long y, const Dec* value) {
    b.add(text_control(equate + "Prompt", 0, y, 900, 156, caption));
    // The amount ends at 850 + 950 = 1800, just left of the billed and paid captions at 1900.
    b.add(string_control(equate, 850, y, 950, 156, "@n-19.2", [value](const std::string& p) {
            return Amount(*value, p);
          }).right());
  }

  // JOBTOTALS, SUBCONTOTALS, ENDOFREPORT: the caption, the contract block with the billed and
  // paid rows beside its first two lines.
  void AddTotalsBand(ReportRun& run, const std::string& name, const std::string& caption, const SubStatLevel* lv) {
    // Five rows: the caption and four contract lines. The last line starts at 4 * 177 = 708 and
    // ends at 864, within the height of 925.
    auto& b = run.report.add_band(name, 5 * kRow + 40);
    klv::report::Font bold;
    bold.weight = 700;
    b.add(text_control("?" + name + "Caption", 0, 0, 2500, 156, caption)).with_font(bold);
    AddContractLine(b, "?" + name + "Original", "Original Contract:", kRow, &lv->original);
    AddContractLine(b, "?" + name + "Changes", "Change Orders:", 2 * kRow, &lv->changes);
    AddContractLine(b, "?" + name + "Current", "Current Contract:", 3 * kRow, &lv->current);
    AddContractLine(b, "?" + name + "Pending", "Pending COs:", 4 * kRow, &lv->pending);
    AddSix(b, name, "Billed:", kRow, &lv->billed);
    AddSix(b, name, "Paid:", 2 * kRow, &lv->paid);
  }

  // Also fills the two materials lists, so it has to run before Format calls MaterialsLayout.
  void Layout(ReportRun& run) {
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    h.add(string_control("?HeaderID", 0, 560, 800, 170, "@s14", [this](const std::string&) { return headerId_; }));
    h.add(string_control("?HeaderName", 850, 560, 2500, 170, "@s60", [this](const std::string&) { return headerName_; }));
    const char* heads[6] = {"Gross", "Withheld", "Remaining", "Backcharges", "Net Amount", "Balance"};
    for (int i = 0; i < 6; ++i) {
      const std::string equate = std::string("?Head") + std::to_string(i + 1);
      h.add(text_control(equate, kColumns[i], 780, kColumnWidth, 180, heads[i])).right();
      if (i < 4) materialsHidden_.push_back(equate);
    }
    // Spans the withheld and remaining columns, from 3200 to 4900 where the back charges begin. It
    // is hidden together with them in the materials layout.
    h.add(text_control("?HeadRetention", kColumns[1], 560, 2 * kColumnWidth, 170, "Retention")).center();
    h.add(line_control("?HeadRetentionRule", kColumns[1] + 100, 740, 2 * kColumnWidth - 100, 0));
    materialsHidden_.push_back("?HeadRetention");
    materialsHidden_.push_back("?HeadRetentionRule");

    auto& tj = run.report.add_band("TOTALSJOBHEADER", kRow);
    tj.add(string_control("?TotalsJobID", 0, 0, 800, 156, "@s10", [this](const std::string&) { return totalsId_; }));
    tj.add(string_control("?TotalsJobName", 850, 0, 3000, 156, "@s60", [this](const std::string&) { return totalsName_; }));
    auto& ts = run.report.add_band("TOTALSSUBHEADER", kRow);
    ts.add(string_control("?TotalsSubID", 0, 0, 800, 156, "@s10", [this](const std::string&) { return totalsId_; }));
    ts.add(string_control("?TotalsSubName", 850, 0, 3000, 156, "@s60", [this](const std::string&) { return totalsName_; }));

    auto& cc = run.report.add_band("COSTCODE", kRow + 20);
    cc.keep_with_next = true;
    // The controls of this band and the next follow cost_, which is null until CostLinePass sets
    // it. Neither band may be printed before that.
    cc.add(string_control("?CCQ:COSTCODE", 0, 0, 800, 156, "@s14", [this](const std::string&) { return cost_->code; }));
    cc.add(string_control("?CCQ:DESCRIPTION", 850, 0, 1800, 156, "@s30", [this](const std::string&) { return cost_->description; }));
    cc.add(string_control("?VENDORNAMEID", 2700, 0, 3000, 156, "@s60", [this](const std::string&) { return vendorNameId_; }));
    cc.add(string_control("?APV:Phone", 5800, 0, 1000, 156, "@s20", [this](const std::string&) { return phone_; }));
    auto& alt = run.report.add_band("COSTCODEALT", kRow + 40);
    alt.keep_with_next = true;
    alt.add(string_control("?CCQ:JOBID", 0, 0, 700, 156, "@s10", [this](const std::string&) { return cost_->job; }));
    alt.add(string_control("?JCH:JobName", 750, 0, 2000, 156, "@s30", [this](const std::string&) { return jobName_; }));
    alt.add(string_control("?CCQ:COSTCODE:ALT", 2800, 0, 900, 156, "@s14", [this](const std::string&) { return cost_->code; }));
    alt.add(line_control("?AltRule", 0, 180, 7500, 0));

    // Four rows without a caption, since the cost line's heading band is printed above. The billed
    // row therefore stands beside the change orders, not beside the original contract as in the
    // totals bands.
    auto& st = run.report.add_band("SUBTOTALS", 4 * kRow);
    AddContractLine(st, "?SubOriginal", "Original Contract:", 0, &line_.original);
    AddContractLine(st, "?SubChanges", "Change Orders:", kRow, &line_.changes);
    AddContractLine(st, "?SubCurrent", "Current Contract:", 2 * kRow, &line_.current);
    AddContractLine(st, "?SubPending", "Pending COs:", 3 * kRow, &line_.pending);
    AddSix(st, "SUBTOTALS", "Billed:", kRow, &line_.billed);
    AddSix(st, "SUBTOTALS", "Paid:", 2 * kRow, &line_.paid);

    AddTotalsBand(run, "JOBTOTALS", "Job Totals", &job_);
    AddTotalsBand(run, "SUBCONTOTALS", "Totals for this Subcontractor", &sub_);
    AddTotalsBand(run, "ENDOFREPORT", "Report Totals", &rpt_);
    run.report.add_band("SPACE", kRow);
    // Has no height and no controls; it is printed just for the page break that follows it.
    run.report.add_band("PAGEBREAK", 0).break_after = true;
    auto& df = run.report.add_band("DIFFERENTIAL", kRow);
    df.add(text_control("?TolerancePrompt", 0, 0, 500, 156, "Tolerance:"));
    df.add(string_control("?TOLERANCE", 500, 0, 700, 156, "@n-19.2", [this](const std::string& p) {
             return Amount(tolerance_, p);
           }).right());
    df.add(text_control("?BilledDiffPrompt", 1400, 0, 1400, 156, "Billed Balance Differential:"));
    df.add(AmountAt("?TOLERANCEDIFFERENTIAL", 2800, 0, &billedDifferential_));
    df.add(text_control("?PaidDiffPrompt", 4000, 0, 1400, 156, "Paid Balance Differential:"));
    df.add(AmountAt("?TOLERANCEPAIDDIFFERENTIAL", 5400, 0, &paidDifferential_));
  }

  // The materials layout: the gross, retention and back charge columns hidden, the captions
  // of the billed and paid rows moved right, the rule of the heading by subcontractor shortened.
  void MaterialsLayout(ReportRun& run) {
    // The control names here are built from band names in AddTotalsBand and Layout, so renaming a
    // band or control there means changing it here too.
    run.report.control("?SUBCONTOTALSCaption").text = "Totals for this Vendor";
    for (const auto& e : materialsHidden_) run.report.hide(e);
    for (const auto& e : materialsMoved_) run.report.control(e).x += kMaterialsShift;
    auto& rule = run.report.control("?AltRule");
    // Moving the start and cutting the width by the same amount keeps the right end in place: 0 +
    // 7500 becomes 3200 + 4300.
    rule.x += kMaterialsShift;
    rule.width -= kMaterialsShift;
  }

  void Format(ReportRun& run) {
    RXQUEUE.free();
    subcontracts::TakeParameterLines(run);
    const std::string format = APL.ReportFormat.str();
    // Only the first letter counts: "S" selects the summary with its cost line detail, and
    // anything else, an empty format included, selects the totals. The pagination below is read
    // the same way, with "S" meaning by subcontractor.
    summary_ = !format.empty() && format[0] == 'S';
    materials_ = APL.DuplicateAmount != 0;
    const std::string pagination = APL.NameTo.str();
    bySub_ = !pagination.empty() && pagination[0] == 'S';
    tolerance_ = APL.FPTo.dec();
    billedDifferential_ = paidDifferential_ = Dec();
    // Done here because materials_ is known only once the parameters are read, by which time
    // Layout has built the controls to hide and move.
    if (materials_) MaterialsLayout(run);
    run.title = summary_ ? (materials_ ? "Material Code Status Summary" : "Subcontractor Status Summary")
                         : (materials_ ? "Material Code Status Totals" : "Subcontractor Status Totals");
    run.report.title = run.title;
    // The totals formats print the job or subcontractor in a band above its totals instead of in
    // the page header.
    if (!summary_) {
      run.report.hide("?HeaderID");
      run.report.hide("?HeaderName");
    }
    run.export_row(clip(COMPANYNAME.str()));
    run.export_row(run.title);
    run.export_row("");
    run.export_row("");
    // Five tabs put this word in the sixth cell, above "Withheld" in the next row, where four tabs
    // put "Gross" in the fifth. The amount rows written later must keep to the same cells.
    run.export_row("\t\t\t\t\tRetention");
    run.export_row("\t\t\t\tGross\tWithheld\tRemaining\tBackcharges\tNet Amount\tBalance");

    // The cost lines of types "M" to "S" that the format admits, entered in the queues.
    const Long manager = subcontracts::SubStatModule().SubStatManagerID;
    // When the scan returns false no pass runs and no totals are printed, but the heading rows
    // above and the parameter lines below are still exported.
    if (subcontracts::ScanCostLines(manager, bySub_, queues_, ccq_, NewCostLine)) {
      run.set_progress_title("Generating Report");
      if (bySub_) {
        SubPass(run);
      } else {
        // Must come before JobPass, which skips the jobs marked here. The pass by subcontractor
        // does not apply this test.
        if (APL.NonJob == 1) CompletedJobs();
        JobPass(run);
      }
      ReportTotals(run);
    }
    subcontracts::ExportParameterLines(run);
  }

  // The cost line in the JCCOST buffer as the queue holds it, with its change orders: those of
  // an "Approved" or "Internal" change order count as change orders, those of a "Pending" one
  // as pending; a line whose change order is not on file counts nowhere.
  static CostLine NewCostLine() {
    CostLine c{subcontracts::CostOfBuffer(), {}, {}};
    // Reads the job and cost code from the JCCOST buffer, so that buffer must still hold the line
    // being entered.
    for (const auto& d : klv::db::rows(JCCOD_FILE, JCCOD_FILE.KeyJobCostCode, JCC.JobID.str(), JCC.EntryMask.str())) {
      // The buffer is cleared before the key is set, so nothing from the previous change order
      // remains in it.
      JCCOH_FILE.clear();
      JCCOH.COID = d.COID;
      if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0) continue;
      // A status other than these three adds to neither sum.
      const std::string status = clip(JCCOH.Status.str());
      if (status == "Approved" || status == "Internal")
        c.changes += d.BudgetRevisionAmt.dec();
      else if (status == "Pending")
        c.pending += d.BudgetRevisionAmt.dec();
    }
    return c;
  }

  // Uncompleted contracts only, by job: a job whose billed and paid balances (current
  // contract less the net amounts of its posted invoices) both lie within the tolerance is
  // left out, its balances added to the differentials.
  void CompletedJobs() {
    // Takes net amounts alone and does not deduct back charges as SubStatLevel::Balance does. With
    // a current contract of 10000, posted net 9990 and 9000 of it flagged "P", the balances are 10
    // and 1000; under a tolerance of 25 the job stays, because both have to pass.
    for (auto& [key, j] : jbq_) {
      Dec current, net, paidNet;
      // The map is ordered by subcontractor, job and code, so the lines of one job form a single
      // run and the loop can stop at the first key that differs.
      for (auto it = ccq_.lower_bound(CostKey{key.first, key.second, ""});
           it != ccq_.end() && std::get<0>(it->first) == key.first && std::get<1>(it->first) == key.second; ++it) {
        const CostLine& c = it->second;
        current += c.current;
        for (const auto& inv : klv::db::rows(APINV, APINV.KeyJobCostCode, c.job, c.code)) {
          if (inv.Posted == 0) continue;
          // InvoiceRows is given just the job and code, so the invoice it works on has to be
          // placed in the API buffer first.
          API = inv;
          for (const InvoiceRow& r : subcontracts::InvoiceRows(c.job, c.code, true)) {
            net += r.NETAMOUNT;
            if (r.PAYSTATUSFLAG == "P") paidNet += r.NETAMOUNT;
          }
        }
      }
      const Dec billed = current - net, paid = current - paidNet;
      if (subcontracts::WithinTolerance(billed, paid, tolerance_)) {
        j.uncompleted = false;
        billedDifferential_ += billed;
        paidDifferential_ += paid;
      }
    }
  }

  void JobPass(ReportRun& run) {
    for (JobEntry* j : subcontracts::JobsInPrintOrder(queues_)) {
      // A job left out reaches no level, so its contract and invoices are missing from the report
      // totals too. Its balances show up in the differential line alone.
      if (!j->uncompleted) continue;
      job_ = SubStatLevel();
      FetchJob(j->job);
      jobName_ = clip(JCH.JobName.str());
      // Set before the job's first band is printed, so that the page header of its pages names
      // this job and not the one before.
      headerId_ = j->job;
      headerName_ = jobName_;
      // Looks the lines up under subcontractor 0, which relies on the scan entering them that way
      // when the report is not by subcontractor.
      for (auto it = ccq_.lower_bound(CostKey{0, j->job, ""});
           it != ccq_.end() && std::get<1>(it->first) == j->job; ++it)
        CostLinePass(run, it->second);
      job_.Balance();
      if (jobPending_) {
        if (!summary_) {
          totalsId_ = j->job;
          totalsName_ = jobName_;
          run.print("TOTALSJOBHEADER");
          run.export_row("\t\t\t\t\t" + j->job + "\t" + jobName_);
        }
        run.print("JOBTOTALS");
        ExportTotals(run, "Job Totals", job_);
        if (!summary_) {
          run.print("SPACE");
          run.export_row("");
        }
        // Both formats start a new page after a job, unlike the pass by subcontractor, which does
        // so in the summary only.
        run.print("PAGEBREAK");
        jobPending_ = false;
      }
    }
  }

  void SubPass(ReportRun& run) {
    for (SubEntry* s : subcontracts::SubsInPrintOrder(queues_)) {
      sub_ = SubStatLevel();
      FetchVendor(s->sub);
      // Copied now because CostLinePass fetches a vendor for each cost line and overwrites the APV
      // buffer before the totals are printed.
      const std::string name = clip(APV.VendorName.str());
      headerId_ = std::to_string(s->sub);
      headerName_ = name;
      // Same range walk as for the cost lines: the jobs of one subcontractor are neighbours in the
      // map, and the loop ends when the first part of the key changes.
      for (auto j = jbq_.lower_bound(JobKey{s->sub, ""}); j != jbq_.end() && j->first.first == s->sub; ++j) {
        job_ = SubStatLevel();
        FetchJob(j->second.job);
        jobName_ = clip(JCH.JobName.str());
        for (auto it = ccq_.lower_bound(CostKey{s->sub, j->second.job, ""});
             it != ccq_.end() && std::get<0>(it->first) == s->sub && std::get<1>(it->first) == j->second.job; ++it)
          CostLinePass(run, it->second);
        job_.Balance();
      }
      sub_.Balance();
      if (printedForSub_) {
        if (!summary_) {
          totalsId_ = std::to_string(s->sub);
          totalsName_ = name;
          run.print("TOTALSSUBHEADER");
          run.export_row("\t\t\t\t\t" + totalsId_ + "\t" + name);
        }
        run.print("SUBCONTOTALS");
        ExportTotals(run, "Totals for this Subcontractor", sub_);
        // The totals format lets several subcontractors share a page, with a blank band between
        // them. The summary breaks the page and separates the groups in the export by three empty
        // rows.
        if (!summary_) {
          run.print("SPACE");
          run.export_row("");
        } else {
          run.print("PAGEBREAK");
          for (int i = 0; i < 3; ++i) run.export_row("");
        }
        printedForSub_ = false;
      }
    }
  }

  // Adds the line to the job, subcontractor and report sums in both formats, but prints bands only
  // in the summary. It leaves the balances of those higher levels to its callers, as more lines
  // may follow.
  void CostLinePass(ReportRun& run, const CostLine& c) {
    // Points into ccq_, whose entries keep their address, so the pointer stays good while the
    // bands are printed.
    cost_ = &c;
    line_ = SubStatLevel();
    const bool found = FetchVendor(c.vendor);
    vendorNameId_ = found ? clip(APV.VendorName.str()) + " (" + std::to_string(c.vendor) + ")"
                          : (materials_ ? "No Vendor Assigned" : "No Subcontractor Assigned");
    phone_ = clip(APV.Phone.str());
    if (summary_) {
      // By job the page header already names the job, so the band shows the code and the vendor;
      // by subcontractor it shows the job and the code instead.
      if (!bySub_) {
        run.print("COSTCODE");
        run.export_row(c.code + "  " + c.description + "\t\t\t" + vendorNameId_ + "\t\t\t" + phone_);
      } else {
        run.print("COSTCODEALT");
        run.export_row(c.job + "  " + jobName_ + "\t\t\t" + c.code);
      }
    }
    linePending_ = jobPending_ = printedForSub_ = printedAnything_ = true;
    line_.original = c.original;
    line_.changes = c.changes;
    line_.pending = c.pending;
    // Taken from the cost line, not worked out as original plus changes, so the printed figures
    // need not add up to it.
    line_.current = c.current;
    for (SubStatLevel* l : {&job_, &sub_, &rpt_}) AddContract(*l, c);
    std::vector<InvoiceRow> rows;
    for (const auto& inv : klv::db::rows(APINV, APINV.KeyJobID, c.job)) {
      const std::string type = inv.Type.str();
      // Types "S" and "R" are matched on the invoice's own cost code. Invoices of other types pass
      // this test whatever code they carry and go to InvoiceRows, which is given the code.
      if ((type == "S" || type == "R") && clip(inv.CostCode.str()) != c.code) continue;
      API = inv;
      for (InvoiceRow& r : subcontracts::InvoiceRows(c.job, c.code)) rows.push_back(std::move(r));
    }
    for (const InvoiceRow& r : rows)
      for (SubStatLevel* l : {&line_, &job_, &sub_, &rpt_}) l->Add(r);
    // Comes after the last row has been added and before SUBTOTALS is printed, since that band
    // reads the balances straight from line_.
    line_.Balance();
    if (linePending_ && summary_) {
      run.print("SUBTOTALS");
      run.export_row("Original Contract:\t" + ExportAmount(line_.original));
      // The caption, amount and empty cell put "Billed:" in the fourth cell, so the gross that
      // follows lands in the fifth, under its heading.
      run.export_row("Change Orders:\t" + ExportAmount(line_.changes) + "\t\tBilled:" + ExportCells(line_.billed));
      run.export_row("Current Contract:\t" + ExportAmount(line_.current) + "\t\tPaid:" + ExportCells(line_.paid));
      run.export_row("Pending COs:\t" + ExportAmount(line_.pending));
      run.export_row("");
      run.print("SPACE");
      run.export_row("");
      linePending_ = false;
    }
  }

  static void ExportTotals(ReportRun& run, const std::string& caption, const SubStatLevel& l) {
    ExportLevelTotals(run, caption, l, true);
  }

  void ReportTotals(ReportRun& run) {
    rpt_.Balance();
    if (printedAnything_) {
      // The page the report totals begin shows no job or subcontractor.
      headerId_.clear();
      headerName_.clear();
      run.print("ENDOFREPORT");
      ExportTotals(run, "Report Totals", rpt_);
    }
    // Stands apart from the test above: if each job was left out as completed, no report totals
    // are printed but this line still can be.
    if (billedDifferential_ != 0 || paidDifferential_ != 0) {
      run.print("DIFFERENTIAL");
      run.export_row("\tTolerance:\t" + ExportAmount(tolerance_) + "\t\tBilled Balance Differential:\t\t" +
                     ExportAmount(billedDifferential_) + "\t\tPaid Balance Differential:\t\t" +
                     ExportAmount(paidDifferential_));
    }
  }
};

}  // namespace sub_stat_summary

void PrintAPSubStatSummary() {
  // A new object for each call starts the report sums, flags and queues empty; Format itself
  // resets only the differentials.
  sub_stat_summary::Summary s;
  s.Run();
}

}  // namespace klvap
