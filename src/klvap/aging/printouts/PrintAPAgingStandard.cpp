// The standard aging printouts, by job and single-job: one body on the aging printouts'
// shared frame with what differs between the two in a table (long invoice numbers, the
// vendor totals' labels, the counts, when the report totals print and their label, the
// job column's "Multiple", the hand payment's text, the retention-only text, the list
// rows' names), their layout, print loop, export rows and list rows.
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"

#include <map>
#include <set>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvap/aging/printouts/VendorInsurance.hpp"
#include "klvap/aging/selection/AgingAmounts.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {

using namespace klvap::aging::printout_names;

// What the two standard printouts do differently.
struct StandardRules {
  AgingPrintout printout;
  std::size_t longWithJob;   // a longer invoice number on a line with a job prints on a line of its own
  std::size_t longAlways;    // ... and a longer one whatever the job (0: none)
  bool totalsTextWithId;     // the vendor's totals text is "(id) name Totals:" (else "Totals for " and the name cut)
  const char* blockLabel;    // the vendor's analysis block label (nullptr: the totals text)
  bool counts;               // the invoice and job counts after each vendor and the report
  bool totalsAlways;         // report totals whenever the queue holds a row (else with more than one
                             // vendor or without aging by vendor)
  bool vendorCountLabel;     // "Totals for All Vendors (n):" (else "Grand Totals this Report:")
  bool multipleAlways;       // "Multiple" whatever the format's job selection
  bool handCheckAlways;      // a pending hand payment reads "Selected (HCheck: " whatever its number
  bool retainageRemaining;   // "Only retainage remaining" in place of "Retainage only"
  bool listNameOnly;         // the list row's vendor name without its id
  bool listJobAsPrinted;     // the list row's job as printed ("Multiple" included)
  const char* reportOpenPicture;  // the report block's open amounts without the paid row
};

const StandardRules kRules[] = {
    // printout                        long    id     block label       counts always count  multi  hand   ret    name   job
    {AgingPrintout::StandardMultiJob, 18, 0, false, nullptr, true, false, true, false, false, false, true, false,
     "@n-19.2"},
    {AgingPrintout::Standard, 15, 26, true, "Vendor Totals:", false, true, false, true, true, true, false, true,
     "@n-15.2"},
};

// The export's cells before a "Selected:" amount.
const char* const kSelectedCells = "\t\t\t\t\t\t\t\tSelected:\t";

klv::report::Control Number(const std::string& equate, Long x, Long width, const char* picture,
                            std::function<Amount()> value, Long y = 0) {
  return string_control(equate, x, y, width, 156, picture, [value](const std::string& p) {
           return klv::rt::format(Value(value()), p);
         }).right();
}

const char* const kLineBands[] = {"INVOICEHEADER", "INVOICEHEADERB", "INVOICEHEADER2", "INVOICEHEADER2B",
                                  "INVOICEHEADER2C"};

class Standard {
 public:
  explicit Standard(const StandardRules& rules) : rules_(rules) {}

  void Run() {
    AgingHooks h;
    h.own_export = true;
    // The bars shade the invoice lines always, the vendor's own lines only without aging by
    // vendor: with it the vendor's heading, selected and space lines print from twins the
    // bars leave alone.
    h.shaded_bands = {"VENDORHEADING", "VENDORTOTALSBARE", "VENDORSELECTED", "SPACE"};
    for (const char* b : kLineBands) h.shaded_bands.emplace_back(b);
    h.layout = [this](ReportRun& run) { Layout(run); };
    h.start = [](ReportRun& run) {
      if (GENERIC != 0)
        for (const char* c : {"?HeadJob", "?HeadRetainage"}) run.report.hide(c);
    };
    h.print = [this](ReportRun& run, Gathered& g) { Print(run, g); };
    RunAgingReport(rules_.printout, h);
  }

