// The detailed aging printout: its layout (the invoice heading lines, distribution lines,
// payments, the aging analysis blocks), its print loop over the queue a vendor block at a
// time (statuses, ages, job and cost code texts, co-payee and clearing texts, what remains
// and what is selected, the vendor, job and report analysis with the counts) and its
// export rows, on the aging printouts' shared body.
#include "klvap/aging/printouts/PrintAPAgingDetail.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvap/aging/printouts/VendorInsurance.hpp"
#include "klvap/aging/selection/AgingAmounts.hpp"
#include "klvap/shared/LineReaders.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLREC.hpp"
#include "klvdata/files/GLRECTRN.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"

namespace klvap {

namespace aging {

namespace {

using namespace klvap::window_names;
using namespace klvap::aging::printout_names;

// The description of a job's cost code (its JCCOST row, whose entry mask holds the code with
// its type), blank when it has none.
std::string CostDescription(const std::string& job, const std::string& code) {
  // ReadBudget leaves the row it found in the JCC record, so the description is read from there
  // straight after a successful call. A failed read returns before JCC is touched, because JCC
  // could still hold another code's description.
  if (!line_reads::ReadBudget(clip(job), clip(code))) return "";
  return clip(JCC.Description.str());
}

}  // namespace

// The tests run in order of precedence: a void outranks the pay status flag, then "O" and "U" are
// judged by amounts, then "P" is taken at its word. A row that fits none of them gets two empty
// texts. The caller passes in `pending` the pending payments with the discount to be posted
// already added, and the comparisons below depend on that sum.
DetailStatus DetailStatusOf(const PQRecord& r, const Amount& pending) {
  DetailStatus s;
  const std::string flag = klv::rt::upper(r.PQPAYSTATUSFLAG);
  // Fills both texts together, since the check number goes on the status line and the paid date on
  // the line below it.
  const auto paid = [&] {
    s.STATFLAG = "Paid " + clip(r.PQCHECKNO);
    s.CHECKNUMBER = clip("on " + Pic(Value(r.PQPAIDDATE), "@d01"));
  };
  // PQVOIDED holds the other invoice's reference, and zero means no void. The early return keeps a
  // voided invoice from being described by its payments as well.
  if (r.PQVOIDED != 0) {
    const std::string n = Pic(Value(static_cast<std::int64_t>(r.PQVOIDED)), "@n_13");
    // The lower reference is the voided invoice, the higher one the entry that voids it. Invoice
    // 120 with PQVOIDED 100 reads as voiding 100; invoice 100 with PQVOIDED 120 reads as voided by
    // 120, and just that side shows the reason.
    if (r.PQVOIDED < r.PQINVOICEID) {
      s.STATFLAG = "Voids Ref #" + n;
    } else {
      s.STATFLAG = "Voided by Ref #" + n;
      s.CHECKNUMBER = clip(r.PQVOIDREASON);
    }
    return s;
  }
  if (flag == "O" || flag == "U") {
    const Dec a = r.PQAPPROVEDAMOUNT.dec(), ret = r.PQRETENTION.dec(), p = r.PQPAYMENTS.dec();
    const Dec d = r.PQDISCOUNTTAKEN.dec(), b = r.PQRETENTIONBILLINGSAPPLIED.dec();
    // Retention waiting to be posted counts as a selection for flag "O" but not for "U".
    // PrintBlock applies the same rule before it prints the retention selected line, so the two
    // conditions have to change together.
    if (r.PQPENDINGPAYMENTS != 0 || (r.PQRETENTIONTOBEPOSTED != 0 && flag == "O")) {
      const Dec t = pending.dec();
      // SELECTED means that the pending sum covers what is payable now, with or without the
      // discount taken or the billed retention. With 1000 approved, 100 retention and nothing
      // paid, 900 pending gives SELECTED and 500 gives PARTIAL PAY. When just the retention is
      // selected after 900 was paid, pending is 0 and 1000 - 100 - 900 is 0 too, so that also
      // reads SELECTED.
      s.STATFLAG = (t == a - ret - p || t == a - ret - p - d || t == a - ret - p - b) ? "SELECTED" : "PARTIAL PAY";
    } else if ((a - p == ret && !(ret - b).is_zero()) || r.PQPREPAID != 0) {
      // An open invoice still reads as paid when what is left equals its retention and part of
      // that is unbilled. With 1000 approved, 900 paid and 100 retention, it is paid while 0 is
      // billed, and OPEN once the full 100 is billed. A prepaid invoice takes this branch whatever
      // its amounts are.
      paid();
    } else {
      s.STATFLAG = "OPEN";
    }
    return s;
  }
  if (flag == "P") paid();
  return s;
}

// Follows the payment's ledger transaction to its reconciliation through three reads: GLTRANS,
// GLRECTRN, GLREC. A zero id, a missing transaction or one not flagged "C" hands the co-payee text
// back unchanged. The reads replace the contents of the GLT, GLRT and GLR records, so a caller
// must not count on those afterwards.
std::string WithClearing(std::string copayee, klv::rt::ULong glTransId) {
  if (glTransId == 0) return copayee;
  GLTRANS.clear();
  GLT.RecordID = static_cast<klv::rt::Long>(glTransId);
  if (GLTRANS.get(GLTRANS.KeyRecordID) != 0 || GLT.ClearedFlag.str() != "C") return copayee;
  std::string text;
  GLRECTRN.clear();
  GLRT.GLTransID = static_cast<klv::rt::Long>(glTransId);
  // A cleared transaction without a reconciliation line still says "Cleared", just without a date.
  // The case below differs: a line whose reconciliation cannot be read adds no text.
  if (GLRECTRN.get(GLRECTRN.KeyGLTransID) != 0) {
    text = "Cleared";
  } else {
    GLREC.clear();
    GLR.RecordID = GLRT.ReconcileID;
    if (GLREC.get(GLREC.KeyRecordID) != 0) return copayee;
    text = "Cleared: " + Pic(Value(GLR.ReconcileDate), "@d01b");
  }
  // With no co-payee the text starts with a line break of its own, as CoPayeeText's does. Payments
  // relies on this when it cuts the first two characters off for the export, so a non-empty result
  // has to keep that start.
  if (clip(copayee).empty()) return "\r\n" + text;
  return clip(copayee) + "    " + text;
}

// The line's account (or job and cost code with the cost code's description) and its
// description, whole: the text box grows downward for a long one.
std::string DetailLineText() {
  // Works on the shared APD record, which DistributionLines fills before the call. The repeated
  // clip removes the blank left behind when a job line has no cost code description, so that " - "
  // follows the account directly.
  const std::string type = clip(APD.DetailType.str());
  std::string text = clip(APD.AccountDisplay.str());
  if (type == "Job") text = clip(text) + " " + CostDescription(clip(APD.JobID.str()), clip(APD.CostCode.str()));
  if (!clip(APD.Description.str()).empty()) text = clip(text) + " - " + clip(APD.Description.str());
  return text;
}

}  // namespace aging

namespace {

using namespace klvap::window_names;
using namespace klvap::aging::printout_names;

// The format of the export cells; the printed controls carry pictures of their own.
std::string Money(const Amount& a) { return Pic(Value(a), "@n-18.2"); }

// Cells joined by TABs.
std::string Cells(std::initializer_list<std::string> cells) {
  // The flag, rather than a test for an empty row, decides about the TAB, because many rows begin
  // with empty cells: {"", "A"} must give a TAB and then A, or the columns would shift left.
  std::string row;
  bool first = true;
  for (const auto& c : cells) {
    if (!first) row += '\t';
    row += c;
    first = false;
  }
  return row;
}

// Selects the label's text and position in an analysis block, and the spacing: Vendor is laid out
// a little tighter than Job and Report.
enum class Block { Vendor, Job, Report };

// Holds the state between the print loop and the layout. The controls are built once with
// functions that read these members when a band prints, so the loop has to set a member before it
// prints the band that shows it. The export rows are built from the same members or the same queue
// row next to each print call.
class Detail {
 public:
  void Run() {
    AgingHooks h;
    h.own_export = true;
    // The hooks keep `this`, so the object has to stay alive and in place until RunAgingReport
    // returns.
    h.layout = [this](ReportRun& run) { Layout(run); };
    h.print_blocks = [this](ReportRun& run, AgingQueueReader& reader) { Print(run, reader); };
    RunAgingReport(AgingPrintout::Detail, h);
  }

