// "Select Items for Payment": the posted invoice's pending payments with their totals, its
// hold and reason, the check stub choice, the remit-to lines and the distribution list.
#include "klvap/payments/UpdateAPPaySelect.hpp"

#include <vector>

#include "klvap/invoices/ChangeRemitToLocation.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/payments/PaymentRights.hpp"
#include "klvap/payments/PaymentWindow.hpp"
#include "klvap/payments/UpdateAPInvPmt.hpp"
#include "klvap/shared/LineReaders.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/queue.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::rt::Long;

// An invoice with a remit-to id whose ARSHIPTO record cannot be read gets four empty lines, not
// "Same", so a caller can tell the two cases apart. Blank lines inside the address are closed up,
// so the text stands together at the top.
std::array<std::string, 4> RemitToLines() {
  std::array<std::string, 4> l{};
  if (API.RemitToID == 0) {
    l[0] = "Same";
    return l;
  }
  // The lookup below overwrites the shared ARS buffer; the guard puts the caller's record back on
  // whichever return is taken.
  const klv::abc::BufferGuard keep(ARS);
  ARSHIPTO.clear();
  ARS.RecordID = API.RemitToID;
  if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) != 0) return l;
  l[0] = clip(ARS.Name);
  l[1] = clip(ARS.Address1);
  l[2] = clip(ARS.Address2);
  // City "Reno", state "NV" and zip "89501" give "Reno, NV  89501". Without a city the line is "NV
  // 89501", and with neither city nor state it is the zip alone.
  if (!clip(ARS.City).empty()) l[3] = clip(ARS.City) + ", " + clip(ARS.State) + "  " + clip(ARS.Zip);
  else if (!clip(ARS.State).empty()) l[3] = clip(ARS.State) + "  " + clip(ARS.Zip);
  else l[3] = clip(ARS.Zip);
  if (l[2].empty()) {
    l[2] = l[3];
    l[3] = "";
  }
  if (l[1].empty()) {
    l[1] = l[2];
    l[2] = l[3];
    l[3] = "";
  }
  return l;
}

namespace {

// One row of the distribution list. The queue fields stand in the order of the columns in the
// list's format: the account text, then the amount.
struct DistRow {
  klv::rt::Text<100> Account{};
  PayAmount Amount{};
  KLV_QUEUE_FIELDS(&DistRow::Account, &DistRow::Amount)
};

// One row of the pending list. The five queue fields follow the five columns of the list's format,
// so a column added to one must be added to the other. RecordID stays outside the queue fields: it
// is not shown, and read_highlighted uses it to find the payment behind a row.
struct PendingPaymentRow {
  PayAmount AmountPaid{};
  PayAmount DiscountTaken{};
  PayAmount RetentionPaid{};
  Long CoPayee = 0;
  klv::rt::Text<35> CoPayeeName{};
  KLV_QUEUE_FIELDS(&PendingPaymentRow::AmountPaid, &PendingPaymentRow::DiscountTaken, &PendingPaymentRow::RetentionPaid,
                   &PendingPaymentRow::CoPayee, &PendingPaymentRow::CoPayeeName)
  Long RecordID = 0;
};

std::string plain_amount(const PayAmount& v) { return klv::rt::format_number(v); }

// Runs `take` with each unposted pending payment of the invoice in API in the APIP buffer;
// the buffer is as it was after.
template <class Take>
void EachPendingPayment(Take take) {
  // `take` runs in the middle of a sequential read of APINVPMT, so it may read APIP but must not
  // move the file or change API.InvoiceID, which ends the loop.
  const klv::abc::BufferGuard keep(APIP);
  APINVPMT.clear();
  APIP.InvoiceID = API.InvoiceID;
  // Reading starts at the invoice's place in the InvoiceID key and stops at the first record of
  // another invoice. If the start cannot be set, `take` is not called at all, and the sums in
  // load_pending stay at zero. Posted is tested against 1, so a payment with another value there
  // counts as unposted.
  if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) != 0) return;
  while (APINVPMT.next() == 0 && APIP.InvoiceID == API.InvoiceID)
    if (APIP.Posted != 1) take();
}