 private:
  const StandardRules& rules_;
  const PQRecord* q_ = nullptr;
  AgingLine line_;
  std::string job_;                   // the job column as printed
  std::string totalsText_, jobTotalsText_, jobTitle_, reportLabel_;
  klv::rt::Long nameWidth_ = 0;       // the vendor heading's name box as laid out
  Amount lineAmount_, lineRetention_, lineDiscount_, vendorGross_;
  Amount vtsfp_, tsfp_;
  AgingAnalysis apq_, jobTotals_, reportTotals_;
  Long today_ = 0;
  bool printed_ = false;
  bool byVendor_ = false, paidRow_ = false;
  std::map<klv::rt::ULong, int> invoiceJobs_;  // the number of jobs of an invoice's lines
  std::map<klv::rt::ULong, std::vector<CQRecord>> checks_;

  // ---- layout --------------------------------------------------------------------------

  void AddLine(klv::report::Band& b, const std::string& id, bool withNumber, Long dateX) {
    // The invoice number is never cut, and the page's numbers stand at the size the longest
    // needed (those on a line of their own too).
    if (withNumber)
      b.add(string_control("?PQINVOICENO" + id, 0, 0, 823, 156, "@s30", [this](const std::string&) { return q_->PQINVOICENO; }))
          .kept_whole()
          .one_size_in("invoice number");
    // The job, the due or paid date with its days and the type are short words a clerk reads
    // whole: in a wider report font they shrink to their boxes rather than be cut.
    b.add(string_control("?PQJOBID" + id, 885, 0, 560, 156, "@s10", [this](const std::string&) { return job_; })
              .kept_whole());
    b.add(string_control("?PQINVOICEDATE" + id, dateX, 0, 420, 156, "@d01b",
                         [this](const std::string& p) { return klv::rt::format(Value(q_->PQINVOICEDATE), p); }));
    b.add(string_control("?PQFPPOSTED" + id, 1906, 0, 250, 156, "@n_5", [this](const std::string& p) {
            return klv::rt::format(Value(static_cast<std::int64_t>(q_->PQFPPOSTED)), p);
          }).right());
    b.add(Number("?AMOUNTPAID" + id, 2219, 698, "@n-19.2", [this] { return line_.AMOUNTPAID; }));
    b.add(Number("?RETENTIONPAID" + id, 2937, 698, "@n-19.2b", [this] { return line_.RETENTIONPAID; }));
    b.add(Number("?DISCOUNTTAKEN" + id, 3406, 698, "@n-19.2b", [this] { return line_.DISCOUNTTAKEN; }));
    b.add(string_control("?DISCEXP" + id, 4167, 0, 100, 156, "@s1", [this](const std::string&) { return line_.DISCEXP; }));
    b.add(string_control("?EXPIRATIONSTRING" + id, 4281, 0, 500, 156, "@s8",
                         [this](const std::string&) { return line_.EXPIRATIONSTRING; }));
    b.add(string_control("?PAYMENTSTRING" + id, 4792, 0, 1073, 156, "@s30",
                         [this](const std::string&) { return line_.PAYMENTSTRING; })
              .kept_whole());
    b.add(string_control("?TYPEFLAG" + id, 5917, 0, 380, 156, "@s7", [this](const std::string&) { return line_.TYPEFLAG; })
              .kept_whole());
    // The payment information carries the pending amount: shrunk to its box, never cut.
    b.add(string_control("?STATFLAG" + id, 6302, 0, 1052, 156, "@s30", [this](const std::string&) { return line_.STATFLAG; })
              .kept_whole());
    b.add(string_control("?PQINVOICEID" + id, 7094, 0, 624, 156, "@n_10b", [this](const std::string& p) {
            return klv::rt::format(Value(static_cast<std::int64_t>(q_->PQINVOICEID)), p);
          }).right());
  }

  void AddReasons(klv::report::Band& b, const std::string& id) {
    b.add(string_control("?PQDISPUTEDREASON" + id, 3177, 0, 1600, 156, "@s30",
                         [this](const std::string&) { return q_->PQDISPUTEDREASON; }));
    b.add(string_control("?VOIDREASON" + id, 6302, 0, 1406, 156, "@s40", [this](const std::string&) { return line_.VOIDREASON; }));
  }