 private:
  // Points at the queue row being printed, inside the current block's vector, and owns nothing.
  // The heading bands dereference it without a null test, so it must be set before one of them
  // prints and must not be used once its block is gone.
  const PQRecord* q_ = nullptr;
  // The longest invoice number (in characters) the column holds beside the status in every
  // report font at the column's smallest size; a longer one prints on a line of its own.
  static constexpr std::size_t LongestNumberBesideStatus = 14;
  // Set for each invoice by InvoiceHeading. When true, INVOICENUMBER has already shown the number
  // and INVOICEHEADER leaves its place blank, so it does not print twice.
  bool numberAlone_ = false;
  // The payment being printed, inside the block's CQ vector; Payments sets it before each
  // PAIDLINE.
  const CQRecord* c_ = nullptr;
  // Figures flow one way: AgeRow adds the rows to vendor_, VendorBreak adds that to job_ and
  // report_. The analysis bands hold pointers to these three objects, so they are reset by
  // assignment and must not be moved elsewhere.
  AgingAnalysis vendor_, job_, report_;
  // Four different lifetimes: the first two belong to the current invoice, vtsfp_ to the vendor
  // block and tsfp_ to the whole report.
  Amount totalPending_, openAmount_, vtsfp_, tsfp_;
  DetailStatus status_;
  // Texts rebuilds these for each invoice, except onHold_, which it sets for a held invoice and
  // InvoiceHeading clears after use.
  std::string dueDays_, discountDays_, discExp_, onHold_, newJobId_, newCostCode_;
  std::string detailString_, backString_, copayee_;
  Amount lineQuantity_, lineGross_, lineTax_, lineNet_;
  std::string jobTitle_, jobTotalsTitle_, vendorTotalText_, reportPrompt_;
  // Names already looked up by job, including blank ones for jobs not found, so that a missing job
  // is not read again for each invoice.
  std::map<std::string, std::string> jobNames_;
  // Taken once at the start of the run, so a report that runs past midnight still ages its rows
  // against one date.
  Long today_ = 0, invoices_ = 0;
  // printed_ tells EndJob whether a vendor block was printed since the last heading; a job without
  // one gets no totals.
  bool exporting_ = false, printed_ = false;

  // ---- layout --------------------------------------------------------------------------

  static klv::report::Control Number(const std::string& equate, Long x, Long y, Long width, std::function<Amount()> value,
                                     const char* picture = "@n-19.2") {
    // `value` is called when the band is formatted, not here, so the figure is the one the member
    // holds at that moment. Text and Date below work the same way.
    return string_control(equate, x, y, width, 156, picture, [value](const std::string& p) {
             return klv::rt::format(Value(value()), p);
           }).right();
  }
  static klv::report::Control Text(const std::string& equate, Long x, Long y, Long width, const char* picture,
                                   std::function<std::string()> value) {
    return string_control(equate, x, y, width, 156, picture, [value](const std::string&) { return value(); });
  }
  static klv::report::Control Date(const std::string& equate, Long x, Long y, const char* picture, std::function<Long()> value) {
    return string_control(equate, x, y, 450, 156, picture,
                          [value](const std::string& p) { return klv::rt::format(Value(value()), p); });
  }

