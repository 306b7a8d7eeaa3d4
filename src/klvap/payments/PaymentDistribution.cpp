// A pending payment spread over its invoice's lines: the shares as entered or pro rata (the
// last qualifying line taking the rest), the lines loaded and saved with their share rows,
// and the distribution window, the line buffer put back unless it completes.
#include "klvap/payments/PaymentDistribution.hpp"

#include <algorithm>
#include <string>

#include "klvap/payments/PaymentWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::rt::Long;

namespace {

// Gives each qualifying line its unpaid amount, the last qualifying line the rest.
void spread_unpaid(std::vector<PaymentLine>& lines, const PayAmount& amount, bool positiveOnly) {
  // A lone line takes the amount whatever its own unpaid balance is, even when that is zero or
  // negative.
  if (lines.size() == 1) {
    lines[0].Share = amount;
    return;
  }
  // With positiveOnly a credit line (negative unpaid) is passed over; without it, a line qualifies
  // as soon as its unpaid amount is not zero, so credits take part too.
  auto qualifies = [positiveOnly](const PaymentLine& l) { return positiveOnly ? l.Unpaid > 0 : !l.Unpaid.is_zero(); };
  // Searched from the back because the last qualifying line must absorb the difference. Unpaid
  // 100, -20 and 50 with an amount of 125 give 100, -20 and 45 on opening; with positiveOnly the
  // credit is skipped and the last line gets 25.
  const auto last = std::find_if(lines.rbegin(), lines.rend(), qualifies);
  PayAmount rest = amount;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (!qualifies(*it)) continue;
    // The forward and reverse iterators have different types, so the elements' addresses are
    // compared instead.
    if (last != lines.rend() && &*it == &*last) {
      it->Share = rest;
      break;
    }
    // The payment times the line's part of it: its unpaid amount (nothing when the
    // payment is 0).
    it->Share = amount.is_zero() ? PayAmount{} : it->Unpaid;
    // The rest falls by what each line took, so it is exact when the last qualifying line is
    // reached.
    rest = PayAmount(rest - it->Share);
  }
}

}  // namespace

void SpreadOpening(std::vector<PaymentLine>& lines, const PayAmount& amount) { spread_unpaid(lines, amount, false); }
void SpreadPayInFull(std::vector<PaymentLine>& lines, const PayAmount& amount) { spread_unpaid(lines, amount, true); }

// Runs when an amount is typed. With unpaid amounts of 40, 60 and 60 and a payment of 60, the
// second line takes all 60 and the others drop to 0; the third is not considered because the first
// match wins. A payment of 55 matches none and is spread pro rata.
void SpreadEntered(std::vector<PaymentLine>& lines, const PayAmount& amount) {
  if (lines.size() == 1) {
    lines[0].Share = amount;
    return;
  }
  const auto exact = std::find_if(lines.begin(), lines.end(), [&](const PaymentLine& l) { return l.Unpaid == amount; });
  if (exact == lines.end()) {
    SpreadProRata(lines, amount);
    return;
  }
  for (auto& l : lines) l.Share = &l == &*exact ? amount : PayAmount{};
}

// Each share is the payment times the line's unpaid amount over the sum of the positive unpaid
// amounts, rounded to cents. A payment of 100 over three lines of 100 gives 33.33, 33.33 and, as
// the rest, 33.34.
void SpreadProRata(std::vector<PaymentLine>& lines, const PayAmount& amount) {
  // The limit applied further down does not reach a lone line: it takes the full amount even when
  // that exceeds its unpaid balance.
  if (lines.size() == 1) {
    lines[0].Share = amount;
    return;
  }
  // Only positive balances count, the same test the loop below uses. The division therefore never
  // meets a zero sum: when no line has a positive balance, the loop skips them all.
  double available = 0;
  for (const auto& l : lines)
    if (l.Unpaid > 0) available += l.Unpaid.to_double();
  const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const PaymentLine& l) { return l.Unpaid > 0; });
  PayAmount rest = amount;
  for (auto& l : lines) {
    if (!(l.Unpaid > 0)) continue;
    PayAmount share = &l == &*last ? rest
                                    : PayAmount(klv::rt::Dec::from_double(amount.to_double() * l.Unpaid.to_double() /
                                                                          available)
                                                    .round(2));
    // A line never gets more than it has unpaid.
    if (share > l.Unpaid) share = l.Unpaid;
    // A payment larger than all the balances is not used up. With 100 over lines of 30 and 50, the
    // first is cut from 37.50 to 30, the second gets the rest of 70 cut to 50, and the shares
    // total 80.
    l.Share = share;
    rest = PayAmount(rest - share);
  }
}