  void Layout(ReportRun& run) {
    run.title = "Payables Standard Aging Report";
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    auto& shading = run.report.control("?HEADERSHADING");
    shading.y = 700;
    shading.height = 300;
    h.add(string_control("?JOBTITLESTRING", 3958, 385, 3500, 180, "@s100", [this](const std::string&) { return jobTitle_; }));
    const struct {
      const char* equate;
      Long x, y;
      const char* text;
    } headings[] = {
        {"?HeadInvoice", 1427, 719, "Invoice"},     {"?HeadFiscal", 1875, 719, "Fiscal"},
        {"?HeadDiscount1", 4010, 719, "Discount"},  {"?HeadNumber", 0, 844, "Invoice Number"},
        {"?HeadJob", 885, 844, "Job"},              {"?HeadDate", 1490, 844, "Date"},
        {"?HeadPeriod", 1875, 844, "Period"},       {"?HeadAmount", 2583, 844, "Amount"},
        {"?HeadRetainage", 3198, 844, "Retainage"}, {"?HeadDiscount2", 3771, 844, "Amount"},
        {"?HeadExpires", 4292, 844, "Expires"},     {"?HeadDue", 4792, 844, "Due Date / Paid"},
        {"?HeadType", 5917, 844, "Type"},           {"?HeadPayment", 6302, 844, "Payment Information"},
        {"?HeadRef", 7531, 844, "Ref"},
    };
    for (const auto& t : headings) h.add(text_control(t.equate, t.x, t.y, 900, 130, t.text));
    h.add(line_control("?HeadRule", 0, 1000, 7750, 0));

    // The vendor's own lines, each twice: shaded by the bars and not.
    for (const std::string twin : {"", "A"}) {
      auto& vh = run.report.add_band("VENDORHEADING" + twin, 177);
      // The name whole, a little smaller, or cut on a word (a name's rule).
      vh.add(string_control("?PQVENDORNAME" + twin, 0, 0, 1646, 156, "@s60", [this](const std::string&) { return q_->PQVENDORNAME; }));
      // The whole phone (20), two blanks and the contact (30).
      vh.add(string_control("?PQPHONECONTACT" + twin, 1708, 0, 2854, 156, "@s52",
                            [this](const std::string&) { return q_->PQPHONECONTACT; }));
      auto& sel = run.report.add_band("VENDORSELECTED" + twin, 177);
      sel.add(text_control("?VSelPrompt" + twin, 6229, 0, 620, 156, "Selected:"));
      sel.add(Number("?VTSFP" + twin, 6573, RightFigureWidth(run.report, 6573), "@n-19.2", [this] { return vtsfp_; }));
      run.report.add_band("SPACE" + twin, 156);
    }
    AddInsuranceBands(run);

    auto& line = run.report.add_band("INVOICEHEADER", 156);
    AddLine(line, "", true, 1469);
    AddReasons(run.report.add_band("INVOICEHEADERB", 156), "B");
    AddInvoiceNumberAlone(run, "INVOICEHEADER2", q_);
    AddLine(run.report.add_band("INVOICEHEADER2B", 156), "2B", false, 1656);
    AddReasons(run.report.add_band("INVOICEHEADER2C", 156), "2C");

    auto& bare = run.report.add_band("VENDORTOTALSBARE", 208);
    bare.add(line_control("?BareRule", 2198, 0, 5200, 0));
    // The vendor's name in its totals line is whole, a little smaller, or cut on a word before
    // its " Totals:", never inside a word ("Mechanical Enginee").
    bare.add(string_control("?VENDORTOTALTEXT", 281, 31, 1937, 156, "@s70", [this](const std::string&) { return totalsText_; })
                 .keeping_end(" Totals:"));
    bare.add(Number("?VAMOUNT", 2219, 698, "@n-19.2", [this] { return lineAmount_; }, 31));
    bare.add(Number("?VRETENTION", 2937, 698, "@n-19.2", [this] { return lineRetention_; }, 31));
    bare.add(Number("?VDISCOUNT", 3406, 698, "@n-19.2", [this] { return lineDiscount_; }, 31));
    bare.add(text_control("?VGrossPrompt", 6229, 31, 620, 156, "Total Gross:"));
    bare.add(Number("?VGROSS", 6573, RightFigureWidth(run.report, 6573), "@n-19.2", [this] { return vendorGross_; }, 31));

    const AnalysisGrid grid{3156, 1646, 4450, 6229, 6573, 104, 104, {2188, 2813, 3813, 4740, 5760},
                            {1500, 2385, 3292, 4198, 5104}};
    const AnalysisLabel vendorLabel{0, 177, 1700, [this] { return rules_.blockLabel ? std::string(rules_.blockLabel) : totalsText_; }};
    const AnalysisLabel jobLabel{104, 208, 1700, [this] { return jobTotalsText_; }};
    const AnalysisLabel reportLabel{104, 208, 1700, [this] { return reportLabel_; }};
    for (bool paid : {true, false}) {
      const std::string s = paid ? "" : "NOPAID";
      AddAnalysisBand(run, "VENDORTOTALS" + s, "V" + s, grid, vendorLabel, &apq_, paid);
      AddAnalysisBand(run, "PAGEBREAK" + s, "J" + s, grid, jobLabel, &jobTotals_, paid);
      AddAnalysisBand(run, "REPORTTOTALS" + s, "R" + s, grid, reportLabel, &reportTotals_, paid,
                      paid ? "@n-19.2" : rules_.reportOpenPicture);
    }
    run.report.add_band("VENDORPAGEBREAK", 0);
    auto& tsfp = run.report.add_band("TSFPTOTAL", 177);
    tsfp.add(text_control("?TsfpPrompt", 6229, 0, 340, 156, "Selected:"));
    tsfp.add(Number("?TSFP", 6573, RightFigureWidth(run.report, 6573), "@n-19.2", [this] { return tsfp_; }));
    // The counts end where the right-hand column's amounts end (from 7094 their box, at least
    // 880 wide, ran past the area to the paper's edge).
    AddCountBands(run, {6229, 1000, 6573, "@n-8"});
  }

