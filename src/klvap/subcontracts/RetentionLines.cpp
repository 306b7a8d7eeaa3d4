// The retention payment invoice's subcontract: its billing position, the retention held
// on its posted invoices, the lines (one per posted invoice still holding retention), the
// spreads of the payment over them, and the station's copy of a saved invoice's lines that
// the clerk edits until OK.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "klvap/subcontracts/Retention.hpp"
#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice_Form.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/line_copies.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::retention_form {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::ui::MessageIcon;

namespace {

// A line of the invoice with the posted invoice it releases.
struct LineState {
  klv::rt::ULong detail = 0;
  klv::rt::Long date = 0;
  Dec outstanding;
};

std::vector<LineState> LineStates(klv::rt::ULong invoice) {
  std::vector<LineState> out;
  const klv::abc::BufferGuard keep(API);
  for (const auto& l : LinesOf(invoice)) {
    LineState s;
    s.detail = l.DetailID;
    APINV.clear();
    API.InvoiceID = l.RecInvID;
    if (APINV.get(APINV.KeyInvoiceID) == 0) {
      s.date = API.InvoiceDate;
      s.outstanding = API.Retention - API.RetentionBillingsApplied;
    }
    out.push_back(s);
  }
  return out;
}

// Writes one line's reconciled amount; a failed write is told and the spread goes on.
void SaveLineAmount(klv::rt::ULong detail, const Dec& amount) {
  const klv::abc::BufferGuard keep(APDB);
  APDETB.clear();
  APDB.DetailID = detail;
  if (APDETB.get(APDETB.KeyDetailID) != 0) return;
  APDB.AmtRec = amount;
  if (APDETB.put() != 0) klv::ui::message(klv::db::error() + " Saving APDetB");
}

}  // namespace

