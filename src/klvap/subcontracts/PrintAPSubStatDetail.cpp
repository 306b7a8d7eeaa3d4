// The detailed subcontractor status report: the cost lines a format admits entered once per
// key with their change orders, the uncompleted-contracts test by job or by subcontractor,
// and for each job (with its accrual calculation on request) every cost code with its
// subcontractor, insurance lines, change orders by status, invoices and payments, and the
// totals of the cost code, the job or subcontractor and the report; the bands, the
// materials layout and the export rows.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "klvap/subcontracts/SubStatDetail.hpp"
#include "klvap/subcontracts/SubStatDetailFigures.hpp"
#include "klvap/subcontracts/SubStatNames.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

// A namespace of its own rather than an anonymous one: the file is compiled in a batch with
// others whose file-local names might repeat these.
namespace sub_stat_detail {

using namespace sub_stat_names;
using subcontracts::Accrual;
using subcontracts::ChangeOrderRow;
using subcontracts::ChangeOrders;

const char* const kTitle = "Detailed Subcontractor Status Report";
const char* const kStatusCodes = "Change Order Status Codes:  P - Pending approval,  I - Internal,  A - Approved";


// The invoice columns (x, width).
constexpr Long kInvoiceNo = 0, kDate = 700, kQuantity = 1219, kGross = 1937, kWithheld = 2656, kRemaining = 3396,
               kBackcharges = 4135, kNet = 4875, kCheck = 5619, kCheckAmount = 6450, kReference = 7050;
// Fits the spacing of the figure columns: gross starts at 1937 and ends at 2637, just short of
// withheld at 2656. A wider value would make neighbouring right-aligned amounts overlap.
constexpr Long kColumnWidth = 700;
// The height of one text line in a band. Controls are 156 high, which leaves 21 between lines;
// band heights and y positions are given as multiples of this.
constexpr Long kRow = 177;
// How far the invoice number and date columns move right in the materials layout, into the room
// left by the hidden amount columns. The date goes from 700 to 3900 and, 600 wide, ends at 4500,
// before the net amount at 4875.
constexpr Long kMaterialsShift = 3200;

// One printed cost code: the scanned cost figures together with its change orders. Entries live in
// a std::map, whose nodes do not move, so cost_ and change_ can point into them while bands print.
struct CostEntry : subcontracts::SubStatCost {
  ChangeOrders changes;
  // The part of the contract change that no approved or internal change order explains;
  // NewCostEntry computes it and it can be negative.
  Dec other;
};

// A date as export text. The blank-when-zero picture plus the trim turn day 0 into an empty cell,
// so a missing date leaves its column in place but empty.
std::string ExportDate(Long day) { return klv::rt::trim(klv::rt::format(Value(day), "@d01b")); }

// Runs one report per object. Layout builds the bands once with pointers and lambdas that reach
// into this object's fields; Format later fills those fields and prints bands by name. So a field
// has to be set before the band that shows it is printed, and the object must stay at one address
// until RunReport returns.
class Detail {
 public:
  void Run() {
    // Without a hand-over from the caller there are no parameters to report on, so nothing is
    // defined or run.
    if (!subcontracts::TakeHandOver()) return;
    previewkit::ReportDefinition d = subcontracts::SubStatDefinition("PrintAPSubStatDetail");
    d.pdf = previewkit::PdfStyle::Universal;
    // A PDF-only run writes to the file its caller named.
    if (UNIVERSALREPORT != 0) d.pdf_name.clear();
    // Layout has to come before Format, because Format hides, moves and prints controls and bands
    // by the names Layout gave them. Both lambdas hold this object, which outlives the RunReport
    // call below.
    d.layout = [this](ReportRun& run) { Layout(run); };
    d.record = [this](ReportRun& run) { Format(run); };
    RunReport(d);
  }

 private:
  // Totals of the cost code, the job, the subcontractor and the report. OneCostCode, OneJob and
  // SubPass reset the first three by assigning a fresh value, which keeps the addresses the bands
  // point to; rpt_ runs through the whole report.
  SubStatLevel line_, job_, sub_, rpt_;
  Dec subQuantity_, subPaidQuantity_;
  // The two differentials sum the signed balances of the contracts that the uncompleted test left
  // out, so opposite signs cancel: 10 and -4 give 6.
  Dec tolerance_, billedDifferential_, paidDifferential_;
  bool bySub_ = false, materials_ = false, accrualShown_ = false;
  // The printed flags are raised by OneCostCode, so a job or subcontractor without cost codes gets
  // no totals band and no page break. addressPending_ makes the subcontractor's address block
  // print once, ahead of its first cost code.
  bool printedAnything_ = false, printedForSub_ = false, printedForJob_ = false, addressPending_ = false;
  // These tell "no title written yet" apart from a title written for an empty job or vendor 0,
  // which the remembered values alone could not.
  bool haveHeaderJob_ = false, haveHeaderVendor_ = false;
  std::string headerJob_;
  ULong headerVendor_ = 0;
  // What the bands show.
  const CostEntry* cost_ = nullptr;
  // Set to a row of the current cost entry just before the CHANGEORDERS band is printed; the
  // band's lambdas dereference it without a null check.
  const ChangeOrderRow* change_ = nullptr;
  // Points into the local vector of rows in OneCostCode, so it is valid only while that method
  // prints its invoices.
  const InvoiceRow* row_ = nullptr;
  // Layout binds the accrual band to the members of this one object. AccrualOfJob therefore
  // assigns a new result into it rather than keeping a separate one per job.
  Accrual accrual_;
  std::string pageHeader_, subNameNumber_, vendorLines_[3], ins_[4], jobCcDescription_, subtotalString_;
  // Runs parallel to ins_: slot i holds the date for caption i, and 0 means the slot shows no
  // date.
  Long insExp_[4] = {};
  // Must be declared before sbq_ and jbq_, which bind to its maps during construction. Those
  // references also mean that a copied Detail would still look into the source object's maps.
  subcontracts::SubStatQueues queues_;
  std::map<ULong, SubEntry>& sbq_ = queues_.subs;
  std::map<JobKey, JobEntry>& jbq_ = queues_.jobs;
  // Sorted by vendor, job and cost code. By job the vendor part is 0, so one job's codes are
  // adjacent; by subcontractor it is the vendor id. A lookup with an empty cost code therefore
  // lands on the first entry of a job.
  std::map<CostKey, CostEntry> ccq_;
  // Control names collected while Layout adds the controls, and applied by MaterialsLayout. A new
  // invoice or totals column has to be entered in the right list, or it stays in place when the
  // materials layout rearranges the others.
  std::vector<std::string> materialsHidden_, materialsMoved_, totalsCaptions_;

  static std::string Amount(const Dec& d, const std::string& picture) { return klv::rt::format(Value(d), picture); }