  // ---- export rows ---------------------------------------------------------------------

  void ExportHeading(ReportRun& run) {
    run.export_row(clip(COMPANYNAME.str()));
    run.export_row("Payables Standard Aging Report");
    run.export_row(clip(jobTitle_));
    run.export_row("");
    run.export_row("\t\tInvoice\tFiscal\t\t\tDiscount\t\t");
    run.export_row("Invoice Number\tJob ID\tDate\tPeriod\tAmount\tRetainage\tAmount\tExpires\tDue/Paid\tType\tPayment Information\tRef");
  }

  std::string LineCells() const {
    const PQRecord& r = *q_;
    return job_ + "\t" + Pic(Value(r.PQINVOICEDATE), "@d01b") + "\t" + std::to_string(r.PQFPPOSTED) + "\t" +
           ExportAmount(line_.AMOUNTPAID) + "\t" + ExportAmount(line_.RETENTIONPAID) + "\t" +
           ExportAmount(line_.DISCOUNTTAKEN) + "\t" + clip(line_.EXPIRATIONSTRING) + "\t" + clip(line_.PAYMENTSTRING) +
           "\t" + line_.TYPEFLAG + "\t" + clip(line_.STATFLAG) + "\t" + std::to_string(r.PQINVOICEID);
  }

  // ---- the print loop ------------------------------------------------------------------

  void PrintLine(ReportRun& run) {
    const PQRecord& r = *q_;
    const std::size_t length = clip(r.PQINVOICENO).size();
    const bool reasons = !clip(r.PQDISPUTEDREASON).empty() || !line_.VOIDREASON.empty();
    if ((length > rules_.longWithJob && !job_.empty()) || (rules_.longAlways != 0 && length > rules_.longAlways)) {
      run.print("INVOICEHEADER2");
      run.print("INVOICEHEADER2B");
      if (reasons) run.print("INVOICEHEADER2C");
      run.export_row(clip(r.PQINVOICENO));
      run.export_row("\t" + LineCells());
    } else {
      run.report.control("?PQINVOICENO").width = job_.empty() ? 1400 : 823;
      run.print("INVOICEHEADER");
      if (reasons) run.print("INVOICEHEADERB");
      run.export_row(clip(r.PQINVOICENO) + "\t" + LineCells());
    }
    if (!clip(r.PQDISPUTEDREASON).empty()) run.export_row("\t\t\t\t\t" + clip(r.PQDISPUTEDREASON));
    AgingModule& m = Aging();
    if (m.ListOnly != 0) {
      HistoryRow h;
      h.Take(r, static_cast<klv::rt::ULong>(m.HDQ.size() + 1));
      h.VENDORNAME = (rules_.listNameOnly ? r.PQVENDORNAMEONLY : r.PQVENDORNAME).substr(0, 50);
      if (rules_.listJobAsPrinted) h.JOB = job_;
      h.AMOUNT = line_.AMOUNTPAID;
      h.RETAINAGE = line_.RETENTIONPAID;
      h.DISCOUNT = line_.DISCOUNTTAKEN;
      h.DISCEXP = line_.DISCEXP;
      h.EXPIRATIONSTRING = line_.EXPIRATIONSTRING.substr(0, 8);
      h.DUEDISPLAY = line_.PAYMENTSTRING;
      h.TYPE = line_.TYPEFLAG.substr(0, 5);
      h.PAYMENTINFO = line_.STATFLAG;
      m.HDQ.push_back(h);
    }
    lineAmount_ += line_.AMOUNTPAID;
    lineRetention_ += line_.RETENTIONPAID;
    lineDiscount_ += line_.DISCOUNTTAKEN;
    m.TIQ.insert({r.PQINVOICEID, r.PQVENDORID});
    m.TVQ.insert(r.PQVENDORID);
    if (!r.PQJOBID.empty()) {
      m.TJQ.insert(r.PQJOBID);
      m.GJQ.insert(r.PQJOBID);
    }
  }