  // The aging analysis block of a vendor, a job or the report, with or without the paid line.
  void Analysis(ReportRun& run, const std::string& name, Block kind, bool paid, AgingAnalysis* t) {
    // The band's name is appended to the equates because six analysis bands are built from this
    // code and their controls have to stay distinguishable.
    const std::string id = name;
    const bool wide = kind != Block::Vendor;
    // The lower rule follows the last row, and the band ends 30 below it: 832 high with the paid
    // row, and without it 697 for a job or the report and 686 for a vendor.
    const Long lower = paid ? 802 : (wide ? 667 : 656);
    auto& b = run.report.add_band(name, lower + 30);
    b.add(line_control("?Upper" + id, 1875, 135, 4450, 0));
    b.add(line_control("?Lower" + id, 1875, lower, 4450, 0));
    // The title stands in a gap of the upper rule.
    b.add(klv::report::box_control("?TitleGap" + id, 3335, 63, 1750, 140, klv::report::COLOR_WHITE, klv::report::COLOR_NONE));
    b.add(text_control("?Title" + id, 3385, 63, 1650, 156, "A G I N G    A N A L Y S I S"));
    const Long labelY = wide ? 271 : 240;
    const Long labelX = kind == Block::Vendor ? 62 : (kind == Block::Job ? 73 : 521);
    // A pointer rather than the text itself, because the labels are still empty at layout time and
    // are filled just before the band prints.
    std::string* label = kind == Block::Vendor ? &vendorTotalText_ : (kind == Block::Job ? &jobTotalsTitle_ : &reportPrompt_);
    // The report's label carries its vendor count: shrunk to its box, never cut.
    b.add(Text("?Label" + id, labelX, labelY, 1780 - labelX, "@s50", [label] { return *label; }).kept_whole());
    const struct {
      const char* text;
      Long x;
    } heads[] = {{"Current", 2375}, {"1 to 30 days", 3063}, {"to 60 days", 4042}, {"to 90 days", 4958}, {"over 90", 5979}};
    for (int i = 0; i < 5; ++i)
      b.add(text_control("?Head" + id + std::to_string(i), heads[i].x, labelY, 700, 156, heads[i].text));
    // The row captions end where the figures begin, with room to print at their size.
    b.add(text_control("?OpenPrompt" + id, 521, 417, 1100, 156, "Open Invoices:").right());
    // The left edges of the five figures. With a width of 880 the first ends at 2536, short of the
    // next at 2563, so a wider box would run into its neighbour.
    const Long cols[5] = {1656, 2563, 3469, 4375, wide ? 5271 : 5281};
    // Pointers to members let one loop build the five columns. Their order has to match the
    // captions in `heads` and the positions in `cols`.
    Amount AgingAnalysis::*open[5] = {&AgingAnalysis::PROCOPENCURRENT, &AgingAnalysis::PROCOPEN30, &AgingAnalysis::PROCOPEN60,
                                      &AgingAnalysis::PROCOPEN90, &AgingAnalysis::PROCOPEN91};
    Amount AgingAnalysis::*paidCols[5] = {&AgingAnalysis::PROCPAIDCURRENT, &AgingAnalysis::PROCPAID30,
                                          &AgingAnalysis::PROCPAID60, &AgingAnalysis::PROCPAID90, &AgingAnalysis::PROCPAID91};
    for (int i = 0; i < 5; ++i) {
      // The member pointer is copied into the function, because the array is local and gone by the
      // time the band prints; `t` points to a member of this object, which lives on.
      const auto f = open[i];
      b.add(Number("?Open" + id + std::to_string(i), cols[i], 417, 880, [t, f] { return t->*f; }));
    }
    if (paid) {
      b.add(text_control("?PaidPrompt" + id, 521, 583, 1100, 156, "Paid Invoices:").right());
      for (int i = 0; i < 5; ++i) {
        const auto f = paidCols[i];
        b.add(Number("?Paid" + id + std::to_string(i), cols[i], 583, 880, [t, f] { return t->*f; }));
      }
    }
    const struct {
      const char* text;
      Long y;
      Amount AgingAnalysis::*field;
    } right[] = {{"Total Gross:", 63, &AgingAnalysis::PROCGROSSDUE},
                 {"Discount:", 208, &AgingAnalysis::PROCTOTALDISCOUNT},
                 {"Retainage:", 354, &AgingAnalysis::PROCTOTALRETAINAGE},
                 {"Total Paid:", 500, &AgingAnalysis::PROCTOTALPAID},
                 {"Net Due:", paid ? 635 : 500, &AgingAnalysis::PROCNETDUE}};
    for (const auto& r : right) {
      // Without the paid row, Net Due moves up from 635 to 500, the place of Total Paid, so that
      // entry has to be left out or the two would print over each other.
      if (!paid && std::string(r.text) == "Total Paid:") continue;
      const auto f = r.field;
      // The label's box ends a blank before the amount's begins, so a long amount never
      // prints over it or against it.
      b.add(text_control("?" + std::string(r.text) + id, 6437, r.y, 520, 156, r.text));
      b.add(Number("?Amt" + std::string(r.text) + id, 6997, r.y, 711, [t, f] { return t->*f; }));
    }
  }