  // Takes the address of the figure, not its value: the bands are built before any figure exists,
  // and the lambda formats whatever the field holds when the control is drawn. The pointer must
  // therefore refer to something that lives as long as the report.
  klv::report::Control AmountAt(const std::string& equate, Long x, Long y, Long width, const Dec* value,
                                const char* picture = "@n-19.2") {
    return string_control(equate, x, y, width, 156, picture, [value](const std::string& p) { return Amount(*value, p); })
        .right();
  }
  klv::report::Control TextAt(const std::string& equate, Long x, Long y, Long width, const std::string* value) {
    return string_control(equate, x, y, width, 156, "@s60", [value](const std::string&) { return *value; });
  }
  klv::report::Control DateAt(const std::string& equate, Long x, Long y, Long width, const Long* value) {
    return string_control(equate, x, y, width, 156, "@d01b",
                          [value](const std::string& p) { return klv::rt::format(Value(*value), p); });
  }

  // A "Billed:" or "Paid:" line under the invoice columns: quantity (cost codes only), the
  // gross, retention and back charge figures, the net amount and the balance.
  void AddFigures(klv::report::Band& b, const std::string& band, const char* caption, Long y, const SubStatRow* row,
                  const Dec* quantity) {
    // The caption, colon included, becomes part of the control names, as in
    // "?SUBTOTALSBilled:Gross". That keeps the billed and paid lines of one band apart, and the
    // band name keeps the bands apart.
    const std::string name = "?" + band + caption;
    // A quantity marks the cost code subtotals, where the caption sits at the left under the
    // invoice number. A null quantity means a totals band, whose left side is taken by the
    // contract amounts ending at 1750, so the caption starts at 1769.
    if (quantity != nullptr) {
      b.add(text_control(name + "Caption", kInvoiceNo + 300, y, 500, 156, caption));
      materialsMoved_.push_back(name + "Caption");
    } else {
      // Beside the contract block of the totals bands.
      b.add(text_control(name + "Caption", kQuantity + 550, y, 300, 156, caption));
      // Kept in a list of its own because these captions start further right than the others and
      // move a shorter way: 1769 + 2400 = 4169, which with a width of 300 ends before the net
      // amount at 4875.
      totalsCaptions_.push_back(name + "Caption");
    }
    if (quantity != nullptr) {
      b.add(AmountAt(name + "Quantity", kQuantity, y, kColumnWidth, quantity));
      materialsHidden_.push_back(name + "Quantity");
    }
    // The three arrays are parallel and their order matters: the first four columns are the ones
    // the materials layout hides, while net and balance stay. The balance uses the position that
    // holds the check number on invoice lines.
    const Long xs[6] = {kGross, kWithheld, kRemaining, kBackcharges, kNet, kCheck};
    const Dec* values[6] = {&row->gross, &row->withheld, &row->remaining, &row->backcharges, &row->net, &row->balance};
    const char* names[6] = {"Gross", "Withheld", "Remaining", "Backcharges", "Net", "Balance"};
    for (int i = 0; i < 6; ++i) {
      b.add(AmountAt(name + names[i], xs[i], y, kColumnWidth, values[i]));
      if (i < 4) materialsHidden_.push_back(name + names[i]);
    }
  }

  void AddContractLine(klv::report::Band& b, const std::string& equate, const char* caption, Long y, const Dec* value) {
    b.add(text_control(equate + "Prompt", 0, y, 900, 156, caption));
    b.add(AmountAt(equate, 850, y, 900, value));
  }

  // Row 0 holds the caption and the balance heading, rows 1 to 4 the contract amounts, and rows 1
  // and 2 also the billed and paid figures to their right. The name is part of the control names,
  // and MaterialsLayout looks up "?SUBCONTOTALSCaption", so renaming that band breaks the lookup.
  void AddTotalsBand(ReportRun& run, const std::string& name, const std::string& caption, const char* currentCaption,
                     const SubStatLevel* lv) {
    auto& b = run.report.add_band(name, 5 * kRow + 40);
    klv::report::Font bold;
    bold.weight = 700;
    b.add(text_control("?" + name + "Caption", 0, 0, 2500, 156, caption)).with_font(bold);
    b.add(text_control("?" + name + "BalanceHead", kCheck, 0, kColumnWidth, 156, "Balance")).right();
    AddContractLine(b, "?" + name + "Original", "Original Contract:", kRow, &lv->original);
    AddContractLine(b, "?" + name + "Changes", "Change Orders:", 2 * kRow, &lv->changes);
    AddContractLine(b, "?" + name + "Current", currentCaption, 3 * kRow, &lv->current);
    AddContractLine(b, "?" + name + "Pending", "Pending COs:", 4 * kRow, &lv->pending);
    AddFigures(b, name, "Billed:", kRow, &lv->billed, nullptr);
    AddFigures(b, name, "Paid:", 2 * kRow, &lv->paid, nullptr);
  }

  // A status subtotal whose amount spans 4100 to 4900, the same as the change order amounts above
  // it, so the figures line up over the rule. The band names are the ones OneCostCode prints,
  // three of them through its pass table.
  void StatusBand(ReportRun& run, const std::string& name, const char* caption, const Dec* value) {
    auto& b = run.report.add_band(name, kRow + 20);
    b.add(text_control("?" + name + "Prompt", 2800, 0, 1200, 156, caption)).right();
    b.add(AmountAt("?" + name + "Amount", 4100, 0, 800, value));
    b.add(line_control("?" + name + "Rule", 4100, 170, 800, 0));
  }