  std::string JobText(const PQRecord& r) const {
    const auto n = invoiceJobs_.find(r.PQINVOICEID);
    const bool several = n != invoiceJobs_.end() && n->second >= 2;
    const bool jobSelection = APL.SelectedJobs != 0 || APL.JobNonJob.str() == "J";
    return several && (rules_.multipleAlways || !jobSelection) ? "Multiple" : r.PQJOBID;
  }

  void EndVendor(ReportRun& run, const std::set<klv::rt::ULong>& blockInvoices) {
    AgingModule& m = Aging();
    ++m.VendorCount;
    jobTotals_.Add(apq_);
    reportTotals_.Add(apq_);
    const std::string suffix = byVendor_ ? "A" : "";
    if (byVendor_) {
      run.print(paidRow_ ? "VENDORTOTALS" : "VENDORTOTALSNOPAID");
      ExportAnalysisRows(run, rules_.blockLabel ? rules_.blockLabel : totalsText_, apq_, paidRow_);
    } else {
      vendorGross_ = lineAmount_ + lineRetention_;
      run.print("VENDORTOTALSBARE");
      run.export_row(totalsText_ + "\t\t\t\t" + ExportAmount(apq_.PROCNETDUE) + "\t" +
                     ExportAmount(apq_.PROCTOTALRETAINAGE) + "\t" + ExportAmount(apq_.PROCTOTALDISCOUNT) +
                     "\t\tTotal Gross:\t" + ExportAmount(vendorGross_));
      lineAmount_ = lineRetention_ = lineDiscount_ = Amount();
    }
    PrintSelectedLine(run, "VENDORSELECTED" + suffix, kSelectedCells, vtsfp_);
    if (rules_.counts) PrintAgingCounts(run, blockInvoices.size(), m.TJQ.size());
    m.TJQ.clear();
    run.print("SPACE" + suffix);
    run.export_row("");
    if (APL.Overpayments != 0) {
      run.print("VENDORPAGEBREAK");
      run.report.end_page();
    }
  }