// Reads the lines in key order from the invoice's first one until the invoice number changes or
// the file ends. The caller's APD buffer is put back on return, so this can be called while a line
// is being edited. An invoice without lines gives an empty vector.
std::vector<PaymentLine> LoadPaymentLines(Long invoiceId) {
  std::vector<PaymentLine> out;
  const klv::abc::BufferGuard keep(APD);
  APDETAIL.clear();
  APD.InvoiceID = invoiceId;
  if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) != 0) return out;
  while (APDETAIL.next() == 0 && APD.InvoiceID == invoiceId)
    out.push_back({APD.DetailID, APD.TotalAmount, PayAmount(APD.TotalAmount - APD.Payments), APD.PendingPayments,
                   APD.CoPayee});
  return out;
}

// Writes only shares and co-payees; Total and Unpaid in the vector are never stored. Each line is
// read again by its DetailID before the change, so its other columns keep their current values.
void SavePaymentLines(const std::vector<PaymentLine>& lines) {
  const klv::abc::BufferGuard keep(APD);
  for (const auto& l : lines) {
    APDETAIL.clear();
    APD.DetailID = l.DetailID;
    // A line that can no longer be read is passed over and the remaining lines are still saved.
    if (APDETAIL.get(APDETAIL.KeyDetailID) != 0) continue;
    // Unchanged lines are not written, which matters because the pending payment form saves the
    // whole set after every change.
    if (APD.PendingPayments == l.Share && APD.CoPayee == l.CoPayee) continue;
    APD.PendingPayments = l.Share;
    APD.CoPayee = l.CoPayee;
    if (APDETAIL.put() != 0) klv::ui::message(klv::db::error() + " Writing APDetail");
  }
}