  void Layout(ReportRun& run) {
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    h.add(string_control("?LOC:PAGEHEADERTEXT", 0, 560, 7500, 170, "@s100", [this](const std::string&) { return pageHeader_; }));
    auto& f = run.report.footer();
    // The status line takes the left of the page number's line; the number moves right.
    f.add(text_control("?STATUSCODES", 0, 700, 5000, 156, kStatusCodes));
    run.report.control("?PAGEPROMPT").x = 6400;
    run.report.control("?REPORTPAGENO").x = 6750;
    run.report.control("?REPORTPAGENO").width = 600;

    auto& ac = run.report.add_band("ACCRUALJOBHEADER", 12 * kRow);
    ac.add(line_control("?AccrualTop", 0, 0, 7500, 0));
    klv::report::Font bold;
    bold.weight = 700;
    ac.add(text_control("?AccrualTitle", 0, 20, 3000, 170, "Subcontractor Accrual Calculation")).with_font(bold);
    struct Item {
      const char* caption;
      const Dec* value;
      Long row;
    };
    // The last number is the text row within the band. Row 4 is left for the profit rate, which
    // needs a percent picture, and row 5 stays empty. The null caption marks the line whose
    // wording comes from the calculation itself and is read from LESSBILLEDMARGIN when drawn.
    const Item items[] = {{"Revised Contract Price:", &accrual_.contract, 1},
                          {"(Subtract) Latest Cost Estimate:", &accrual_.GRANDPROJECTED, 2},
                          {"Projected Profit:", &accrual_.CONTRACTMINUSCOST, 3},
                          {"Billed to Date:", &accrual_.GRANDBILLEDTODATE, 6},
                          {"(Subtract) Cost to Date:", &accrual_.GRANDCOSTTODATE, 7},
                          {nullptr, &accrual_.BILLEDMARGIN, 8},
                          {"Balance To Accrue:", &accrual_.BALANCETOACCRUE, 9}};
    int n = 0;
    for (const Item& it : items) {
      // Numbered by position in the table, not by text row, so inserting an item renames the
      // controls after it.
      const std::string e = "?Accrual" + std::to_string(++n);
      if (it.caption != nullptr) ac.add(text_control(e + "Prompt", 300, it.row * kRow + 40, 3000, 156, it.caption));
      else ac.add(TextAt(e + "Prompt", 300, it.row * kRow + 40, 3000, &accrual_.LESSBILLEDMARGIN));
      ac.add(AmountAt(e, 3300, it.row * kRow + 40, 1000, it.value));
    }
    // The rules sit just above rows 3 and 9, the two results: 3 * 177 + 30 = 561, with the
    // projected profit's text starting at 571.
    ac.add(line_control("?AccrualRule1", 3300, 3 * kRow + 30, 1000, 0));
    ac.add(line_control("?AccrualRule2", 3300, 9 * kRow + 30, 1000, 0));
    ac.add(text_control("?AccrualRatePrompt", 300, 4 * kRow + 40, 3000, 156, "Profit Rate:"));
    ac.add(string_control("?PROFITRATE", 3300, 4 * kRow + 40, 1000, 156, "@N-8.2~%~", [this](const std::string& p) {
             return Amount(accrual_.PROFITRATE.dec(), p);
           }).right());
    ac.add(line_control("?AccrualBottom", 0, 11 * kRow, 7500, 0));

    // Heads a subcontractor in the by-subcontractor report. It has three rows, so the fourth
    // insurance slot does not appear here. Phone, tax id and expiry date are read from the APV
    // buffer when drawn, so that buffer must still hold the vendor at that moment.
    auto& ad = run.report.add_band("SUBADDRESSINFO", 3 * kRow + 40);
    const char* captions[3] = {"Phone:", "Fed ID:", "W/C Expires:"};
    for (int i = 0; i < 3; ++i) {
      const Long y = i * kRow;
      const std::string e = "?Address" + std::to_string(i + 1);
      ad.add(TextAt(e, 0, y, 2800, &vendorLines_[i]));
      ad.add(text_control(e + "Prompt", 2900, y, 600, 156, captions[i]));
      if (i == 0) ad.add(string_control(e + "Value", 3500, y, 1200, 156, "@s20", [](const std::string&) { return clip(APV.Phone.str()); }));
      if (i == 1) ad.add(string_control(e + "Value", 3500, y, 1200, 156, "@s20", [](const std::string&) { return clip(APV.FederalID.str()); }));
      if (i == 2) ad.add(string_control(e + "Value", 3500, y, 1200, 156, "@d01B", [](const std::string& p) { return klv::rt::format(Value(static_cast<Long>(APV.WCompExpire)), p); }));
      ad.add(TextAt(e + "Ins", 4800, y, 2000, &ins_[i]));
      ad.add(DateAt(e + "InsDate", 6800, y, 700, &insExp_[i]));
    }

    // The cost code heading of the by-job report, where the subcontractor can change from one cost
    // code to the next and so is shown in full each time. Its lambdas dereference cost_, which
    // OneCostCode sets before printing.
    auto& cc = run.report.add_band("JCC:COSTCODE", 8 * kRow);
    cc.keep_with_next = true;
    cc.add(line_control("?CostCodeTop", 0, 0, 7500, 0));
    cc.add(string_control("?CCQ:COSTCODE", 0, 20, 800, 156, "@s14", [this](const std::string&) { return cost_->code; })).with_font(bold);
    cc.add(string_control("?CCQ:DESCRIPTION", 850, 20, 1900, 156, "@s30", [this](const std::string&) { return cost_->description; }));
    cc.add(TextAt("?SUBNAMENUMBER", 2800, 20, 2400, &subNameNumber_)).with_font(bold);
    for (int i = 0; i < 3; ++i) cc.add(TextAt("?VENDORLINE" + std::to_string(i + 1), 2800, (i + 1) * kRow + 20, 2400, &vendorLines_[i]));
    cc.add(text_control("?PhonePrompt", 5250, 20, 600, 156, "Phone:"));
    cc.add(string_control("?APV:Phone", 5850, 20, 1600, 156, "@s20", [](const std::string&) { return clip(APV.Phone.str()); }));
    cc.add(text_control("?FedPrompt", 5250, kRow + 20, 600, 156, "Fed ID:"));
    cc.add(string_control("?APV:FederalID", 5850, kRow + 20, 1600, 156, "@s20", [](const std::string&) { return clip(APV.FederalID.str()); }));
    cc.add(text_control("?WCPrompt", 5250, 2 * kRow + 20, 600, 156, "W/C Expires:"));
    cc.add(string_control("?APV:WCompExpire", 5850, 2 * kRow + 20, 1600, 156, "@d01B", [](const std::string& p) {
      return klv::rt::format(Value(static_cast<Long>(APV.WCompExpire)), p);
    }));
    // The four insurance lines take rows 3 to 6, directly under the W/C date in row 2. They start
    // at 5250, clear of the change order headings, which end at 4900 on the same rows.
    for (int i = 0; i < 4; ++i) {
      cc.add(TextAt("?LOC:INS_" + std::to_string(i + 1), 5250, (i + 3) * kRow + 20, 1600, &ins_[i]));
      cc.add(DateAt("?LOC:INSEXP_" + std::to_string(i + 1), 6850, (i + 3) * kRow + 20, 650, &insExp_[i]));
    }
    cc.add(text_control("?ChangeOrdersHead", 0, 4 * kRow + 20, 2000, 156, "Contract Change Orders")).with_font(bold);
    AddChangeOrderHeads(cc, "", 5 * kRow + 20);
    cc.add(text_control("?OriginalPrompt", 2800, 7 * kRow, 1200, 156, "Original Contract:")).right();
    cc.add(AmountAt("?CCQ:ORIGINALBUDGET", 4100, 7 * kRow, 800, &cost_holder_.original));
    // Format hides this line at the start, and AccrualOfJob shows it from the first accrual
    // calculation on.
    cc.add(line_control("?CUSTOMACCRUALLINE", 0, 8 * kRow - 20, 1500, 0));

    // The by-subcontractor counterpart of the heading above: the subcontractor is already
    // identified by the address block, so this names only the job and the cost code.
    auto& alt = run.report.add_band("JCC:COSTCODEALT", 4 * kRow);
    alt.keep_with_next = true;
    alt.add(line_control("?AltTop", 0, 0, 7500, 0));
    alt.add(string_control("?JOBCCDESCRIPTION", 0, 20, 7500, 156, "@s200", [this](const std::string&) { return jobCcDescription_; })).with_font(bold);
    alt.add(text_control("?AltChangeOrdersHead", 0, kRow + 20, 2000, 156, "Contract Change Orders")).with_font(bold);
    AddChangeOrderHeads(alt, "Alt", 2 * kRow + 20);
    alt.add(text_control("?AltOriginalPrompt", 2800, 3 * kRow + 20, 1200, 156, "Original Contract:")).right();
    alt.add(AmountAt("?AltORIGINALBUDGET", 4100, 3 * kRow + 20, 800, &cost_holder_.original));

    // The x positions repeat those in AddChangeOrderHeads; change both together or the columns
    // drift from their headings.
    auto& co = run.report.add_band("CHANGEORDERS", kRow);
    co.add(string_control("?COQ:CHANGEORDERID", 0, 0, 600, 156, "@s10", [this](const std::string&) { return change_->CHANGEORDERID; }));
    co.add(string_control("?COQ:STATUS", 650, 0, 300, 156, "@s1", [this](const std::string&) { return change_->STATUS; }));
    co.add(string_control("?COQ:DESCRIPTION", 1050, 0, 2400, 156, "@s60", [this](const std::string&) { return change_->DESCRIPTION; }));
    co.add(string_control("?COQ:ACCEPTDATE", 3400, 0, 650, 156, "@d01b", [this](const std::string& p) { return klv::rt::format(Value(change_->ACCEPTDATE), p); }));
    co.add(string_control("?COQ:BUDGETREVISIONAMT", 4100, 0, 800, 156, "@n-19.2", [this](const std::string& p) { return Amount(change_->BUDGETREVISIONAMT, p); }).right());
    StatusBand(run, "INTERNAL", "Total Internal:", &cost_holder_.internal);
    StatusBand(run, "APPROVED", "Total Approved:", &cost_holder_.approved);
    StatusBand(run, "PENDING", "Total Pending:", &cost_holder_.pending);
    StatusBand(run, "OTHER", "Other Contract Changes:", &cost_holder_.other);
    StatusBand(run, "CURRENTBUDGETLINE", "Current Contract:", &cost_holder_.current);

    auto& ih = run.report.add_band("INVOICEHEADER", 2 * kRow + 20);
    ih.keep_with_next = true;
    ih.add(text_control("?HeadRetention", kWithheld, 0, 2 * kColumnWidth + 40, 156, "Retention")).center();
    ih.add(line_control("?HeadRetentionRule", kWithheld + 100, 165, 2 * kColumnWidth - 160, 0));
    materialsHidden_.push_back("?HeadRetention");
    materialsHidden_.push_back("?HeadRetentionRule");
    struct Head {
      const char* equate;
      const char* text;
      Long x;
      bool right, hidden, moved;
    };
    // The flags say whether a heading is right-aligned, whether the materials layout hides it, and
    // whether it moves right there. They must agree with what the INVOICE band does for the same
    // column, or a heading ends up over nothing.
    const Head heads[] = {{"?HeadInvoice", "Invoice #", kInvoiceNo, false, false, true},
                          {"?HeadDate", "Date", kDate, false, false, true},
                          {"?HeadQuantity", "Quantity", kQuantity, true, false, false},
                          {"?HeadGross", "Gross", kGross, true, true, false},
                          {"?HeadWithheld", "Withheld", kWithheld, true, true, false},
                          {"?HeadRemaining", "Remaining", kRemaining, true, true, false},
                          {"?HeadBackcharges", "Backcharges", kBackcharges, true, true, false},
                          {"?HeadNet", "Net Amount", kNet, true, false, false},
                          {"?HeadCheck", "Check # / Date", kCheck + 50, false, false, false},
                          {"?HeadCheckAmount", "Check Amount", kCheckAmount - 50, true, false, false},
                          {"?HeadReference", "Reference", kReference, true, false, false}};
    for (const Head& hd : heads) {
      // The std::string makes this a comparison of text; comparing two plain character pointers
      // would compare addresses. The check heading gets 800 instead of 450 because its caption is
      // the longest.
      auto& c = ih.add(text_control(hd.equate, hd.x, kRow, hd.equate == std::string("?HeadCheck") ? 800 : 450, 156, hd.text));
      if (hd.right) c.right();
      if (hd.hidden) materialsHidden_.push_back(hd.equate);
      if (hd.moved) materialsMoved_.push_back(hd.equate);
    }
    ih.add(line_control("?HeadRule", 0, 2 * kRow + 5, 7500, 0));

    auto& iv = run.report.add_band("INVOICE", kRow);
    iv.add(string_control("?INVOICENO", kInvoiceNo, 0, 650, 156, "@s10", [this](const std::string&) { return row_->INVOICENO; }));
    iv.add(string_control("?INVOICEDATE", kDate, 0, 600, 156, "@d01b", [this](const std::string& p) { return klv::rt::format(Value(row_->INVOICEDATE), p); }));
    materialsMoved_.push_back("?INVOICENO");
    materialsMoved_.push_back("?INVOICEDATE");
    iv.add(AmountAt("?QUANTITY", kQuantity, 0, kColumnWidth, &zero_));
    // The four columns that the materials layout hides, listed once so that the same names serve
    // the controls and the hidden list.
    const std::pair<const char*, Long> figures[] = {{"?GROSS", kGross}, {"?RETENTIONWITHHELD", kWithheld}, {"?RETENTIONREMAINING", kRemaining}, {"?BACKCHARGED", kBackcharges}};
    // Row figures go through a lambda over row_ rather than AmountAt, because row_ moves to
    // another row for each line while AmountAt would hold on to one fixed address.
    iv.add(string_control(figures[0].first, figures[0].second, 0, kColumnWidth, 156, "@n-19.2", [this](const std::string& p) { return Amount(row_->GROSS, p); }).right());
    iv.add(string_control(figures[1].first, figures[1].second, 0, kColumnWidth, 156, "@n-19.2", [this](const std::string& p) { return Amount(row_->RETENTIONWITHHELD, p); }).right());
    iv.add(string_control(figures[2].first, figures[2].second, 0, kColumnWidth, 156, "@n-19.2", [this](const std::string& p) { return Amount(row_->RETENTIONREMAINING, p); }).right());
    iv.add(string_control(figures[3].first, figures[3].second, 0, kColumnWidth, 156, "@n-19.2", [this](const std::string& p) { return Amount(row_->BACKCHARGED, p); }).right());
    for (const auto& fg : figures) materialsHidden_.push_back(fg.first);
    iv.add(string_control("?NETAMOUNT", kNet, 0, kColumnWidth, 156, "@n-19.2", [this](const std::string& p) { return Amount(row_->NETAMOUNT, p); }).right());
    iv.add(string_control("?CHECKNO", kCheck + 50, 0, 800, 156, "@s15", [this](const std::string&) { return FirstChars(row_->CHECKNO, 15); }));
    iv.add(string_control("?REPORTPAYMENTAMOUNT", kCheckAmount, 0, 600, 156, "@n-19.2b", [this](const std::string& p) { return Amount(row_->REPORTPAYMENTAMOUNT, p); }).right());
    iv.add(string_control("?REFERENCENO", kReference, 0, 450, 156, "@n_8", [this](const std::string& p) { return klv::rt::format(Value(row_->REFERENCENO), p); }).right());

    // A further payment on an invoice shows only its check columns. The "Pay" in the names keeps
    // them distinct from the same columns in the INVOICE band.
    auto& pm = run.report.add_band("PAYMENTS", kRow);
    pm.add(string_control("?PayCHECKNO", kCheck + 50, 0, 800, 156, "@s15", [this](const std::string&) { return FirstChars(row_->CHECKNO, 15); }));
    pm.add(string_control("?PayREPORTPAYMENTAMOUNT", kCheckAmount, 0, 600, 156, "@n-19.2b", [this](const std::string& p) { return Amount(row_->REPORTPAYMENTAMOUNT, p); }).right());

    auto& st = run.report.add_band("SUBTOTALS", 4 * kRow);
    st.add(TextAt("?SUBTOTALSTRING", 0, 0, 1500, &subtotalString_)).with_font(bold);
    st.add(line_control("?SubtotalsRule", 0, kRow - 10, 7500, 0));
    st.add(text_control("?SubtotalsBalanceHead", kCheck, 0, kColumnWidth, 156, "Balance")).right();
    AddFigures(st, "SUBTOTALS", "Billed:", kRow, &line_.billed, &subQuantity_);
    AddFigures(st, "SUBTOTALS", "Paid:", 2 * kRow, &line_.paid, &subPaidQuantity_);

    AddTotalsBand(run, "JOBTOTALS", "Job Totals", "Current Contract:", &job_);
    AddTotalsBand(run, "SUBCONTOTALS", "Totals for this Subcontractor", "Current Contract:", &sub_);
    AddTotalsBand(run, "ENDOFREPORT", "Report Totals", "Current Budget:", &rpt_);
    run.report.add_band("SPACE", kRow);
    // Has no height of its own and serves only to end the page after a job or a subcontractor.
    run.report.add_band("PAGEBREAK", 0).break_after = true;
    run.report.add_band("LINE", 40).add(line_control("?LineRule", 0, 20, 7500, 0));
    auto& df = run.report.add_band("DIFFERENTIAL", kRow);
    df.add(text_control("?TolerancePrompt", 0, 0, 500, 156, "Tolerance:"));
    df.add(AmountAt("?TOLERANCE", 500, 0, 700, &tolerance_));
    df.add(text_control("?BilledDiffPrompt", 1400, 0, 1400, 156, "Billed Balance Differential:"));
    df.add(AmountAt("?TOLERANCEDIFFERENTIAL", 2800, 0, 900, &billedDifferential_));
    df.add(text_control("?PaidDiffPrompt", 4000, 0, 1400, 156, "Paid Balance Differential:"));
    df.add(AmountAt("?TOLERANCEPAIDDIFFERENTIAL", 5400, 0, 900, &paidDifferential_));
  }