  void PrintQueue(ReportRun& run, const std::vector<PQRecord>& queue, const std::string* job) {
    const AgingOptions options{APL.RetentionInAging != 0, APL.SelectedCostCodes != 0, paidRow_};
    const auto taken = [&](std::size_t k) { return !job || queue[k].PQJOBID == *job; };
    klv::rt::ULong previous = 0;
    bool first = true;
    std::set<klv::rt::ULong> blockInvoices;  // the vendor block's own invoices
    for (std::size_t i = 0; i < queue.size(); ++i) {
      if (!taken(i)) continue;
      q_ = &queue[i];
      const PQRecord& r = *q_;
      if (first || r.PQVENDORID != previous) {
        first = false;
        vtsfp_ = Amount();
        // With the aging by vendor the bars begin anew with each vendor.
        if (byVendor_) run.restart_bars();
        NameRoom(run, byVendor_ ? "A" : "");
        run.print(byVendor_ ? "VENDORHEADINGA" : "VENDORHEADING");
        run.export_row(clip(r.PQVENDORNAME) + "\t\t" + clip(r.PQPHONECONTACT));
        printed_ = true;
        if (APL.SelectedInvoices == 1) PrintVendorInsurance(run, r.PQVENDORID);
        apq_ = AgingAnalysis();
        blockInvoices.clear();
      }
      AgeRow(r, options, today_, apq_);
      totalsText_ = rules_.totalsTextWithId ? clip(r.PQVENDORNAME) + " Totals:"
                                            : VendorTotalsLabel(r.PQVENDORNAMEONLY, byVendor_);
      job_ = JobText(r);
      static const std::vector<CQRecord> none;
      const auto c = checks_.find(r.PQINVOICEID);
      for (AgingLine& l : AgingLines(r, c == checks_.end() ? none : c->second, options, today_)) {
        if (rules_.handCheckAlways && r.PQHANDCHECK == 1 && l.STATFLAG.rfind("Selected (DCard: ", 0) == 0)
          l.STATFLAG = "Selected (HCheck: " + l.STATFLAG.substr(17);
        if (rules_.retainageRemaining && l.PAYMENTSTRING == "Retainage only") l.PAYMENTSTRING = "Only retainage remaining";
        line_ = l;
        PrintLine(run);
        blockInvoices.insert(r.PQINVOICEID);
      }
      const Amount selected = SelectedTotal(r);
      vtsfp_ += selected;
      tsfp_ += selected;
      previous = r.PQVENDORID;
      const bool last = i + 1 == queue.size() || queue[i + 1].PQVENDORID != previous || !taken(i + 1);
      if (last) {
        EndVendor(run, blockInvoices);
        first = true;
      }
    }
  }

  // A vendor without a phone or contact: the name reaches over their place, and is cut only
  // where something prints beside it (it was cut at its own box with the line empty beside it).
  void NameRoom(ReportRun& run, const std::string& twin) {
    auto& name = run.report.control("?PQVENDORNAME" + twin);
    const auto& phone = run.report.control("?PQPHONECONTACT" + twin);
    if (nameWidth_ == 0) nameWidth_ = name.width;  // as laid out (and turned for landscape)
    name.width = clip(q_->PQPHONECONTACT).empty() ? phone.x + phone.width - name.x : nameWidth_;
  }

  void Print(ReportRun& run, Gathered& g) {
    AgingModule& m = Aging();
    nameWidth_ = 0;
    today_ = klv::rt::today();
    byVendor_ = APL.RetentionInApprovedAmount != 0;
    paidRow_ = APL.PayStatusPaid == 1;
    jobTotals_ = reportTotals_ = AgingAnalysis();
    tsfp_ = Amount();
    lineAmount_ = lineRetention_ = lineDiscount_ = Amount();
    invoiceJobs_.clear();
    for (const auto& [jobId, invoice] : g.DJQ) ++invoiceJobs_[invoice];
    checks_.clear();
    for (const CQRecord& c : g.CQ) checks_[c.INVOICEID].push_back(c);
    PrintJobPasses(run, g, {jobTitle_, jobTotalsText_, jobTotals_, paidRow_}, [&] { ExportHeading(run); },
                   [&](const std::string* job) {
                     printed_ = false;
                     PrintQueue(run, g.PQ, job);
                     return printed_;
                   });
    const bool totals = !g.PQ.empty() && (rules_.totalsAlways || m.VendorCount > 1 || !byVendor_);
    if (totals) {
      jobTitle_.clear();
      reportLabel_ = rules_.vendorCountLabel ? "Totals for All Vendors (" + ExportCount(m.VendorCount) + "):"
                                             : "Grand Totals this Report:";
      PrintReportTotals(run, reportTotals_, paidRow_, tsfp_, kSelectedCells, rules_.counts);
    }
    m.AgingBarCounter = static_cast<klv::rt::Byte>(run.bar_line());
    ExportReportParameters(run);
  }
};

}  // namespace

void PrintAPAgingStandardMultiJob() {
  Standard s(kRules[0]);
  s.Run();
}

void PrintAPAgingStandard() {
  Standard s(kRules[1]);
  s.Run();
}

}  // namespace klvap