  // The standard layout comes first, since the header controls below are added to what it sets up.
  // Bands and controls fetched by name, such as "?PQVENDORNAME" or "PAGEBREAK", have to be added
  // before the line that fetches them.
  void Layout(ReportRun& run) {
    run.title = "Payables Detailed Aging Report";
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    h.width = 7750;
    h.add(string_control("?JOBTITLESTRING", 3958, 448, 3700, 180, "@s100", [this](const std::string&) { return jobTitle_; }));
    const struct {
      const char* text;
      Long x;
    } headings[] = {{"Invoice #", 0}, {"Status", 865}, {"Dates", 1917}, {"Adjustments", 2812}, {"Detail Information", 5333}};
    for (const auto& t : headings) h.add(text_control(std::string("?Head") + t.text, t.x, 823, 900, 156, t.text));
    h.add(line_control("?HeadRule", 0, 1000, 7750, 0));
    run.report.width = 7750;

    klv::report::Font bold;
    bold.face = "Arial Narrow";
    bold.size = 8;
    bold.weight = 700;
    AddVendorHeading(run, q_).add(line_control("?VendorLine", 0, 156, 3833, 0));
    run.report.control("?PQVENDORNAME").with_font(bold);
    AddInsuranceBands(run);

    // A number longer than its column holds beside the status prints on a line of its own.
    AddInvoiceNumberAlone(run, "INVOICENUMBER", q_);
    auto& h1 = run.report.add_band("INVOICEHEADER", 156);
    // Never cut, and the page's numbers at the size the longest needed.
    h1.add(Text("?PQINVOICENO", 0, 0, 663, "@s30", [this] { return numberAlone_ ? std::string() : q_->PQINVOICENO; }))
        .kept_whole()
        .one_size_in("invoice number");
    h1.add(Text("?TYPEFLAG", 673, 0, 1000, "@s20", [this] { return TypeFlag(*q_); }));
    h1.add(text_control("?PeriodPrompt", 1719, 0, 350, 156, "Period:"));
    h1.add(Text("?PQFPPOSTEDLABEL", 2083, 0, 400, "@s5", [this] { return q_->PQFPPOSTEDLABEL; }));
    h1.add(text_control("?AmountPrompt", 2542, 0, 400, 156, "Amount:"));
    h1.add(Number("?PQAPPROVEDAMOUNT", 2552, 0, 1100, [this] { return q_->PQAPPROVEDAMOUNT; }));
    h1.add(text_control("?POPrompt", 3708, 0, 600, 156, "PO Number:"));
    h1.add(Text("?PQPURCHASEORDERID", 4333, 0, 1000, "@s15", [this] { return q_->PQPURCHASEORDERID; }));
    h1.add(text_control("?DuePrompt", 5667, 0, 800, 156, "Invoice Due:"));
    h1.add(text_control("?DiscExpPrompt", 6813, 0, 900, 156, "Discount Expires:"));

    auto& h2 = run.report.add_band("INVOICEHEADER2", 156);
    h2.add(Text("?STATFLAG", 573, 0, 1100, "@s20", [this] { return status_.STATFLAG; }));
    h2.add(text_control("?DatedPrompt", 1750, 0, 300, 156, "Dated:"));
    h2.add(Date("?PQINVOICEDATE", 2031, 0, "@d01b", [this] { return q_->PQINVOICEDATE; }));
    h2.add(text_control("?DiscountPrompt", 2500, 0, 450, 156, "Discount:"));
    // Ends at 3552, a hundred short of the other adjustment amounts, which leaves room for the
    // expired mark at 3563.
    h2.add(Number("?PQDISCOUNT", 2552, 0, 1000, [this] { return q_->PQDISCOUNT; }));
    h2.add(Text("?DISCEXP", 3563, 0, 100, "@s1", [this] { return discExp_; }));
    h2.add(Date("?PQDUEDATE", 5667, 0, "@d01b", [this] { return q_->PQDUEDATE; }));
    // The days and the hold flag read whole ("-1 DA", "ON HOL" said something else).
    h2.add(Text("?DUEDAYS", 6104, 0, 650, "@S10", [this] { return dueDays_; })).kept_whole();
    h2.add(Date("?PQDISCOUNTEXPIRES", 6812, 0, "@d01B", [this] { return q_->PQDISCOUNTEXPIRES; }));
    h2.add(Text("?DISCOUNTDAYS", 7281, 0, 460, "@S10", [this] { return discountDays_; })).kept_whole();

    auto& h3 = run.report.add_band("INVOICEHEADER3", 156);
    h3.add(Text("?ONHOLD", 0, 0, 560, "@s10", [this] { return onHold_; })).kept_whole();
    h3.add(Text("?CHECKNUMBER", 573, 0, 1800, "@s30", [this] { return status_.CHECKNUMBER; }));
    h3.add(text_control("?RetainagePrompt", 2437, 0, 450, 156, "Retainage:"));
    h3.add(Number("?PQRETENTION", 2552, 0, 1100, [this] { return q_->PQRETENTION; }));
    h3.add(Text("?NEWJOBID", 3708, 0, 4040, "@s100", [this] { return newJobId_; }));

    auto& h4 = run.report.add_band("INVOICEHEADER4", 156);
    h4.add(text_control("?RefPrompt", 573, 0, 500, 156, "Reference #"));
    h4.add(string_control("?PQINVOICEID", 1094, 0, 700, 156, "@n_10b", [this](const std::string& p) {
      return klv::rt::format(Value(static_cast<std::int64_t>(q_->PQINVOICEID)), p);
    }));
    h4.add(text_control("?NotAppPrompt", 2521, 0, 450, 156, "Not App:"));
    h4.add(Number("?PQNOTAPPROVED", 2552, 0, 1100, [this] { return q_->PQNOTAPPROVED; }));
    h4.add(Text("?NEWCOSTCODE", 3708, 0, 4040, "@s100", [this] { return newCostCode_; }));

    auto& dr = run.report.add_band("DISPUTEDREASON", 156);
    dr.add(Text("?PQDISUPTEDREASON", 1938, 0, 2000, "@s30", [this] { return q_->PQDISUPTEDREASON; }));
    auto& line = run.report.add_band("LINE", 156);
    line.add(line_control("?Rule", 0, 104, 7750, 0));

    auto& dh = run.report.add_band("APDETAILHEADING", 177);
    const struct {
      const char* text;
      Long x;
    } dheads[] = {{"Invoice Detail", 2958}, {"Quantity", 5375}, {"Gross", 6104}, {"Tax", 6833}, {"Net", 7552}};
    for (const auto& t : dheads) dh.add(text_control(std::string("?DH") + t.text, t.x, 0, 600, 156, t.text));
    dh.add(line_control("?DHRule", 2958, 156, 4782, 0));
    auto& dl = run.report.add_band("APDETAIL", 156);
    dl.add(Text("?BACKSTRING", 1688, 0, 1250, "@s30", [this] { return backString_; })).with_font(bold);
    dl.add(klv::report::text_box("?DETAILSTRING", 2958, 0, 2302, klv::report::DEFAULT_SIZE,
                                 [this](const std::string&) { return detailString_; }));
    // The quantity's column begins a blank after the description's (narrowed for it, below).
    dl.add(Number("?APDQuantity", 4898, 0, 758, [this] { return lineQuantity_; }, "@n19.3b"));
    // The three amount boxes overlap on their left sides, which works because the figures are
    // right-aligned: they end at 6333, 7021 and 7708. The payment line below uses the same boxes,
    // so retention, discount and check amount stand under gross, tax and net.
    dl.add(Number("?APDAmount", 5333, 0, 1000, [this] { return lineGross_; }, "@n-19.2B"));
    dl.add(Number("?APDTaxAmount", 6021, 0, 1000, [this] { return lineTax_; }, "@n-19.2B"));
    dl.add(Number("?APDTotalAmount", 6708, 0, 1000, [this] { return lineNet_; }, "@n-19.2B"));

    auto& ph = run.report.add_band("PAIDHEADING", 177);
    ph.add(text_control("?PaidInfo", 3708, 0, 1200, 156, "Payment Information:"));
    ph.add(text_control("?PHRetention", 5927, 0, 500, 156, "Retention"));
    ph.add(text_control("?PHDiscount", 6646, 0, 500, 156, "Discount"));
    ph.add(text_control("?PHAmount", 7375, 0, 370, 156, "Amount"));
    ph.add(line_control("?PHRule", 3708, 156, 4032, 0));
    auto& pl = run.report.add_band("PAIDLINE", 156);
    pl.add(text_control("?CkPrompt", 3708, 0, 200, 156, "CK#"));
    pl.add(Text("?CQCHECKNO", 3917, 0, 560, "@s15", [this] { return c_->CHECKNO; }));
    pl.add(Date("?CQCHECKDATE", 4490, 0, "@d01", [this] { return c_->CHECKDATE; }));
    pl.add(Number("?CQRETENTION", 5333, 0, 1000, [this] { return c_->RETENTION; }, "@n-19.2B"));
    pl.add(Number("?CQDISCOUNT", 6021, 0, 1000, [this] { return c_->DISCOUNT; }, "@n-19.2B"));
    pl.add(Number("?CQCHECKAMOUNT", 6708, 0, 1000, [this] { return c_->CHECKAMOUNT; }, "@n-19.2B"));
    // Starts at the same height as the check number. It does not cover it because its text begins
    // with a line break, which pushes the words to the next line.
    pl.add(klv::report::text_box("?LOCCOPAYEE", 3708, 0, 3635, klv::report::DEFAULT_SIZE,
                                 [this](const std::string&) { return copayee_; }));

    auto& it = run.report.add_band("INVOICETOTAL", 208);
    it.add(line_control("?ITRule", 5698, 21, 2042, 0));
    it.add(text_control("?ITPrompt", 5771, 52, 1000, 156, "Total Amount Remaining:"));
    it.add(Number("?OPENAMOUNT", 6708, 52, 1000, [this] { return openAmount_; }));
    auto& sel = run.report.add_band("SELECTED", 156);
    sel.add(text_control("?SelPrompt", 5552, 0, 1400, 156, "Amount Selected for Payment:")).kept_whole();
    sel.add(Number("?TOTALPENDING", 6708, 0, 1000, [this] { return totalPending_; }));
    auto& rsel = run.report.add_band("RETSELECTED", 156);
    rsel.add(text_control("?RetSelPrompt", 5479, 0, 1500, 156, "Retention Selected for Payment:")).kept_whole();
    rsel.add(Number("?PQRETENTIONTOBEPOSTED", 6708, 0, 1000, [this] { return q_->PQRETENTIONTOBEPOSTED; }, "@n19.2"));

    // The bands with and without the paid row are both built for each level and read the same
    // totals. The print loop picks one by APL.PayStatusPaid, so a level prints one of its two
    // bands, not both.
    Analysis(run, "VENDORTOTALS", Block::Vendor, true, &vendor_);
    Analysis(run, "VENDORTOTALSNOPAID", Block::Vendor, false, &vendor_);
    auto& ic = run.report.add_band("INVOICECOUNT", 156);
    ic.add(text_control("?ICPrompt", 6437, 0, 900, 156, "Number of Invoices:")).kept_whole();
    ic.add(string_control("?NUMBEROFINVOICES", 6990, 0, 750, 156, "@n13", [](const std::string& p) {
             return klv::rt::format(Value(Aging().NUMBEROFINVOICES), p);
           }).right());
    auto& jc = run.report.add_band("JOBCOUNT", 156);
    jc.add(text_control("?JCPrompt", 6437, 0, 900, 156, "Number of Jobs:")).kept_whole();
    jc.add(string_control("?NUMBEROFJOBS", 6990, 0, 750, 156, "@n13", [](const std::string& p) {
             return klv::rt::format(Value(Aging().NUMBEROFJOBS), p);
           }).right());
    auto& vs = run.report.add_band("VENDORSELECTED", 156);
    vs.add(text_control("?VSPrompt", 5552, 0, 1400, 156, "Amount Selected for Payment:")).kept_whole();
    vs.add(Number("?VTSFP", 6708, 0, 1000, [this] { return vtsfp_; }));
    // An empty band of no height: printing it has no effect other than ending the page.
    run.report.add_band("VENDORPAGEBREAK", 0).break_after = true;
    Analysis(run, "PAGEBREAK", Block::Job, true, &job_);
    Analysis(run, "PAGEBREAKNOPAID", Block::Job, false, &job_);
    // The job totals end their page by themselves, so EndJob prints the band and needs no page end
    // of its own.
    run.report.band("PAGEBREAK").break_after = true;
    run.report.band("PAGEBREAKNOPAID").break_after = true;
    Analysis(run, "REPORTTOTALS", Block::Report, true, &report_);
    Analysis(run, "REPORTTOTALSNOPAID", Block::Report, false, &report_);
    auto& ts = run.report.add_band("TSFPTOTAL", 156);
    ts.add(text_control("?TSPrompt", 5667, 0, 1300, 156, "Total Selected for Payment:")).kept_whole();
    ts.add(Number("?TSFP", 6708, 0, 1000, [this] { return tsfp_; }, "@n19.2"));
  }