// Works in two passes: the row numbers are collected first and the rows removed afterwards, so no
// deletion disturbs the position of the keyed read. Rows with Posted equal to 1 are left in place.
void DeleteLineShareRows(Long paymentId) {
  const klv::abc::BufferGuard keep(APDP);
  std::vector<Long> ids;
  APDETPMT.clear();
  APDP.APIPID = paymentId;
  if (APDETPMT.set(APDETPMT.KeyAPIPID, APDETPMT.KeyAPIPID) == 0)
    while (APDETPMT.next() == 0 && APDP.APIPID == paymentId)
      if (APDP.Posted != 1) ids.push_back(APDP.RecordID);
  for (Long id : ids) {
    APDETPMT.clear();
    APDP.RecordID = id;
    if (APDETPMT.get(APDETPMT.KeyRecordID) == 0 && APDETPMT.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APDetPmt");
  }
}

// Takes its shares from APDETAIL, not from a window's memory, so SavePaymentLines must have run
// before. APIP must hold the stored payment, since its RecordID links the new rows to it.
void LineShareRows() {
  DeleteLineShareRows(APIP.RecordID);
  for (const auto& l : LoadPaymentLines(APIP.InvoiceID)) {
    // A line without a share gets no row; its earlier unposted row was already removed above.
    if (l.Share.is_zero()) continue;
    APDETPMT.clear();
    APDP.DetailID = l.DetailID;
    APDP.APIPID = APIP.RecordID;
    APDP.CheckNo = APIP.CheckNo;
    APDP.AmountPaid = l.Share;
    APDP.Posted = 0;
    if (APDETPMT.add() != 0) klv::ui::message(klv::db::error() + " Inserting APDetPmt");
  }
}

namespace {

// Edits the line directly in the APD buffer to which its fields are bound. The caller must have
// read the line before Run and is responsible for restoring the buffer after a cancel.
struct DistributionWindow : PaymentWindow {
  DistributionWindow() : PaymentWindow("Distributing Payment Detail", {{"?APD:CoPayee", Key::F2, "?LookupCoPayee"}}) {}

  klv::rt::Text<35> CoPayeeName{};

  void name() {
    // An unknown co-payee number shows a blank name here without a message.
    CoPayeeName = klvap::CoPayeeName(APD.CoPayee, false);
    if (w.is_open()) w.display();
  }

  Level Init() override {
    if (const Level l = open_request("UpdatePaymentDistribution"); l != Level::Benign) return l;
    if (refuses_request()) return Level::Notify;
    // The request was already copied by open_request, so clearing the globals loses nothing;
    // UpdatePaymentDistribution sets the response again from Run.
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    if (Request == ViewRecord) w.title = "View Record";
    // Help opens the page of the pending payment form it is opened from, which tells how
    // one line is paid by hand.
    w.help = "html/AP_Select_Invoices.htm#ap_change_pending_payments_button_screen";
    w.add(ControlKind::Prompt, "?APD:AccountDisplay:Prompt", "Line Item Distributed to");
    w.add(ControlKind::String, "?APD:AccountDisplay").bind(klv::rt::ref(APD.AccountDisplay));
    w.add(ControlKind::Prompt, "?APD:PendingPayments:Prompt", "Amount to be Paid");
    w.add(ControlKind::Entry, "?APD:PendingPayments").bind(klv::rt::ref(APD.PendingPayments)).pict("@n-14.2");
    w.add(ControlKind::Prompt, "?APD:CoPayee:Prompt", "Co-Payee (if any)");
    w.add(ControlKind::Entry, "?APD:CoPayee").bind(klv::rt::ref(APD.CoPayee)).pict("@n7b").alert(Key::F2);
    auto& lookup = w.add(ControlKind::Button, "?LookupCoPayee");
    lookup.icon = "Lookup.ico";
    lookup.tip = "Select a Vendor";
    w.add(ControlKind::String, "?CoPayeeName").bind(klv::rt::ref(CoPayeeName));
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    if (Request == ViewRecord)
      for (const char* c : {"?APD:PendingPayments", "?APD:CoPayee", "?LookupCoPayee"}) w.control(c).read_only = true;
    RestorePosition = false;
    SavePosition = false;
    window = &w;
    // Runs before Open so that the name is there when the window first appears; the display call
    // is skipped while the window is closed.
    name();
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    Update();
    if (f == "?APD:CoPayee") {
      // CoPayeeOnFile may replace the typed number with the vendor picked in the browse, so the
      // name is looked up only after it.
      if (!CoPayeeOnFile(APD.CoPayee)) {
        w.select("?APD:CoPayee");
        return Level::Notify;
      }
      name();
    } else if (f == "?LookupCoPayee") {
      // The result can be ignored: a cancelled pick leaves the number as it was, and the name is
      // simply shown again.
      PickCoPayee(APD.CoPayee);
      name();
    } else if (f == "?OK") {
      // Only a change request writes; OK on a viewed line just closes the window.
      if (Request == ChangeRecord && APDETAIL.put() != 0) klv::ui::message(klv::db::error() + " Writing APDetail");
      return close(RequestCompleted);
    } else if (f == "?Cancel") {
      return close(RequestCancelled);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Benign;
  }
};

}  // namespace

void UpdatePaymentDistribution() {
  // Cancelled (or left by an exception): the line in the buffer is as it was handed over.
  klv::abc::BufferGuard keep(APD);
  DistributionWindow win;
  GLOBALRESPONSE = win.Run();
  // Releasing the guard leaves the edited line in APD for the caller; on any other response the
  // guard's destructor restores the earlier contents.
  if (GLOBALRESPONSE == RequestCompleted) keep.Release();
}

}  // namespace klvap