  // What a cost code band shows of the cost code entry being printed.
  struct Holder {
    // OneCostCode fills this by position, and since the fields share one type, a changed order
    // would compile and print amounts under the wrong captions. The copy gives the bands a fixed
    // address while the entry being printed changes.
    Dec original, current, approved, internal, pending, other;
  } cost_holder_;
  Dec zero_;

  // The prefix keeps the names of the two cost code headings apart: "?COHeadID" in one band,
  // "?AltCOHeadID" in the other.
  static void AddChangeOrderHeads(klv::report::Band& b, const std::string& prefix, Long y) {
    b.add(text_control("?" + prefix + "COHeadID", 0, y, 600, 156, "ID"));
    b.add(text_control("?" + prefix + "COHeadStatus", 650, y, 300, 156, "Status"));
    b.add(text_control("?" + prefix + "COHeadDescription", 1050, y, 2000, 156, "Description"));
    b.add(text_control("?" + prefix + "COHeadDate", 3400, y, 650, 156, "Date"));
    b.add(text_control("?" + prefix + "COHeadAmount", 4100, y, 800, 156, "Amount")).right();
    b.add(line_control("?" + prefix + "COHeadRule", 0, y + 165, 4900, 0));
  }

  // Changes the standard layout in place by relative shifts, so it may run only once per layout: a
  // second run would put the invoice number at 6400 instead of 3200. It must follow the setting of
  // the usual title in Format, which would otherwise overwrite the one set here.
  void MaterialsLayout(ReportRun& run) {
    run.title = "Detailed Material Code Status Report";
    run.report.title = run.title;
    run.report.control("?SUBCONTOTALSCaption").text = "Totals for this Vendor";
    for (const auto& e : materialsHidden_) run.report.hide(e);
    for (const auto& e : materialsMoved_) run.report.control(e).x += kMaterialsShift;
    // The totals' captions start further right: they stop short of the net amount.
    for (const auto& e : totalsCaptions_) run.report.control(e).x += kMaterialsShift - 800;
    for (const char* e : {"?HeadRule", "?SubtotalsRule"}) {
      auto& rule = run.report.control(e);
      // Moves the left end and shortens the rule by the same amount, from 0 to 3200 and from 7500
      // to 4300 wide, so the right end stays at 7500.
      rule.x += kMaterialsShift;
      rule.width -= kMaterialsShift;
    }
  }