  // A type other than these three prints as blank.
  static std::string TypeFlag(const PQRecord& r) {
    if (r.PQTYPE == "R") return "Retention";
    if (r.PQTYPE == "S") return "Subcontractor";
    if (r.PQTYPE == "T") return "Trade";
    return "";
  }

  // ---- printing ------------------------------------------------------------------------

  void Row(ReportRun& run, const std::string& row) {
    if (exporting_) run.export_row(row);
  }

  void ExportHeading(ReportRun& run) {
    Row(run, clip(COMPANYNAME.str()).substr(0, 40));
    Row(run, "Payables Detailed Aging Report");
    Row(run, clip(jobTitle_));
    Row(run, "");
    Row(run, "Invoice #\tStatus\tDates\tAdjustments\t\t\tDetail Information");
  }

  void ExportAnalysis(ReportRun& run, const std::string& label, const AgingAnalysis& t, bool paid) {
    // Leaves before the cells are formatted when nothing is exported. The rows have ten cells
    // each, which keeps the right-hand captions in the ninth column and their amounts in the
    // tenth. Without `paid` the total paid drops out together with its row.
    if (!exporting_) return;
    Row(run, Cells({"", "", std::string(45, '-') + " AGING ANALYSIS " + std::string(45, '-'), "", "", "", "", "",
                    "Gross Due:", Money(t.PROCGROSSDUE)}));
    Row(run, Cells({"", label, "", "Current", "1 to 30 days", "to 60 days", "to 90 days", "over 90", "Discount:",
                    Money(t.PROCTOTALDISCOUNT)}));
    Row(run, Cells({"", "Open Invoices:", "", Money(t.PROCOPENCURRENT), Money(t.PROCOPEN30), Money(t.PROCOPEN60),
                    Money(t.PROCOPEN90), Money(t.PROCOPEN91), "Retainage:", Money(t.PROCTOTALRETAINAGE)}));
    if (paid)
      Row(run, Cells({"", "Paid Invoices:", "", Money(t.PROCPAIDCURRENT), Money(t.PROCPAID30), Money(t.PROCPAID60),
                      Money(t.PROCPAID90), Money(t.PROCPAID91), "Total Paid:", Money(t.PROCTOTALPAID)}));
    Row(run, Cells({"", "", std::string(120, '-'), "", "", "", "", "", "Net Due:", Money(t.PROCNETDUE)}));
  }