namespace {

// The process lock a station holds while its clerk edits the copy numbered `number`:
// another station tells a copy in use from one whose program ended.
std::string DraftLock(klv::rt::ULong number) {
  return "unconfirmed retention lines " + std::to_string(number) + " of " + clip(COMPANYID);
}

// Removes the lines of the copy `number` (only lines marked unconfirmed). 0, or the error.
int RemoveDraftLines(klv::rt::ULong number) {
  const klv::abc::BufferGuard keep(APDB);
  for (const auto& l : LinesOf(number)) {
    if (clip(l.DetailType) != kUnconfirmedLine) continue;
    APDETB.clear();
    APDB.DetailID = l.DetailID;
    if (APDETB.get(APDETB.KeyDetailID) != 0) continue;
    if (const int rc = APDETB.remove(); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

void SettleEndedDrafts() {
  std::set<klv::rt::ULong> copies;
  {
    const klv::abc::BufferGuard keep(APDB);
    klv::db::View v(APDETB);
    v.project(APDETB, {"DetailID", "InvoiceID", "DetailType"});
    v.filter(std::string("APDB:DetailType='") + kUnconfirmedLine + "'");
    if (v.open() == 0)
      while (v.next() == 0)
        if (clip(APDB.DetailType) == kUnconfirmedLine) copies.insert(APDB.InvoiceID);
  }
  for (const klv::rt::ULong number : copies) {
    if (klv::db::process_lock_held(DraftLock(number))) continue;
    klv::db::Transaction tx;
    (void)tx.begin(5, {&APDETB});
    if (RemoveDraftLines(number) != 0) {
      klv::ui::message(klv::db::error() + " Deleting APDetB");
      if (tx.owns()) tx.rollback();
      continue;
    }
    if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Deleting APDetB");
  }
}

klv::rt::ULong Form::LinesID() const {
  return Draft.valid() ? kCopyNumbers + static_cast<klv::rt::ULong>(Draft.number)
                       : static_cast<klv::rt::ULong>(APIB.InvoiceID);
}

namespace {

// The data layer's sentence for the failure just met (a server's refusal or its connection
// lost, the company's files kept locked by another station past the wait); empty when it
// has none.
std::string FailureJustMet() {
  return klv::db::errorcode() != 0 ? klv::db::last_failure().sentence : std::string();
}

}  // namespace

bool Form::OpenDraft() {
  // The copy's number: a line number reserved for it, in the upper half of the numbers,
  // where no invoice is numbered; so no invoice ever shows a copy's lines, and no two
  // copies in use share a number.
  klv::db::Reservation number;
  {
    const klv::abc::BufferGuard keep(APDB);
    APDETB.clear();
    if (klv::db::reserve_number(APDETB, APDETB.KeyDetailID, number) != 0) {
      HoldLines(FailureJustMet());
      return false;
    }
  }
  if (number.number <= 0 || number.number >= static_cast<std::int64_t>(kCopyNumbers)) {
    (void)klv::db::release_number(number);
    HoldLines({});
    return false;
  }
  const klv::rt::ULong copy = kCopyNumbers + static_cast<klv::rt::ULong>(number.number);
  // The lock first, so that no station takes the copy for one whose program ended.
  if (const int rc =
          klv::db::take_process_lock(DraftLock(copy), "retention payment invoice " + std::to_string(APIB.InvoiceID));
      rc != 0) {
    // Held by another program: nothing the data layer can say of it in a sentence.
    const std::string why = rc == klv::db::FileLocked ? std::string() : FailureJustMet();
    (void)klv::db::release_number(number);
    HoldLines(why);
    return false;
  }
  const klv::abc::BufferGuard keep(APDB);
  klv::db::Transaction tx;
  (void)tx.begin(5, {&APDETB});
  bool copied = true;
  std::string why;
  for (const auto& l : LinesOf(APIB.InvoiceID)) {
    APDB = l;
    APDB.DetailID = 0;
    APDB.InvoiceID = copy;
    APDB.DetailType = kUnconfirmedLine;
    if (APDETB.add() != 0) {
      copied = false;
      why = FailureJustMet();
      break;
    }
  }
  if (copied && tx.owns()) {
    copied = tx.commit() == 0;
    if (!copied) why = FailureJustMet();
  } else if (tx.owns()) {
    tx.rollback();
  }
  if (!copied) {
    // A rollback forgets the records read before it: the invoice is read again as it
    // stands, so that OK saves what the clerk changes of it.
    {
      const APINVB_Record opened = APIB;
      if (APINVB.get(APINVB.KeyInvoiceID) != 0) APIB = opened;
    }
    // Without a transaction a part of the copy may be on file.
    (void)RemoveDraftLines(copy);
    klv::db::release_process_lock(DraftLock(copy));
    (void)klv::db::release_number(number);
    HoldLines(why);
    return false;
  }
  Draft = number;
  return true;
}

void Form::HoldLines(std::string why) {
  LinesHeld = true;
  LinesHeldWhy = std::move(why);
  // As when the invoice is only viewed: the list edits no line.
  LineEdit.reset();
  Lines.Request = ViewRecord;
  HideReconcile();
  // Whatever builds the lines again or spreads the payment over them.
  for (const char* c : {"?APIB:JOBID", "?CALLLOOKUP", "?APIB:COSTCODE", "?CALLLOOKUP:2", "?APIB:CHANGEORDER",
                        "?CALLLOOKUP:CO", "?THISINVOICEAMOUNT", "?APPORTIONPERCENT", "?APPORTIONOLDEST"})
    w_.control(c).disabled = true;
}

bool Form::TellLinesHeld() const {
  if (!LinesHeld) return false;
  klv::ui::message("The lines of this invoice could not be set aside for the change." +
                       (LinesHeldWhy.empty() ? std::string() : "  " + LinesHeldWhy) +
                       "|The lines cannot be changed in this opening; nothing of them was written.  The rest of the "
                       "invoice may be changed and saved; to change its lines, close it and open it again.",
                   "Lines Cannot Be Changed", MessageIcon::Exclamation);
  return true;
}

std::string Form::ConfirmDraft() {
  if (!Draft.valid()) return {};
  const klv::abc::BufferGuard keep(APDB);
  for (const auto& l : LinesOf(APIB.InvoiceID)) {
    APDETB.clear();
    APDB.DetailID = l.DetailID;
    if (APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() != 0) return klv::db::error() + " Deleting APDetB";
  }
  for (const auto& l : LinesOf(LinesID())) {
    APDETB.clear();
    APDB.DetailID = l.DetailID;
    if (APDETB.get(APDETB.KeyDetailID) != 0) return klv::db::error() + " Getting APDetB";
    APDB.InvoiceID = APIB.InvoiceID;
    APDB.DetailType = "";
    if (APDETB.put() != 0) return klv::db::error() + " Saving APDetB";
  }
  return {};
}

void Form::DropDraft() {
  if (!Draft.valid()) return;
  const klv::rt::ULong copy = LinesID();
  {
    klv::db::Transaction tx;
    (void)tx.begin(5, {&APDETB});
    if (RemoveDraftLines(copy) != 0) {
      klv::ui::message(klv::db::error() + " Deleting APDetB");
      if (tx.owns()) tx.rollback();
    } else if (tx.owns() && tx.commit() != 0) {
      klv::ui::message(klv::db::error() + " Deleting APDetB");
    }
  }
  // A copy left on file is settled at another open, once the lock is gone.
  klv::db::release_process_lock(DraftLock(copy));
  (void)klv::db::release_number(Draft);
  Draft = {};
}

bool Form::AnotherRetentionInvoice() const {
  const klv::abc::BufferGuard keep(APIB1);
  const std::string job = clip(APIB.JobID);
  const std::string code = clip(APIB.CostCode);
  APIBALIAS.clear();
  APIB1.JobID = job;
  if (APIBALIAS.set(APIBALIAS.KeyJobID, APIBALIAS.KeyJobID) != 0) return false;
  while (APIBALIAS.next() == 0 && clip(APIB1.JobID) == job)
    if (APIB1.InvoiceID != APIB.InvoiceID && clip(APIB1.Type) == "R" && clip(APIB1.CostCode) == code) return true;
  return false;
}

void Form::CalcRetentionBillingPosition() {
  const std::string job = clip(APIB.JobID);
  const std::string code = clip(APIB.CostCode);
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = code;
  const bool have = JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
                    clip(JCC.JobID) == job && clip(JCC.EntryMask) == code;
  if (!have) JCCOST.clear();
  Dec base(0);
  if (APIB.CODID == 0) {
    OriginalBudget = JCC.OriginalBudget;
    CurrentBudget = JCC.CurrentBudget;
    OriginalUnitBudget = JCC.OriginalUnitBudget;
    CurrentUnitBudget = JCC.CurrentUnitBudget;
    ChangeOrders = JCC.ChangeOrders;
    ChangeOrderUnits = JCC.ChangeOrderUnits;
    UnitsToDate = JCC.UnitsToDate;
    PriorBillingAmount = JCC.CostToDate - JCC.ExcludedToDate;
    base = JCC.CurrentBudget;
  } else {
    OriginalBudget = 0;
    CurrentBudget = 0;
    OriginalUnitBudget = 0;
    CurrentUnitBudget = 0;
    const klv::abc::BufferGuard keep(JCCOD);
    JCCOD_FILE.clear();
    JCCOD.CODID = APIB.CODID;
    if (JCCOD_FILE.get(JCCOD_FILE.KeyCODID) != 0) JCCOD_FILE.clear();
    ChangeOrders = JCCOD.BudgetRevisionAmt;
    ChangeOrderUnits = JCCOD.RevisionUnits;
    UnitsToDate = JCCOD.UnitsToDate;
    PriorBillingAmount = JCCOD.CostToDate - JCCOD.ExcludedToDate;
    base = JCCOD.BudgetRevisionAmt;
  }
  // What the other unposted subcontract invoices of the line bill, read from the alias so
  // that nothing of this invoice is written before OK.
  {
    if (!job.empty())
      for (const auto& other : klv::db::rows(APIBALIAS, APIBALIAS.KeyJobID, job))
        if (other.InvoiceID != APIB.InvoiceID && clip(other.Type) == "S" && clip(other.CostCode) == code &&
            other.CODID == APIB.CODID)
          PriorBillingAmount += other.ApprovedAmount;
  }
  PriorBillingPercent = base.is_zero() ? 0.0 : PriorBillingAmount.to_double() / base.to_double() * 100;
  if (APIB.CODID == 0) {
    OriginalContract = JCC.CurrentBudget - JCC.ChangeOrders;
    OriginalQuantity = JCC.CurrentUnitBudget - JCC.ChangeOrderUnits;
  }
  if (window) w_.display();
}

void Form::ShowRetentionChangeOrder() {
  ChangeOrderDescription = "";
  {
    const klv::abc::BufferGuard keepD(JCCOD);
    const klv::abc::BufferGuard keepH(JCCOH);
    if (subcontracts::ReadChangeOrderLine(APIB.CODID)) {
      ChangeOrderDescription = JCCOH.Description.str().substr(0, 40);
      if (clip(APIB.ChangeOrder).empty()) APIB.ChangeOrder = JCCOH.ChangeOrderNo;
    }
  }
  if (window) {
    const bool order = !clip(ChangeOrderDescription).empty();
    for (const char* c : {"?ORIGINAL:PROMPT", "?ORIGINALCONTRACT", "?ORIGINALQUANTITY", "?CURRENT:PROMPT",
                          "?CURRENTBUDGET", "?CURRENTUNITBUDGET"})
      w_.control(c).hidden = order;
    w_.control("?CHANGEORDERS:PROMPT").text = order ? "This Change Order" : "Change Orders";
  }
  CalcRetentionBillingPosition();
}

void Form::CalcRetainedToDate() {
  RetainedAmount = 0;
  const std::string job = clip(APIB.JobID);
  const std::string code = clip(APIB.CostCode);
  {
    for (const auto& invoice : klv::db::rows(APINV, APINV.KeyJobCostCode, job, code))
      RetainedAmount += invoice.Retention - invoice.RetentionBillingsApplied;
  }
  RecalcRetInvoiceTotals();
}

void Form::BuildRetentionLines() {
  if (TellLinesHeld()) return;
  TotalRec = 0;
  for (const auto& l : LinesOf(LinesID())) {
    APDETB.clear();
    APDB.DetailID = l.DetailID;
    if (APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APDetB");
  }
  const std::string job = clip(APIB.JobID);
  const std::string code = clip(APIB.CostCode);
  std::vector<APINV_Record> released;
  {
    if (!job.empty())
      for (const auto& invoice : klv::db::rows(APINV, APINV.KeyJobCostCode, job, code))
        if (static_cast<klv::rt::Long>(invoice.CODID) == APIB.CODID && invoice.Posted == 1 &&
            invoice.Retention != invoice.RetentionBillingsApplied)
          released.push_back(invoice);
  }
  {
    const klv::abc::BufferGuard keep(APDB);
    for (const auto& inv : released) {
      APDETB.clear();
      APDB.InvoiceID = LinesID();
      if (Draft.valid()) APDB.DetailType = kUnconfirmedLine;
      APDB.RecInvID = inv.InvoiceID;
      APDB.AmtRec = inv.Retention - inv.RetentionBillingsApplied;
      TotalRec += APDB.AmtRec;
      if (APDETB.add() != 0) klv::ui::message("Error Inserting APDetB");
    }
  }
  Reset(true);
}

void Form::RecalcRetInvoiceTotals() {
  GrossAmount = ThisInvoiceAmount;
  BackCharges = APIB.WCSurchargeAmount + APIB.BackCharged;
  APIB.ApprovedAmount = ThisInvoiceAmount - BackCharges;
  NetAmount = GrossAmount - BackCharges;
  APIB.Discount =
      Dec::from_double((APIB.ApprovedAmount - APIB.NonDiscountable).to_double() * DiscountRate / 100).round(2);
  if (window) {
    const bool discount = !APIB.Discount.is_zero();
    w_.control("?APIB:DISCOUNT:PROMPT:2").hidden = !discount;
    w_.control("?APIB:DISCOUNT:2").hidden = !discount;
    w_.display();
  }
}

// "Retention to be Paid" accepted: the payment is held to what the lines' invoices still
// hold, then spread over the lines.
void Form::TakeThisInvoiceAmount() {
  if (TellLinesHeld()) {
    // The payment stays what the lines as saved release.
    ThisInvoiceAmount = 0;
    for (const auto& l : LinesOf(LinesID())) ThisInvoiceAmount += l.AmtRec;
    RecalcRetInvoiceTotals();
    return;
  }
  const auto lines = LineStates(LinesID());
  Dec outstanding(0);
  for (const auto& l : lines) outstanding += l.outstanding;
  if (ThisInvoiceAmount > outstanding) {
    Beep();
    klv::ui::message("You cannot select more retention for reconciliation than has been actually retained.",
                     "Retention Payment Amount Too High", MessageIcon::Exclamation);
    ThisInvoiceAmount = outstanding;
    w_.display("?THISINVOICEAMOUNT");
    return;
  }
  if (ThisInvoiceAmount == outstanding) {
    for (const auto& l : lines) SaveLineAmount(l.detail, l.outstanding);
    Reset(true);
  } else if (lines.size() == 1) {
    SaveLineAmount(lines.front().detail, ThisInvoiceAmount);
    Reset(true);
  } else if (!lines.empty()) {
    const int a = klv::ui::message("Please select the method for apportioning this retention payment to the invoices "
                                   "with outstanding retention.",
                                   "Select Method for Apportioning Payment", MessageIcon::Information,
                                   "&Percentage|&Oldest First");
    if (a == 2) ApportionRetentionOldestFirst();
    else ApportionRetentionByPercent();
  }
  RecalcRetInvoiceTotals();
}

void Form::ApportionRetentionByPercent() {
  if (AcceptAll || TellLinesHeld()) return;
  const auto lines = LineStates(LinesID());
  std::vector<Dec> outstanding;
  for (const auto& l : lines) outstanding.push_back(l.outstanding);
  const auto shares = subcontracts::ApportionByPercent(ThisInvoiceAmount, outstanding);
  for (std::size_t i = 0; i < lines.size(); ++i) SaveLineAmount(lines[i].detail, shares[i]);
  Reset(true);
}

void Form::ApportionRetentionOldestFirst() {
  if (AcceptAll || TellLinesHeld()) return;
  const auto lines = LineStates(LinesID());
  std::vector<subcontracts::OutstandingRetention> queue;
  for (const auto& l : lines) queue.push_back({l.date, l.outstanding});
  const auto shares = subcontracts::ApportionOldestFirst(ThisInvoiceAmount, queue);
  for (std::size_t i = 0; i < lines.size(); ++i) SaveLineAmount(lines[i].detail, shares[i]);
  Reset(true);
}

}  // namespace klvap::retention_form