  void Format(ReportRun& run) {
    RXQUEUE.free();
    subcontracts::TakeParameterLines(run);
    run.title = kTitle;
    run.report.title = run.title;
    // The options travel in fields of the APL record whose names do not match their use here:
    // DuplicateAmount selects the materials layout, NameTo the order, FPTo the tolerance, NonJob
    // equal to 1 the uncompleted test, and Overpayments the accrual calculation.
    materials_ = APL.DuplicateAmount != 0;
    // Anything but "J" or "S", a blank included, counts as by job. The value is written back to
    // the record, so code that reads it afterwards sees the order actually used.
    if (clip(APL.NameTo.str()) != "J" && clip(APL.NameTo.str()) != "S") APL.NameTo = "J";
    bySub_ = clip(APL.NameTo.str()) == "S";
    tolerance_ = APL.FPTo.dec();
    billedDifferential_ = paidDifferential_ = Dec();
    if (materials_) MaterialsLayout(run);
    run.report.hide("?CUSTOMACCRUALLINE");
    const Long manager = subcontracts::SubStatModule().SubStatManagerID;
    // Fills the queues the passes walk. When it answers false, no band is printed from here, but
    // the status codes and the parameter lines are still exported below.
    if (subcontracts::ScanCostLines(manager, bySub_, queues_, ccq_, NewCostEntry)) {
      // Must come before the passes, which skip the entries whose uncompleted flag it clears.
      if (APL.NonJob == 1) Uncompleted();
      run.set_progress_title("Generating Report");
      if (bySub_) SubPass(run);
      else JobPass(run);
      ReportTotals(run);
    }
    run.export_row("");
    run.export_row(kStatusCodes);
    subcontracts::ExportParameterLines(run);
  }