  std::string JobName(const std::string& job) {
    // A lookup that misses reads JCHEADER and so replaces the JCH record; a name found in the map
    // leaves it alone.
    auto it = jobNames_.find(job);
    if (it != jobNames_.end()) return it->second;
    JCHEADER.clear();
    JCH.JobID = job;
    std::string name;
    if (JCHEADER.get(JCHEADER.KeyJobID) == 0) name = clip(JCH.JobName.str());
    // The map stops growing at 10000 jobs. Later jobs are read from the file on each use, with the
    // same result but no further memory.
    if (jobNames_.size() < 10000) jobNames_[job] = name;
    return name;
  }

  // The invoice's texts: its status, ages, hold and job lines.
  void Texts(const PQRecord& r) {
    // Needs totalPending_ of this same invoice, so PrintBlock computes that before it calls Texts.
    status_ = DetailStatusOf(r, totalPending_);
    dueDays_.clear();
    discountDays_.clear();
    discExp_.clear();
    // The age runs from the earlier date to the later one, and a minus marks a date gone by. Due
    // five days ago, it is the age from the due date to today with "-" in front; due in three
    // days, the age from today without it. Due today counts as not yet past, and no due date
    // leaves the text empty.
    if (r.PQDUEDATE != 0)
      dueDays_ = r.PQDUEDATE < today_ ? "-" + klv::rt::lower(klv::rt::age(r.PQDUEDATE, today_))
                                      : klv::rt::lower(klv::rt::age(today_, r.PQDUEDATE));
    if (r.PQDISCOUNTEXPIRES != 0) {
      if (r.PQDISCOUNTEXPIRES < today_) {
        discountDays_ = "-" + klv::rt::age(r.PQDISCOUNTEXPIRES, today_);
        // The mark needs both an expired date and a discount to lose; a discount that expires
        // today is still open.
        if (r.PQDISCOUNT != 0) discExp_ = "X";
      } else {
        discountDays_ = klv::rt::age(today_, r.PQDISCOUNTEXPIRES);
      }
    }
    // Cut to the ten characters that the controls' pictures show, so the export cells carry the
    // same text as the page.
    dueDays_ = dueDays_.substr(0, 10);
    discountDays_ = discountDays_.substr(0, 10);
    newJobId_.clear();
    newCostCode_.clear();
    if (!r.PQJOBID.empty()) {
      const std::string name = JobName(r.PQJOBID);
      // A trade invoice's job is shown as a default, without a cost code; the other types get the
      // job and its cost code on two lines.
      if (r.PQTYPE == "T") {
        newJobId_ = "Default Job: " + clip(r.PQJOBID) + " - " + name;
      } else {
        newJobId_ = "Job ID: " + clip(r.PQJOBID) + " - " + name;
        newCostCode_ = "Cost Code: " + clip(r.PQCOSTCODE) + " - " + aging::CostDescription(r.PQJOBID, r.PQCOSTCODE);
      }
    }
    // Set but not cleared here, so InvoiceHeading has to follow for the same invoice; otherwise
    // the flag would show on the next one.
    if (r.PQHOLDPAYMENT != 0) onHold_ = "ON HOLD!!!";
  }

  void InvoiceHeading(ReportRun& run, const PQRecord& r) {
    // A number of 14 characters stays beside the status, one of 15 goes to its own line above. The
    // flag is set before INVOICEHEADER prints, because that band reads it.
    numberAlone_ = clip(r.PQINVOICENO).size() > LongestNumberBesideStatus;
    if (numberAlone_) PrintBarred(run, "INVOICENUMBER");
    for (const char* band : {"INVOICEHEADER", "INVOICEHEADER2", "INVOICEHEADER3", "INVOICEHEADER4"}) PrintBarred(run, band);
    if (!clip(r.PQDISUPTEDREASON).empty()) PrintBarred(run, "DISPUTEDREASON");
    PrintBarred(run, "LINE");
    if (exporting_) {
      Row(run, Cells({r.PQINVOICENO, TypeFlag(r), "Period: " + clip(r.PQFPPOSTEDLABEL), "Amount:",
                      Money(r.PQAPPROVEDAMOUNT), clip("PO Number: " + r.PQPURCHASEORDERID), "Invoice Due:", "",
                      "Discount Expires:"}));
      Row(run, Cells({"", status_.STATFLAG, "Dated: " + DateCell(r.PQINVOICEDATE), "Discount:", Money(r.PQDISCOUNT), "",
                      DateCell(r.PQDUEDATE), dueDays_, DateCell(r.PQDISCOUNTEXPIRES), discountDays_}));
      Row(run, Cells({onHold_, clip(status_.CHECKNUMBER), "", "Retainage:", Money(r.PQRETENTION), clip(newJobId_)}));
      Row(run, Cells({"", "Reference # " + std::to_string(r.PQINVOICEID), "", "Not App:", Money(r.PQNOTAPPROVED),
                      clip(newCostCode_)}));
      // Written even when there is no dispute, unlike the printed band, so an invoice takes the
      // same five heading rows in the export.
      Row(run, Cells({"", "", clip(r.PQDISUPTEDREASON)}));
    }
    // Cleared after the page and the export row have both read it.
    onHold_.clear();
  }

  void DetailRow(ReportRun& run) {
    // Takes its values from the members that the APDETAIL band has just shown, so it must be
    // called before the next line changes them.
    Row(run, Cells({"", "", backString_, "", "", clip(detailString_), Money(lineQuantity_), Money(lineGross_),
                    Money(lineTax_), Money(lineNet_)}));
  }