// The controls are bound straight to the shared API, APV and JCC buffers, so what the user enters
// is in the invoice buffer before OK; ok is where this window writes it to APINV. Payments are
// changed by UpdateAPInvPmt, and after each call load_pending rebuilds the list and the totals
// from the file.
struct SelectItemsWindow : PaymentWindow {
  SelectItemsWindow() : PaymentWindow("Selecting an Invoice for Payment", {{"?PendingList", Key::MouseLeft2, "?Change"}}) {}

  // Both figures are worked out once in Init and do not follow payments added or removed while the
  // window is open.
  PayAmount AmountRemaining{}, RetentionRemaining{};
  klv::rt::Text<40> VendorCityStateZip{};
  klv::rt::Text<60> RemitName{}, RemitAd1{}, RemitAd2{}, RemitAd3{};
  klv::rt::Queue<DistRow> Dist;
  klv::abc::QueueList<DistRow> DistList{Dist};
  klv::rt::Queue<PendingPaymentRow> Pending;
  klv::abc::QueueList<PendingPaymentRow> PendingList{Pending};
  APINV_Record Before{};

  // Odd rows take the green bar background and even rows keep the list's default colours.
  static klv::abc::CellColours stripe(long n) {
    klv::abc::CellColours c;
    if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
    return c;
  }