  // The cost line in the JCCOST buffer as the queue holds it, with its change orders and
  // the changes that are none of them.
  static CostEntry NewCostEntry() {
    // The first initializer fills the SubStatCost base, the two empty ones the members of
    // CostEntry itself.
    CostEntry c{subcontracts::CostOfBuffer(), {}, {}};
    c.changes = subcontracts::ChangeOrdersOf(c.job, c.code);
    // Pending change orders are left out because they are not yet part of the current contract.
    // With an original of 10,000, a current of 12,500, 2,000 approved and 300 internal, 200
    // remains as other changes.
    c.other = c.current - c.original - c.changes.approved - c.changes.internal;
    return c;
  }

  // The rows of the job's invoices on a cost code entry, as the printing pass makes them.
  static std::vector<InvoiceRow> Rows(const CostEntry& c, bool postedOnly) {
    std::vector<InvoiceRow> rows;
    for (const auto& inv : klv::db::rows(APINV, APINV.KeyJobID, c.job)) {
      const std::string type = inv.Type.str();
      // Types "S" and "R" are matched by the cost code on the invoice itself. The remaining types
      // go on to InvoiceRows, which is given the cost code.
      if ((type == "S" || type == "R") && clip(inv.CostCode.str()) != c.code) continue;
      if (postedOnly && inv.Posted == 0) continue;
      // InvoiceRows is passed only the job, the cost code and two switches, so the invoice has to
      // be in the API buffer before the call.
      API = inv;
      for (InvoiceRow& r : subcontracts::InvoiceRows(c.job, c.code, postedOnly, !postedOnly)) rows.push_back(std::move(r));
    }
    // The newest invoice first; an invoice's payment rows stay after it.
    std::stable_sort(rows.begin(), rows.end(), [](const InvoiceRow& a, const InvoiceRow& b) { return a.REFERENCENO > b.REFERENCENO; });
    return rows;
  }

  // Uncompleted contracts only: a job (by job) or a subcontractor (by vendor) whose billed
  // and paid balances both lie within the tolerance is left out, its balances collected.
  void Uncompleted() {
    // By job, the balances are the current contract less the net amounts, once over the posted
    // rows and once over those with pay status "P". With a contract of 10,000, 9,990 billed and
    // 9,000 paid, they are 10 and 1,000.
    if (!bySub_) {
      for (auto& [key, j] : jbq_) {
        Dec current, net, paidNet;
        for (auto it = ccq_.lower_bound(CostKey{0, j.job, ""}); it != ccq_.end() && std::get<1>(it->first) == j.job; ++it) {
          current += it->second.current;
          for (const InvoiceRow& r : Rows(it->second, true)) {
            net += r.NETAMOUNT;
            if (r.PAYSTATUSFLAG == "P") paidNet += r.NETAMOUNT;
          }
        }
        Collect(current - net, current - paidNet, j.uncompleted);
      }
      return;
    }
    for (auto& [id, s] : sbq_) {
      // By subcontractor the back charges are summed too and come off the balance: a contract of
      // 5,000 with 4,800 net and 200 back charged has a billed balance of 0.
      Dec current, net, paidNet, back, paidBack;
      // The entries of one vendor are adjacent, so the walk starts at the lowest possible key for
      // the id and stops at the first entry with another one.
      for (auto it = ccq_.lower_bound(CostKey{id, "", ""}); it != ccq_.end() && std::get<0>(it->first) == id; ++it) {
        current += it->second.current;
        for (const InvoiceRow& r : Rows(it->second, true)) {
          net += r.NETAMOUNT;
          back += r.BACKCHARGED;
          if (r.PAYSTATUSFLAG == "P") {
            paidNet += r.NETAMOUNT;
            paidBack += r.BACKCHARGED;
          }
        }
      }
      Collect(current - net - back, current - paidNet - paidBack, s.uncompleted);
    }
  }

  // With a tolerance of 25, balances of 10 and -5 take the contract out of the report and add 10
  // and -5 to the differentials. Balances of 10 and 400 keep it in, and nothing is collected.
  void Collect(const Dec& billed, const Dec& paid, bool& uncompleted) {
    if (!subcontracts::WithinTolerance(billed, paid, tolerance_)) return;
    uncompleted = false;
    billedDifferential_ += billed;
    paidDifferential_ += paid;
  }

  void JobPass(ReportRun& run) {
    for (JobEntry* j : subcontracts::JobsInPrintOrder(queues_))
      if (j->uncompleted) OneJob(run, *j);
  }

  // Clears the per-subcontractor state before the first job, so the totals, the address block and
  // the export title start anew for each one. Balance has to run after the last job and before the
  // totals band is printed, since that band reads the balances.
  void SubPass(ReportRun& run) {
    for (SubEntry* s : subcontracts::SubsInPrintOrder(queues_)) {
      if (!s->uncompleted) continue;
      sub_ = SubStatLevel();
      addressPending_ = true;
      haveHeaderVendor_ = false;
      printedForSub_ = false;
      for (auto j = jbq_.lower_bound(JobKey{s->sub, ""}); j != jbq_.end() && j->first.first == s->sub; ++j) OneJob(run, j->second);
      sub_.Balance();
      if (printedForSub_) {
        run.print("LINE");
        run.export_row(std::string(200, '-'));
        run.print("SUBCONTOTALS");
        ExportTotals(run, "Totals for this Subcontractor", sub_);
        PageBreak(run);
      }
    }
  }

  // The export has no pages, so three empty rows stand for the break there.
  void PageBreak(ReportRun& run) {
    run.print("PAGEBREAK");
    for (int i = 0; i < 3; ++i) run.export_row("");
  }

  // Loads the job into JCH, which the headings read, then prints the accrual calculation ahead of
  // the cost codes. By subcontractor, a job shared by two of them comes through here twice, and so
  // does its calculation.
  void OneJob(ReportRun& run, const JobEntry& j) {
    FetchJob(j.job);
    if (APL.Overpayments != 0) AccrualOfJob(run, j.job);
    job_ = SubStatLevel();
    if (!bySub_) pageHeader_ = "Job " + clip(JCH.JobID.str()) + " - " + clip(JCH.JobName.str());
    printedForJob_ = false;
    for (auto it = ccq_.lower_bound(CostKey{j.sub, j.job, ""});
         it != ccq_.end() && std::get<0>(it->first) == j.sub && std::get<1>(it->first) == j.job; ++it)
      OneCostCode(run, it->second);
    job_.Balance();
    if (!bySub_ && printedForJob_) {
      run.print("JOBTOTALS");
      ExportTotals(run, "Job Totals", job_);
      PageBreak(run);
    }
  }