  void DistributionLines(ReportRun& run, const PQRecord& r) {
    auto& band = run.report.band("APDETAIL");
    // Changes the control inside the band itself, so a width stays in force until it is set again.
    // That is why it is set before each detail line, including the back charge.
    const auto width = [&band](Long w) {
      for (auto& c : band.controls)
        if (c.equate == "?DETAILSTRING") c.width = w;
    };
    bool first = true;
    for (const auto& d : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, static_cast<Long>(r.PQINVOICEID))) {
      // Copied into the shared record because DetailLineText and the lines below read APD rather
      // than the loop's row.
      APD = d;
      detailString_ = DetailLineText();
      lineQuantity_ = Amount(APD.Quantity.dec().round(2));
      lineGross_ = APD.Amount;
      lineTax_ = APD.TaxAmount;
      lineNet_ = APD.TotalAmount;
      // With a quantity the description ends at 2958 + 1900 = 4858, 40 before the quantity's box
      // at 4898. Without one, that space is free and the text may reach 5758.
      width(APD.Quantity != 0 ? 1900 : 2800);
      // The heading waits for the first line, so an invoice without distribution lines prints no
      // empty table.
      if (first) {
        PrintBarred(run, "APDETAILHEADING");
        Row(run, Cells({"", "", "", "", "Invoice Detail:", "", "Quantity", "Gross", "Tax", "Net"}));
        first = false;
      }
      PrintBarred(run, "APDETAIL");
      DetailRow(run);
    }
    if (r.PQBACKCHARGED != 0) {
      // The back charge's account: its job part, then its cost code part from column 11.
      const auto len = static_cast<std::size_t>(std::max<Long>(JOBIDLEN, 0));
      std::string account = r.PQBACKCHARGEACCOUNT;
      // Padded to the job part plus 14 characters, since substr throws when it starts beyond the
      // end of a string. With JOBIDLEN 6 the account is at least 20 long; characters 1 to 6 are
      // the job, widened to 10, and 7 to 20 the cost code.
      account.resize(std::max<std::size_t>(account.size(), len + 14), ' ');
      std::string job = account.substr(0, len);
      if (job.size() < 10) job.resize(10, ' ');
      detailString_ = job + account.substr(len, 14);
      lineQuantity_ = Amount();
      // A back charge is shown as a deduction in the gross column: 250 becomes -250, while
      // quantity, tax and net are zero.
      lineGross_ = Amount(Dec() - r.PQBACKCHARGED.dec());
      lineTax_ = lineNet_ = Amount();
      backString_ = "Backcharge";
      width(2800);
      PrintBarred(run, "APDETAIL");
      DetailRow(run);
      // The same band prints the ordinary lines, so the word must be gone before the next
      // invoice's first line.
      backString_.clear();
    }
  }

  std::string CoPayeeText(const CQRecord& c) {
    // Zero stands for no co-payee and gives an empty text. A co-payee whose vendor row is not
    // found still prints its number, with a blank name.
    if (c.COPAYEE == 0) return "";
    // The co-payee by its own name.
    APVENDOR.clear();
    APV.VendorID = c.COPAYEE;
    const std::string name = APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName.str()) : std::string();
    return "\r\nCo-Payee: (" + std::to_string(c.COPAYEE) + ") " + name;
  }

  void Payments(ReportRun& run, const PQRecord& r, const std::vector<CQRecord>& checks) {
    // A voided invoice lists no payments; its status line already names the other reference.
    if (r.PQVOIDED != 0) return;
    bool first = true;
    for (const auto& c : checks) {
      // The checks passed in belong to the whole vendor block, so those of other invoices are
      // skipped here.
      if (c.INVOICEID != r.PQINVOICEID) continue;
      if (first) {
        PrintBarred(run, "PAIDHEADING");
        Row(run, Cells({"", "", "", "", "", "Payment Information:", "", "Retention", "Discount", "Amount"}));
        first = false;
      }
      c_ = &c;
      // Both the co-payee and the clearing texts go into this one string, and it has to be ready
      // before PAIDLINE prints.
      copayee_ = WithClearing(CoPayeeText(c), c.GLTRANSID);
      PrintBarred(run, "PAIDLINE");
      Row(run, Cells({"", "", "", "", "", "CK# " + c.CHECKNO + " " + DateCell(c.CHECKDATE), "", Money(c.RETENTION),
                      Money(c.DISCOUNT), Money(c.CHECKAMOUNT)}));
      // Drops the leading line break, which is needed on the page but would split the export row.
      if (!clip(copayee_).empty()) Row(run, Cells({"", "", "", "", "", copayee_.substr(2)}));
    }
  }

  // One vendor block (its invoices under one job when separated by job).
  void PrintBlock(ReportRun& run, const AgingBlock& block) {
    AgingModule& m = Aging();
    // Some option fields of APL steer things here that their names do not suggest:
    // SelectedInvoices set to 1 adds the insurance lines, and a nonzero Overpayments starts a new
    // page after each vendor. Go by the use in this method, not by the name.
    const AgingOptions options{APL.RetentionInAging != 0, APL.SelectedCostCodes != 0, false};
    const bool withPaid = APL.PayStatusPaid == 1;
    // The block must hold at least one row, since front() on an empty vector is undefined.
    q_ = &block.PQ.front();
    vtsfp_ = Amount();
    run.print("VENDORHEADING");
    Row(run, Cells({q_->PQVENDORNAME, "", "Vendor # " + std::to_string(q_->PQVENDORID), "", q_->PQPHONE}));
    Row(run, std::string(80, '-'));
    m.AgingBarCounter = 0;
    if (APL.SelectedInvoices == 1) PrintVendorInsurance(run, q_->PQVENDORID);
    printed_ = true;
    vendor_ = AgingAnalysis();
    // A set, so an invoice with several rows in the block counts once.
    std::set<ULong> blockInvoices;
    for (std::size_t i = 0; i < block.PQ.size(); ++i) {
      const PQRecord& r = block.PQ[i];
      q_ = &r;
      AgeRow(r, options, today_, vendor_);
      // The discount belongs to what the selection settles, so it is part of the printed amount
      // and of the status test. The running totals further down add the payments alone: 500
      // pending with a 10 discount prints 510 and adds 500.
      totalPending_ = r.PQPENDINGPAYMENTS + r.PQDISCOUNTTOBEPOSTED;
      Texts(r);
      InvoiceHeading(run, r);
      DistributionLines(run, r);
      Payments(run, r, block.CQ);
      q_ = &r;
      // What is left of the approved amount after payments, discounts and billed retention: 1000 -
      // 400 - 20 - 100 = 480. Retention not yet billed is still in it.
      openAmount_ = r.PQAPPROVEDAMOUNT - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT - r.PQRETENTIONBILLINGSAPPLIED;
      PrintBarred(run, "INVOICETOTAL");
      Row(run, Cells({"", "", "", "", "", "", "", "Total Amount Remaining:", "", Money(openAmount_)}));
      Row(run, "");
      if (r.PQPENDINGPAYMENTS != 0) {
        PrintBarred(run, "SELECTED");
        Row(run, Cells({"", "", "", "", "", "", "", "Amount Selected for Payment:", "", Money(totalPending_)}));
        Row(run, "");
        tsfp_ += r.PQPENDINGPAYMENTS.dec();
        vtsfp_ += r.PQPENDINGPAYMENTS.dec();
      }
      if (r.PQRETENTIONTOBEPOSTED != 0 && klv::rt::upper(r.PQPAYSTATUSFLAG) != "U") {
        PrintBarred(run, "RETSELECTED");
        Row(run, Cells({"", "", "", "", "", "", "", "Retention Selected for Payment:", "", Money(r.PQRETENTIONTOBEPOSTED)}));
        Row(run, "");
        tsfp_ += r.PQRETENTIONTOBEPOSTED.dec();
        vtsfp_ += r.PQRETENTIONTOBEPOSTED.dec();
      }
      // The vendor's label and the counts.
      vendorTotalText_ = VendorTotalsLabel(r.PQVENDORNAMEONLY.substr(0, 50), true);
      // The sets are filled before the last-row test below, so the vendor's counts include the row
      // that ends the block.
      blockInvoices.insert(r.PQINVOICEID);
      m.TVQ.insert(r.PQVENDORID);
      // TJQ gathers the jobs of the current block and is emptied by VendorBreak; GJQ keeps them
      // for the grand totals. Rows without a job count in neither.
      if (!r.PQJOBID.empty()) {
        m.TJQ.insert(r.PQJOBID);
        m.GJQ.insert(r.PQJOBID);
      }
      // The totals print inside the last row's turn, ahead of the closing rule, so that the rule
      // falls below them.
      if (i + 1 == block.PQ.size()) VendorBreak(run, withPaid, static_cast<Long>(blockInvoices.size()));
      run.print("LINE");
      Row(run, std::string(200, '-'));
    }
    // Adds up the counts of the blocks, so an invoice whose rows fall into two blocks counts in
    // both.
    invoices_ += static_cast<Long>(blockInvoices.size());
  }