  // Must run before Init sets colours or hides anything, since those steps look the controls up by
  // name.
  void build() {
    using klv::rt::ref;
    w.help = "html/AP_Select_Invoices.htm#ap_partial_payments_and_more_options_button_screen";
    auto& v = w.add(ControlKind::Group, "?VendorGroup", "Vendor Information");
    auto str = [&](const char* equate, klv::rt::Ref r, klv::ui::Control* in, const char* pict = "") {
      w.add(ControlKind::String, equate, "", in).bind(r).pict(pict);
    };
    w.add(ControlKind::Prompt, "?API:VendorID:Prompt", "Vendor #", &v);
    str("?API:VendorID", ref(API.VendorID), &v, "@n_8");
    str("?APV:VendorName", ref(APV.VendorName), &v);
    str("?APV:Address", ref(APV.Address), &v);
    str("?APV:Address2", ref(APV.Address2), &v);
    str("?VendorCityStateZip", ref(VendorCityStateZip), &v);
    str("?APV:Phone", ref(APV.Phone), &v);
    str("?APV:Fax", ref(APV.Fax), &v);
    str("?APV:Contact", ref(APV.Contact), &v);
    w.add(ControlKind::Prompt, "?RemitTo:Prompt", "Remit To:", &v);
    str("?LOC:RemitName", ref(RemitName), &v);
    str("?LOC:RemitAd1", ref(RemitAd1), &v);
    str("?LOC:RemitAd2", ref(RemitAd2), &v);
    str("?LOC:RemitAd3", ref(RemitAd3), &v);
    w.add(ControlKind::Button, "?ChangeRemitTo", "Change", &v);
    auto& i = w.add(ControlKind::Group, "?InvoiceGroup", "Invoice Information");
    // The prompt is named after its field with ":Prompt" added. place and the hiding of retention
    // fields in Init build or spell out the same names, so the pattern has to hold for each field
    // added here.
    auto labelled = [&](const char* equate, const char* label, klv::rt::Ref r, const char* pict) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", label, &i);
      str(equate, r, &i, pict);
    };
    labelled("?API:InvoiceNo", "Invoice Number:", ref(API.InvoiceNo), "@s30");
    labelled("?API:InvoiceDate", "Invoice Date:", ref(API.InvoiceDate), "@d1b");
    labelled("?API:DueDate", "Due Date:", ref(API.DueDate), "@d1b");
    labelled("?API:ApprovedAmount", "Gross Amount:", ref(API.ApprovedAmount), "@n-14.2");
    labelled("?NetAmount", "Net Amount:", ref(API.ApprovedAmount), "@n-14.2");
    labelled("?AmountRemaining", "Amount Remaining:", ref(AmountRemaining), "@n-14.2");
    labelled("?API:Retention", "Retained:", ref(API.Retention), "@n-14.2");
    labelled("?API:BackCharged", "BackCharged:", ref(API.BackCharged), "@n-14.2");
    labelled("?RetentionRemaining", "Ret. Remaining:", ref(RetentionRemaining), "@n-14.2");
    labelled("?API:Description", "Invoice Description:", ref(API.Description), "@s50");
    labelled("?API:Discount", "Discount:", ref(API.Discount), "@n-14.2");
    labelled("?API:DiscountExpires", "Disc. Expires:", ref(API.DiscountExpires), "@d1b");
    w.add(ControlKind::Check, "?API:HoldPayment", "Hold Payment!").bind(ref(API.HoldPayment));
    w.add(ControlKind::Prompt, "?API:HoldReason:Prompt", "Reason");
    w.add(ControlKind::Entry, "?API:HoldReason").bind(ref(API.HoldReason)).pict("@s30");
    w.add(ControlKind::Check, "?API:LineItemCheckStub", "Print Line Item Detail on Check Stub")
        .bind(ref(API.LineItemCheckStub));
    auto& sub = w.add(ControlKind::Group, "?SubcontractGroup", "Subcontract Information");
    w.add(ControlKind::Prompt, "?API:JobID:Prompt", "Job ID:", &sub);
    str("?API:JobID", ref(API.JobID), &sub);
    w.add(ControlKind::Prompt, "?API:CostCode:Prompt", "Cost Code:", &sub);
    str("?API:CostCode", ref(API.CostCode), &sub);
    w.add(ControlKind::Prompt, "?JCC:CurrentBudget:Prompt", "Current Contract:", &sub);
    str("?JCC:CurrentBudget", ref(JCC.CurrentBudget), &sub, "@n-14.2");
    w.add(ControlKind::Prompt, "?JCC:CostToDate:Prompt", "Billed to Date:", &sub);
    str("?JCC:CostToDate", ref(JCC.CostToDate), &sub, "@n-14.2");
    auto& dist = w.add(ControlKind::List, "?DistributionList")
                     .list_format("160L(2)|M~Distribution~@s100@60R(2)~Amount~@n-14.2@");
    DistList.Attach(dist);
    DistList.SetRowColours([](const DistRow&, long n) { return stripe(n); });
    auto& pend = w.add(ControlKind::Group, "?PendingGroup", "Pending Payments");
    // The fifth column, the co-payee's name, has no heading and stands beside the co-payee number.
    // Init reaches the retention column by its position, so inserting a column before it means
    // changing the index there and the column numbers of the totals below.
    auto& list = w.add(ControlKind::List, "?PendingList", "", &pend)
                     .list_format("64R(2)|M~Amount to be Paid~@n-14.2@64R(2)|M~Discount to be Taken~@n-14.2@"
                                  "64R(2)|M~Retention to be Paid~@n-14.2@30R(2)~Co Payee~@n_7b@80L(2)@s35@");
    PendingList.Attach(list);
    PendingList.SetRowColours([](const PendingPaymentRow&, long n) { return stripe(n); });
    // A double click on a payment changes it (the window's keys press Change for it).
    list.alert(Key::MouseLeft2);
    w.add(ControlKind::Button, "?Insert", "&Add", &pend).hot_key(Key::Insert);
    w.add(ControlKind::Button, "?Change", "&Change", &pend);
    w.add(ControlKind::Button, "?Delete", "&Delete", &pend);
    // The invoice's pending totals, each under the column of the payments it adds up.
    const struct {
      const char* equate;
      klv::rt::Ref total;
      int column;
    } totals[] = {{"?API:PendingPayments", ref(API.PendingPayments), 1},
                  {"?API:DiscountToBePosted", ref(API.DiscountToBePosted), 2},
                  {"?API:RetentionToBePosted", ref(API.RetentionToBePosted), 3}};
    for (const auto& t : totals)
      w.add(ControlKind::String, t.equate, "", &pend).bind(t.total).pict("@n-14.2").under("?PendingList", t.column);
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    w.add(ControlKind::Button, "?Help", "Help");
    // Comes after the last control is added, because place finds each one by its equate.
    place();
    window = &w;
  }

  // Two columns: the vendor and the invoice on the left; the hold, the subcontract (or the
  // distribution list) and the pending payments on the right.
  void place() {
    struct Spot {
      const char* equate;
      int x, y, width, height;
    };
    // "?SubcontractGroup" and "?DistributionList" have the same position and size on purpose; Init
    // hides one of them according to the invoice type.
    static constexpr Spot spots[] = {
        {"?VendorGroup", 4, 2, 270, 128},          {"?API:VendorID:Prompt", 10, 12, 40, 10},
        {"?API:VendorID", 52, 12, 50, 10},         {"?ChangeRemitTo", 222, 10, 46, 14},
        {"?APV:VendorName", 10, 24, 200, 10},      {"?APV:Address", 10, 34, 200, 10},
        {"?APV:Address2", 10, 44, 200, 10},        {"?VendorCityStateZip", 10, 54, 200, 10},
        {"?APV:Phone", 10, 64, 100, 10},           {"?APV:Fax", 114, 64, 100, 10},
        {"?APV:Contact", 10, 74, 200, 10},         {"?RemitTo:Prompt", 10, 86, 40, 10},
        {"?LOC:RemitName", 52, 86, 216, 10},       {"?LOC:RemitAd1", 52, 96, 216, 10},
        {"?LOC:RemitAd2", 52, 106, 216, 10},       {"?LOC:RemitAd3", 52, 116, 216, 10},
        {"?InvoiceGroup", 4, 134, 270, 150},       {"?API:HoldPayment", 282, 4, 90, 10},
        {"?API:HoldReason:Prompt", 376, 4, 30, 10}, {"?API:HoldReason", 408, 3, 150, 12},
        {"?API:LineItemCheckStub", 282, 18, 200, 10}, {"?SubcontractGroup", 282, 32, 280, 58},
        {"?DistributionList", 282, 32, 280, 58},   {"?PendingGroup", 282, 94, 280, 160},
        {"?PendingList", 288, 104, 268, 100},      {"?Insert", 408, 208, 46, 14},
        {"?Change", 458, 208, 46, 14},             {"?Delete", 508, 208, 46, 14},
        {"?API:PendingPayments", 288, 228, 268, 10}, {"?API:DiscountToBePosted", 288, 228, 268, 10},
        {"?API:RetentionToBePosted", 288, 228, 268, 10}, {"?OK", 408, 270, 46, 14},
        {"?Cancel", 458, 270, 46, 14},             {"?Help", 508, 270, 46, 14},
    };
    for (const auto& p : spots) w.control(p.equate).place(p.x, p.y, p.width, p.height);
    // Twelve rows, 11 apart: the first stands at 144 and the last at 144 + 11 * 11 = 265, ending
    // at 275. The invoice group ends at 134 + 150 = 284, so one more row would run past its foot.
    int y = 144;
    for (const char* e : {"?API:InvoiceNo", "?API:InvoiceDate", "?API:DueDate", "?API:ApprovedAmount", "?NetAmount",
                          "?AmountRemaining", "?API:Retention", "?API:BackCharged", "?RetentionRemaining",
                          "?API:Description", "?API:Discount", "?API:DiscountExpires"}) {
      w.control(std::string(e) + ":Prompt").place(10, y, 80, 10);
      w.control(e).place(94, y, 174, 10);
      y += 11;
    }
    // Four rows at 42, 53, 64 and 75; the last ends at 85, inside the subcontract group, which
    // ends at 90.
    y = 42;
    for (const char* e : {"?API:JobID", "?API:CostCode", "?JCC:CurrentBudget", "?JCC:CostToDate"}) {
      w.control(std::string(e) + ":Prompt").place(288, y, 70, 10);
      w.control(e).place(362, y, 120, 10);
      y += 11;
    }
  }

  // Fills the APV and JCC buffers that the vendor and subcontract strings are bound to, from the
  // vendor, job and cost code of the invoice in API.
  void read_vendor_and_budget() {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
    // A vendor that cannot be read leaves a cleared buffer, so the window shows blanks instead of
    // the details of a vendor read earlier. The cost line is treated the same way below.
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
    VendorCityStateZip = !clip(APV.City).empty()
                             ? clip(APV.City) + ", " + clip(APV.State) + "  " + clip(APV.Zip)
                             : clip(klv::rt::left(APV.State.str() + "  " + APV.Zip.str()));
    // The cost line's entry mask holds the cost code with its type, as the invoice does.
    if (!line_reads::ReadBudget(clip(API.JobID), clip(API.CostCode))) JCCOST.clear();
  }

  // Changes only the bound texts. Init calls it before the window opens, and a later caller has to
  // display the window itself.
  void show_remit() {
    const auto l = RemitToLines();
    RemitName = l[0];
    RemitAd1 = l[1];
    RemitAd2 = l[2];
    RemitAd3 = l[3];
  }

  // The pending payments listed, and the invoice's pending totals in the buffer as their sums.
  void load_pending() {
    Pending.free();
    // The sums start again from zero, so the method can be called any number of times without
    // counting a payment twice. Payments of 500.00 with 10.00 discount and of 300.00 without give
    // totals of 800.00 and 10.00; after the second is deleted, the next call gives 500.00 and
    // 10.00.
    API.PendingPayments = API.DiscountToBePosted = API.RetentionToBePosted = PayAmount{};
    EachPendingPayment([this] {
      // The row buffer is emptied before it is filled, so nothing carries over from the row added
      // before.
      Pending.clear();
      Pending.buf.AmountPaid = APIP.AmountPaid;
      Pending.buf.DiscountTaken = APIP.DiscountTaken;
      Pending.buf.RetentionPaid = APIP.RetentionPaid;
      Pending.buf.CoPayee = APIP.CoPayee;
      Pending.buf.RecordID = APIP.RecordID;
      Pending.buf.CoPayeeName = CoPayeeName(APIP.CoPayee, false);
      Pending.add();
      API.PendingPayments = PayAmount(API.PendingPayments + APIP.AmountPaid);
      API.DiscountToBePosted = PayAmount(API.DiscountToBePosted + APIP.DiscountTaken);
      API.RetentionToBePosted = PayAmount(API.RetentionToBePosted + APIP.RetentionPaid);
    });
    auto& list = w.control("?PendingList");
    // The highlight stays on its row number while that row exists. With row 3 of 3 deleted, 3 is
    // more than the 2 rows left and row 1 is taken; an empty list gets 0, which read_highlighted
    // refuses.
    if (list.selected < 1 || list.selected > Pending.records()) list.selected = Pending.records() > 0 ? 1 : 0;
    // APV and JCC are shared buffers that other windows may have moved; reading them again keeps
    // the bound strings on this invoice's vendor and contract.
    read_vendor_and_budget();
    // Init calls this before Open, when there is nothing to repaint yet.
    if (w.is_open()) w.display();
  }

  // Lists the invoice's APDETAIL lines in the order of their InvoiceID key. Init calls it just
  // once, and for trade invoices only, as the list is hidden for the others.
  void load_distribution() {
    Dist.free();
    const klv::abc::BufferGuard keep(APD);
    APDETAIL.clear();
    APD.InvoiceID = API.InvoiceID;
    if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
      while (APDETAIL.next() == 0 && APD.InvoiceID == API.InvoiceID) {
        Dist.clear();
        Dist.buf.Account = APD.AccountDisplay;
        Dist.buf.Amount = APD.Amount;
        Dist.add();
      }
  }

  // The reason is shown only while the hold box is checked. Unchecking it hides the text but
  // leaves it in API.HoldReason.
  void show_hold() {
    w.control("?API:HoldReason").hidden = API.HoldPayment != 1;
    w.control("?API:HoldReason:Prompt").hidden = API.HoldPayment != 1;
    if (w.is_open()) w.display();
  }

  // Does nothing unless the system record has WarnUnsignedContract at 1. An invoice of type S or R
  // is tested by its own job and cost code; for other types each job line with a subcontract cost
  // code is tested.
  void unsigned_contract_warnings() {
    SYSTEMS.clear();
    SYSTEMS.set();
    if (SYSTEMS.next() != 0 || SYS.WarnUnsignedContract != 1) return;
    // The guard matters because the window shows JCC's contract figures: without it they would be
    // those of the last cost line tested. There is no message when the cost line is not found, has
    // no contract date or is marked signed.
    auto warn = [](const std::string& job, const std::string& code) {
      const klv::abc::BufferGuard keep(JCC);
      if (line_reads::ReadBudget(job, code) && JCC.ContractDate != 0 && JCC.ContractSigned == 0)
        klv::ui::message("The signed contract form for this subcontract|has not been received from the subcontractor",
                         "Unsigned Contract Warning", MessageIcon::Information);
    };
    const std::string type = clip(API.Type);
    if (type == "S" || type == "R") {
      warn(clip(API.JobID), clip(API.CostCode));
      return;
    }
    const klv::abc::BufferGuard keep(APD);
    // The lines are gathered first and tested after the loop, so no message or budget read comes
    // in the middle of the sequential read of APDETAIL. Two lines with the same job and code give
    // two messages.
    std::vector<std::pair<std::string, std::string>> lines;
    APDETAIL.clear();
    APD.InvoiceID = API.InvoiceID;
    if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
      while (APDETAIL.next() == 0 && APD.InvoiceID == API.InvoiceID) {
        const std::string code = clip(APD.CostCode);
        // The type letter stands directly after the cost code. With COSTCODELEN at 6, "012000S"
        // has 7 characters and an S at index 6, so it qualifies; a code of 6 characters has no
        // type and is passed over. A negative length is taken as 0.
        const auto at = static_cast<std::size_t>(std::max<Long>(COSTCODELEN, 0));
        if (clip(APD.DetailType) == "Job" && code.size() > at && code[at] == 'S')
          lines.emplace_back(clip(APD.JobID), code);
      }
    for (const auto& [job, code] : lines) warn(job, code);
  }

  Level Init() override {
    if (const Level l = open_request("UpdateAPPaySelect"); l != Level::Benign) return l;
    // The request and response globals are cleared once open_request has run; from here on the
    // kind of request is tested through Request.
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    if (refuses_request()) return Level::Notify;
    if (!MaySelectPayments()) return Level::Notify;
    if (Request == ViewRecord) w.title = "View Record";
    Before = API;
    build();
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    SavePosition = PRESERVEWINDOWLOCATIONS != 0;
    // The figure shown takes off payments only: 1,000.00 approved with 400.00 paid shows 600.00.
    // The limit tested by within also takes off retention and discount already taken, so it can be
    // lower.
    AmountRemaining = PayAmount(API.ApprovedAmount - API.Payments);
    RetentionRemaining = PayAmount(API.Retention - API.RetentionBillingsApplied);
    if (!API.Discount.is_zero()) {
      const auto today = klv::rt::today();
      // Green while the discount can still be had, today included; blue when it ran out one to ten
      // days ago; red when it is older. A discount without an expiry date has date 0 and so is
      // red.
      w.control("?API:Discount").font_colour = API.DiscountExpires >= today        ? PayGreen
                                               : API.DiscountExpires >= today - 10 ? PayBlue
                                                                                   : PayRed;
    }
    const bool trade = clip(API.Type) == "T";
    w.control("?DistributionList").hidden = !trade;
    w.control("?SubcontractGroup").hidden = trade;
    if (GENERIC) {
      for (const char* c : {"?API:Retention", "?API:Retention:Prompt", "?API:BackCharged", "?API:BackCharged:Prompt",
                            "?RetentionRemaining", "?RetentionRemaining:Prompt", "?API:RetentionToBePosted"})
        w.control(c).hidden = true;
      // This index counts from 0, so 2 is the third column, "Retention to be Paid"; the totals in
      // build give the same column as 3. Its total below the list is hidden in the loop above.
      w.control("?PendingList").format.columns[2].width = 0;
    }
    show_hold();
    show_remit();
    PaySelectModule().PaymentMethod = clip(API.PendingHandCheck).empty() ? 0 : 1;
    if (trade) load_distribution();
    // Replaces the pending totals stored on the invoice with sums of the payments found, so the
    // window opens on figures that match its list.
    load_pending();
    unsigned_contract_warnings();
    Open();
    // The form opens on OK, its default: Enter takes the invoice's payments as they stand,
    // where the first control (the remit-to's Change) would open the remit-to choice.
    w.select("?OK");
    return Level::Benign;
  }

  // The pending total rule: the pending payments with their discount within the open
  // amount (for a credit, not below it). Answers the pending figure and the open amount.
  static bool within(PayAmount& pending, PayAmount& open) {
    // Works on the totals in the API buffer, so load_pending has to run first, as both callers do.
    // With 1,000.00 approved, 100.00 retention and 400.00 paid, 500.00 is open: pending payments
    // of 480.00 with 20.00 discount pass exactly, and 0.01 more fails. For a credit of -200.00
    // with nothing applied, -250.00 pending fails. An approved amount of zero passes whatever is
    // pending.
    pending = PayAmount(API.PendingPayments + API.DiscountToBePosted);
    open = PayAmount(API.ApprovedAmount - API.Retention - API.Payments - API.DiscountTaken);
    if (API.ApprovedAmount > 0) return !(pending > open);
    if (API.ApprovedAmount < 0) return !(pending < open);
    return true;
  }

  // Sums the payments again before testing them, so the test and the saved totals rest on the file
  // and not on what the window last showed. Answering false refuses the OK before the payment
  // fields below are touched.
  bool ok() {
    load_pending();
    PayAmount p{}, r{};
    if (!within(p, r)) {
      klv::ui::message("You are attempting to save pending payments of $" + plain_amount(p) +
                           ". This |figure is higher than the remaining invoice amount of $" + plain_amount(r) +
                           ".||Please reduce the amount of your pending payments to be no more than |$" + plain_amount(r) + ".",
                       "Pending Payment Total Too High!", MessageIcon::Exclamation);
      return false;
    }
    // These fields are emptied first because the loop only overwrites them. With no unposted
    // payment left they stay blank and PartialPayment is 0. With several, PartialPayment is their
    // number, while check, date, account and co-payee are those of the last one read.
    API.PartialPayment = 0;
    API.PendingHandCheck = "";
    API.PendingHandCheckDate = 0;
    API.PendingCheckingAccount = "";
    API.PendingCoPayee = 0;
    EachPendingPayment([] {
      API.PendingHandCheck = APIP.CheckNo.str().substr(0, 12);
      API.PendingHandCheckDate = APIP.PaidDate;
      API.PendingCheckingAccount = APIP.CheckingAccount;
      API.PendingCoPayee = APIP.CoPayee;
      ++API.PartialPayment;
    });
    if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
    return true;
  }

  // Reads the payment by the record id kept in its row, leaving it in APIP, where UpdateAPInvPmt
  // expects the payment to change or delete. False when no row is highlighted or the payment is no
  // longer in the file.
  bool read_highlighted() {
    const long row = w.control("?PendingList").selected;
    if (row < 1 || row > Pending.records()) return false;
    APINVPMT.clear();
    APIP.RecordID = Pending.at(row).RecordID;
    return APINVPMT.get(APINVPMT.KeyRecordID) == 0;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    Update();
    const bool view = Request == ViewRecord;
    if (f == "?API:HoldPayment") {
      show_hold();
    } else if (f == "?ChangeRemitTo") {
      // DECIMALVARIABLE is 1 only during the call; it goes back to 0 so that nothing run later
      // finds it set.
      DECIMALVARIABLE = 1;
      ChangeRemitToLocation();
      DECIMALVARIABLE = 0;
      show_remit();
      w.display();
    } else if (f == "?Insert") {
      if (view) return Level::Benign;
      // The hold stops new payments only; an existing one can still be changed or deleted through
      // the branch below.
      if (API.HoldPayment) {
        klv::ui::message("This invoice cannot be paid until the|Hold Payment box is unchecked.",
                         "Invoice Payment Held", MessageIcon::Information);
        return Level::Benign;
      }
      GLOBALREQUEST = InsertRecord;
      UpdateAPInvPmt();
      // The list is reloaded whether or not a payment was saved, so the row numbers and totals
      // match the file again.
      load_pending();
    } else if (f == "?Change" || f == "?Delete") {
      if (view || !read_highlighted()) return Level::Benign;
      GLOBALREQUEST = f == "?Change" ? ChangeRecord : DeleteRecord;
      UpdateAPInvPmt();
      load_pending();
    } else {
      // Two tests are handed over: ok, which saves the invoice, and a second that writes nothing.
      // The second is needed because UpdateAPInvPmt has already saved its payments by then, so
      // their total can be too high even when the invoice itself is not being saved.
      return closing_button(f, [this] { return ok(); }, [this] {
        load_pending();
        PayAmount p{}, r{};
        if (within(p, r)) return true;
        klv::ui::message("Your pending payments are higher than the remaining invoice amount, please reduce the "
                         "amount of your pending payments.",
                         "Pending Payment Total Too High!", MessageIcon::Exclamation);
        return false;
      });
    }
    return Level::Benign;
  }
};

}  // namespace

// Run's answer is stored last, so it replaces whatever the payment windows opened along the way
// left in GLOBALRESPONSE.
void UpdateAPPaySelect() {
  SelectItemsWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