  void AccrualOfJob(ReportRun& run, const std::string& job) {
    // Set here as well as in OneJob because the accrual band prints first; otherwise its page
    // could still carry the previous job's heading.
    if (!bySub_) pageHeader_ = "Job " + clip(JCH.JobID.str()) + " - " + clip(JCH.JobName.str());
    if (!accrualShown_) {
      run.report.unhide("?CUSTOMACCRUALLINE");
      accrualShown_ = true;
    }
    const Long limit = subcontracts::CustomAccrualFor(job, APL.DuplicateNumber);
    accrual_ = subcontracts::AccrualOf(job, limit, APL.DuplicateNumber);
    // Reads the job again so that JCH holds it for the bands that follow, whatever the calculation
    // did to the buffer.
    FetchJob(job);
    run.print("ACCRUALJOBHEADER");
    const auto line = [&run](const std::string& caption, const std::string& amount) {
      run.export_row("\t\t\t\t\t" + caption + "\t\t" + amount);
    };
    run.export_row("\t\t\t\t\t\tSubcontractor Accrual Calculation");
    line("Revised Contract Price:", ExportAmount(accrual_.contract));
    line("(Subtract) Latest Cost Estimate:", ExportAmount(accrual_.GRANDPROJECTED));
    line("Projected Profit:", ExportAmount(accrual_.CONTRACTMINUSCOST));
    run.export_row("");
    line("Profit Rate:", klv::rt::trim(Amount(accrual_.PROFITRATE.dec(), "@n-8.2~%~")));
    run.export_row("");
    line("Billed to Date:", ExportAmount(accrual_.GRANDBILLEDTODATE));
    line("(Subtract) Cost to Date:", ExportAmount(accrual_.GRANDCOSTTODATE));
    line(accrual_.LESSBILLEDMARGIN, ExportAmount(accrual_.BILLEDMARGIN));
    line("Balance To Accrue:", ExportAmount(accrual_.BALANCETOACCRUE));
    run.export_row("");
  }

  // The subcontractor's address lines and insurance lines, from the vendor in APVENDOR.
  void VendorIdentity(const CostEntry& c, bool found) {
    // The lines are cleared first because fewer than three may be filled below. Without that, a
    // short address would keep the last line of the previous vendor.
    for (auto& l : vendorLines_) l.clear();
    if (!found) {
      subNameNumber_ = materials_ ? "No Vendor Assigned" : "No Subcontractor Assigned";
    } else {
      subNameNumber_ = clip(APV.VendorName.str()) + " (" + std::to_string(c.vendor) + ")";
      const std::string city = clip(APV.City.str()) + ", " + clip(APV.State.str()) + "  " + clip(APV.Zip.str());
      const std::string a1 = clip(APV.Address.str()), a2 = clip(APV.Address2.str());
      std::vector<std::string> lines;
      if (!a1.empty()) lines.push_back(a1);
      if (!a2.empty()) lines.push_back(a2);
      lines.push_back(city);
      for (std::size_t i = 0; i < lines.size(); ++i) vendorLines_[i] = FirstChars(lines[i], 50);
    }
    // The next free insurance slot. The general liability date takes slot 0 when there is one, and
    // the certificates follow; without it they start at slot 0.
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      ins_[i].clear();
      insExp_[i] = 0;
    }
    if (APV.LiabExpire != 0) {
      ins_[0] = "General Liability Expires:";
      insExp_[0] = APV.LiabExpire;
      n = 1;
    }
    if (found)
      for (const auto& e : klv::db::rows(EXPIRE, EXPIRE.KeyVendorID, static_cast<Long>(APV.VendorID))) {
        // Stops at the four slots the arrays have. With a liability date and five certificates of
        // which one is undated, the first three dated ones are shown.
        if (n == 4) break;
        if (e.ExpireDate == 0) continue;
        ins_[n] = FirstChars(clip(e.Document.str()) + " Expires:", 50);
        insExp_[n] = e.ExpireDate;
        ++n;
      }
  }

  void TitleRows(ReportRun& run, const std::string& id, const std::string& name) {
    run.export_row(clip(COMPANYNAME.str()));
    run.export_row(kTitle);
    run.export_row("");
    run.export_row("\t\t\t\t\t" + id + "\t" + name);
  }

  // Yields the same number of cells for an empty slot as for a filled one, so the export columns
  // keep their places.
  std::string InsCells(int i) const { return "\t" + ins_[i] + "\t\t" + ExportDate(insExp_[i]); }