  void VendorBreak(ReportRun& run, bool withPaid, Long invoices) {
    AgingModule& m = Aging();
    // Runs once per block, after its last AgeRow. A second call would add the vendor's figures to
    // the job and the report again.
    job_.Add(vendor_);
    report_.Add(vendor_);
    run.print(withPaid ? "VENDORTOTALS" : "VENDORTOTALSNOPAID");
    ExportAnalysis(run, "Vendor Totals:", vendor_, withPaid);
    PrintCounts(run, invoices, m.TJQ);
    // Emptied after PrintCounts has read it, so the next vendor starts from no jobs.
    m.TJQ.clear();
    if (vtsfp_ != 0) {
      run.print("VENDORSELECTED");
      ExportSelected(run, "Amount Selected for Payment:", vtsfp_);
    }
    // Comes last, so the counts and the selected amount stay on the vendor's own page.
    if (APL.Overpayments != 0) run.print("VENDORPAGEBREAK");
  }

  // The counts under totals: the invoices, and the jobs when there are any.
  void PrintCounts(ReportRun& run, Long invoices, const std::set<std::string>& jobs) {
    AgingModule& m = Aging();
    // The count goes into the module first because the band's control reads it from there and not
    // from the argument. The job count below follows the same order.
    m.NUMBEROFINVOICES = invoices;
    run.print("INVOICECOUNT");
    Row(run, Cells({"", "", "", "", "", "", "", "", "Number of Invoices:", Pic(Value(m.NUMBEROFINVOICES), "@n18")}));
    // Without jobs the old NUMBEROFJOBS stays as it was, which does not show because its band is
    // skipped.
    if (jobs.empty()) return;
    m.NUMBEROFJOBS = static_cast<Long>(jobs.size());
    run.print("JOBCOUNT");
    Row(run, Cells({"", "", "", "", "", "", "", "", "Number of Jobs:", Pic(Value(m.NUMBEROFJOBS), "@n18")}));
  }

  // What was selected for payment, as the export's row under its totals.
  void ExportSelected(ReportRun& run, const char* prompt, const Amount& amount) {
    Row(run, Cells({"", "", "", "", "", "", "", prompt, "", Money(amount)}));
    Row(run, "");
  }

  // A job's end: its analysis when it printed (ending its page), three empty rows.
  void EndJob(ReportRun& run, const std::string& job) {
    if (printed_) {
      const bool withPaid = APL.PayStatusPaid == 1;
      // Set before the band prints, because its label reads this string through a pointer.
      jobTotalsTitle_ = AgingJobTotalsLabel(job);
      run.print(withPaid ? "PAGEBREAK" : "PAGEBREAKNOPAID");
      ExportAnalysis(run, jobTotalsTitle_, job_, withPaid);
      for (int k = 0; k < 3; ++k) Row(run, "");
    }
    // Reset even when nothing was printed, so the next job starts from zero.
    job_ = AgingAnalysis();
  }

  void Print(ReportRun& run, AgingQueueReader& reader) {
    AgingModule& m = Aging();
    today_ = klv::rt::today();
    // Starts the sums and caches from nothing before the first pass; within the run, job_ is then
    // reset by EndJob and vendor_ by PrintBlock, while report_ runs to the end.
    report_ = job_ = vendor_ = AgingAnalysis();
    tsfp_ = Amount();
    invoices_ = 0;
    onHold_.clear();
    jobNames_.clear();
    exporting_ = run.previewing();
    const auto heading = [&] {
      ExportHeading(run);
      // Reset at each heading, so that EndJob judges just the blocks printed since then.
      printed_ = false;
    };
    const bool any = PrintReaderPasses(
        reader, {jobTitle_, heading, [&](const std::string& job) { EndJob(run, job); }, [&](AgingBlock& block) { PrintBlock(run, block); }});
    // After a read error the sums cover part of the queue, so the run stops before they could
    // appear as report totals.
    if (!reader.error().empty()) return;
    // With a single vendor the grand totals would repeat that vendor's block, so they need at
    // least two different vendors.
    if (any && m.TVQ.size() > 1) {
      // The page header prints this title, and the grand totals belong to no single job.
      jobTitle_.clear();
      const bool withPaid = APL.PayStatusPaid == 1;
      reportPrompt_ = "Totals for All Vendors (" + Pic(Value(static_cast<Long>(m.TVQ.size())), "@n13") + "):";
      run.print(withPaid ? "REPORTTOTALS" : "REPORTTOTALSNOPAID");
      ExportAnalysis(run, "Grand Totals this Report:", report_, withPaid);
      PrintCounts(run, invoices_, m.GJQ);
      if (tsfp_ != 0) {
        PrintBarred(run, "TSFPTOTAL");
        ExportSelected(run, "Total Selected for Payment:", tsfp_);
      }
    }
    // Comes after the last totals, so the parameters close the exported rows.
    if (exporting_) ExportReportParameters(run, 9);
  }
};

}  // namespace

void PrintAPAgingDetail() {
  // A new object for each run, so no totals or texts carry over from an earlier one. It lives on
  // the stack until Run returns, which covers the functions that point back into it.
  Detail detail;
  detail.Run();
}

}  // namespace klvap