  // Prints one cost code from heading to subtotals and adds it to the higher levels. The order
  // matters: the vendor is fetched and the show fields are set before any band, and the change
  // orders and contract amounts come before the invoices.
  void OneCostCode(ReportRun& run, const CostEntry& c) {
    cost_ = &c;
    cost_holder_ = {c.original, c.current, c.changes.approved, c.changes.internal, c.changes.pending, c.other};
    line_ = SubStatLevel();
    subQuantity_ = subPaidQuantity_ = Dec();
    const bool found = FetchVendor(c.vendor);
    if (bySub_) pageHeader_ = "Vendor " + std::to_string(static_cast<ULong>(APV.VendorID)) + " - " + clip(APV.VendorName.str());
    VendorIdentity(c, found);
    const std::string phone = clip(APV.Phone.str()), fed = clip(APV.FederalID.str()), wc = ExportDate(APV.WCompExpire);
    if (!bySub_) {
      // The export gets its title rows once per job, when the job differs from the last one
      // written, not once per cost code.
      if (!haveHeaderJob_ || headerJob_ != c.job) TitleRows(run, c.job, clip(JCH.JobName.str()));
      haveHeaderJob_ = true;
      headerJob_ = c.job;
      run.print("JCC:COSTCODE");
      run.export_row(c.code + "  " + c.description + "\t\t\t" + subNameNumber_ + "\t\t\tPhone:\t" + phone + InsCells(0));
      run.export_row("Contract Change Orders\t\t\t" + vendorLines_[0] + "\t\t\tFed ID:\t" + fed + InsCells(1));
      run.export_row("ID\tDate\tAmount\t" + vendorLines_[1] + "\t\t\tWC Expires:\t" + wc + InsCells(2));
      run.export_row("\tOrig. Contract:\t" + ExportAmount(c.original) + "\t" + vendorLines_[2] + "\t\t\t\t" + InsCells(3));
    } else {
      if (!haveHeaderVendor_ || headerVendor_ != c.vendor) TitleRows(run, std::to_string(c.vendor), clip(APV.VendorName.str()));
      haveHeaderVendor_ = true;
      headerVendor_ = c.vendor;
      if (addressPending_) {
        run.print("SUBADDRESSINFO");
        run.export_row("\t\t\t" + vendorLines_[0] + "\t\t\tPhone:\t" + phone + InsCells(0));
        run.export_row("\t\t\t" + vendorLines_[1] + "\t\t\tFed ID:\t" + fed + InsCells(1));
        run.export_row("\t\t\t" + vendorLines_[2] + "\t\t\tWC Expires:\t" + wc + InsCells(2));
        addressPending_ = false;
      }
      // The vendor record is kept across FetchJob and put back, so that APV still holds this
      // subcontractor for whatever is printed next.
      const APVENDOR_Record vendor = APV;
      FetchJob(c.job);
      APV = vendor;
      jobCcDescription_ = "Job:" + c.job + " " + clip(JCH.JobName.str()) + "   Cost Code:" + c.code + " " + c.description;
      run.print("JCC:COSTCODEALT");
      run.export_row(jobCcDescription_);
      run.export_row("Contract Change Orders");
      run.export_row("ID\tStatus\tDescription\tDate\tAmount");
      run.export_row("\t\t\tOrig. Contract:\t" + ExportAmount(c.original));
    }
    // The change orders by status: approved, internal, pending.
    const std::pair<const char*, std::pair<const char*, const Dec*>> passes[] = {
        {"A", {"APPROVED", &c.changes.approved}}, {"I", {"INTERNAL", &c.changes.internal}}, {"P", {"PENDING", &c.changes.pending}}};
    // Parallel to the pass table above: the caption at index p belongs to the status at index p.
    const char* exportCaptions[] = {"Approved:", "Internal:", "Pending:"};
    for (int p = 0; p < 3; ++p) {
      bool any = false;
      for (const ChangeOrderRow& r : c.changes.rows) {
        if (r.STATUS != passes[p].first) continue;
        change_ = &r;
        run.print("CHANGEORDERS");
        run.export_row(r.CHANGEORDERID + "\t" + r.STATUS + "\t" + r.DESCRIPTION + "\t" + ExportDate(r.ACCEPTDATE) + "\t" +
                       ExportAmount(r.BUDGETREVISIONAMT));
        any = true;
      }
      // A status without change orders gets no subtotal, even though its amount would be zero.
      if (!any) continue;
      run.print(passes[p].second.first);
      run.export_row(std::string("\t\t\t") + exportCaptions[p] + "\t" + ExportAmount(*passes[p].second.second));
    }
    if (!c.other.is_zero()) {
      run.print("OTHER");
      run.export_row("\t\t\tOther Changes:\t" + ExportAmount(c.other));
    }
    run.print("CURRENTBUDGETLINE");
    run.export_row("\t\t\tCurrent Contract:\t" + ExportAmount(c.current));

    // The other changes are not counted under changes, so original plus changes need not equal
    // current: in the example of NewCostEntry, 10,000 + 2,300 against 12,500.
    line_.original = c.original;
    line_.changes = c.changes.approved + c.changes.internal;
    line_.pending = c.changes.pending;
    line_.current = c.current;
    // The three levels are fed whatever the order of the report. By job, sub_ gathers amounts that
    // are simply not printed, which spares a case distinction here.
    for (SubStatLevel* l : {&job_, &sub_, &rpt_}) {
      l->original += c.original;
      l->changes += line_.changes;
      l->pending += c.changes.pending;
      l->current += c.current;
    }
    printedAnything_ = printedForSub_ = printedForJob_ = true;

    // Unposted invoices are included here, unlike in the uncompleted test, which asks for posted
    // ones only.
    std::vector<InvoiceRow> rows = Rows(c, false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      InvoiceRow& r = rows[i];
      if (i == 0) {
        run.print("INVOICEHEADER");
        run.export_row("\t\t\t\t\tRetention");
        run.export_row("\tInvoice #\tDate\tQuantity\tGross\tWithheld\tRemaining\tBackcharges\tNet Amount\tCheck#/Date\tCheck Amount\tBalance");
      }
      // Changes the row itself, before it is printed and before Add, so the line and the totals at
      // the four levels use the same gross: 900 plus 100 held gives 1,000. The rows are made
      // afresh for this cost code, so the amount is added once.
      r.GROSS += r.WCHOLDING;
      row_ = &r;
      const std::string tail = "\t" + r.CHECKNO + "\t" + ExportAmount(r.REPORTPAYMENTAMOUNT) + "\t" + std::to_string(r.REFERENCENO);
      if (r.RECORDTYPE != "Payment") {
        run.print("INVOICE");
        run.export_row("\t" + r.INVOICENO + "\t" + ExportDate(r.INVOICEDATE) + "\t" + ExportAmount(Dec()) + "\t" +
                       ExportAmount(r.GROSS) + "\t" + ExportAmount(r.RETENTIONWITHHELD) + "\t" +
                       ExportAmount(r.RETENTIONREMAINING) + "\t" + ExportAmount(r.BACKCHARGED) + "\t" +
                       ExportAmount(r.NETAMOUNT) + tail);
      } else {
        run.print("PAYMENTS");
        // Eight tabs here and the one that opens the tail put the check number in the tenth cell,
        // under its heading; the cells of the invoice stay empty.
        run.export_row("\t\t\t\t\t\t\t\t" + tail);
      }
      for (SubStatLevel* l : {&line_, &job_, &sub_, &rpt_}) l->Add(r);
    }
    // Set directly instead of by Balance, which the higher levels use after their last cost code.
    // A contract of 12,500 with 9,000 net and 500 back charged leaves 3,000.
    line_.billed.balance = c.current - line_.billed.net - line_.billed.backcharges;
    line_.paid.balance = c.current - line_.paid.net - line_.paid.backcharges;
    subtotalString_ = bySub_ ? "" : "Subcontract Totals";
    run.print("SUBTOTALS");
    run.export_row(subtotalString_ + "\t\t\t\t\t\t\t\t\tBalance");
    run.export_row("\t\tBilled:\t" + ExportAmount(subQuantity_) + ExportCells(line_.billed));
    run.export_row("\t\tPaid:\t" + ExportAmount(subPaidQuantity_) + ExportCells(line_.paid));
    run.export_row("");
    run.print("SPACE");
    run.export_row("");
  }

  static void ExportTotals(ReportRun& run, const std::string& caption, const SubStatLevel& l) {
    ExportLevelTotals(run, caption + "\t\t\t\t\t\t\t\t\tBalance", l, false);
  }

  void ReportTotals(ReportRun& run) {
    rpt_.Balance();
    if (printedAnything_) {
      // The report totals belong to no single job or vendor, so the heading of the last one must
      // not carry over to them.
      pageHeader_.clear();
      run.print("ENDOFREPORT");
      ExportTotals(run, "Report Totals", rpt_);
    }
    // Shown when at least one sum is not zero, even if the test left out so much that nothing else
    // was printed.
    if (!billedDifferential_.is_zero() || !paidDifferential_.is_zero()) run.print("DIFFERENTIAL");
  }
};

}  // namespace sub_stat_detail

// Each call works on a new object, so queues, totals and flags from an earlier report cannot carry
// over.
void PrintAPSubStatDetail() {
  sub_stat_detail::Detail d;
  d.Run();
}

}  // namespace klvap
