// The list of checks of the check window: building it from the pending payments with the
// run marks that reserve them, releasing the marks, and the list of hand payments.
#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::checks {

using namespace klvdata;
using klv::rt::by;
using klv::rt::clip;
using klv::rt::Dec;

namespace {

// The activity the check window announces while it is open.
constexpr std::string_view CheckWindowActivity = "posting A/P Checks";
// How long the building and the release wait for another station's writes.
constexpr double MarkWaitSeconds = 5;
// The first run mark of a listing.
constexpr Long FirstRunMark = 11;

// The check window of this program is open.
bool check_window_open = false;
// Every run mark this program has given out since its window opened.
std::set<Long> own_marks;

// Another user of the company has a check window open (a claim of a process of this
// station that no longer runs does not count).
bool other_check_window_open() {
  const klv::abc::BufferGuard keep(NET);
  NETUSER.clear();
  if (NETUSER.set(NETUSER.KeyUserCompany) != 0) return false;
  while (NETUSER.next() == 0) {
    if (clip(NET.CompanyID.view()) != clip(COMPANYID.view())) continue;
    if (is_own_netuser_row(NET)) continue;
    if (clip(NET.Activity.view()) != CheckWindowActivity) continue;
    if (!netuser_process_ended(NET)) return true;
  }
  return false;
}

// Tells the clerk, once for a listing or a release, that the check list's marks could not
// be written, in the data layer's sentence (the server's, a damaged file's) rather than
// its code.
// `why`: the reason taken as the first write failed (what ran after it may have succeeded).
void tell_marks_not_written(bool releasing, const std::string& why) {
  klv::ui::message(releasing ? "The checks of this window could not all be given back: " + why +
                                   "|The next check window gives them back."
                             : "The check list could not be saved: " + why +
                                   "|Close the check window and open it again to list the checks anew.",
                   "Check List Not Saved", klv::ui::MessageIcon::Exclamation);
}

// Why the first mark of a listing or a release could not be written.
std::string mark_failure;

// Writes a payment's mark back (the payment read by its record id): false when the write
// failed (the first failure's reason kept in mark_failure).
bool write_mark(Long record_id, Long mark) {
  APINVPMT.clear();
  APIP.RecordID = record_id;
  if (APINVPMT.get(APINVPMT.KeyRecordID) != 0) return true;
  APIP.Posted = mark;
  if (APINVPMT.put() == 0) return true;
  if (mark_failure.empty()) mark_failure = WhyFileWorkFailed();
  return false;
}

// Releases the marks left in the file (printed 2 and run marks 11 and up): this
// program's own always, the others only while no other check window of a running program
// is open, so a listing of another station keeps its reservations (also the window of a
// station whose lock went with a restart of the server). Answers the highest mark left;
// `failed` set when a mark could not be written.
Long release_stale_marks(bool& failed) {
  const bool others = other_check_window_open();
  std::vector<std::pair<Long, Long>> marked;  // record id, mark
  APINVPMT.clear();
  if (APINVPMT.set(APINVPMT.KeyPosted) == 0) {
    while (APINVPMT.next() == 0 && APIP.Posted != 1 && APIP.Posted != 0) marked.emplace_back(APIP.RecordID, APIP.Posted);
  }
  Long highest = 0;
  for (const auto& [id, mark] : marked) {
    if (!others || own_marks.count(mark) != 0) {
      if (!write_mark(id, 0)) failed = true;
    } else if (mark > highest) {
      highest = mark;
    }
  }
  own_marks.clear();
  return highest;
}

std::string co_payee_name(ULong co_payee) {
  if (co_payee == 0) return {};
  const klv::abc::BufferGuard keep(APVA);
  APVENDORALIAS.clear();
  APVA.VendorID = co_payee;
  if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) != 0) return "(" + std::to_string(co_payee) + ") ";
  return "(" + std::to_string(co_payee) + ") " + clip(APVA.VendorName.view());
}

std::string entry_mask() { return clip(API.JobID.view()) + "   " + clip(API.CostCode.view()); }

bool subcontract_type(std::string_view t) { return t == "S" || t == "R"; }

// Whether the payment in APIP (invoice API) joins the entry.
bool joins(const AvailableRow& e, ULong vendor, Byte kind) {
  if (e.AVOneCheck != 0 || e.AVVendorID != vendor) return false;
  if (e.AVCoPayee != static_cast<ULong>(APIP.CoPayee)) return false;
  if (e.AVRemitTo != API.RemitToID || e.AVEFT != kind) return false;
  if (SeparateChecksBySub == 0) {
    return SeparateChecksByJob == 0 || clip(e.AVJobID.view()) == clip(APIP.JobID.view());
  }
  const std::string et = clip(e.AVType.view());
  const std::string pt = clip(API.Type.view());
  const bool fit = et == pt || (subcontract_type(pt) && subcontract_type(et));
  if (!fit) return false;
  if (subcontract_type(et)) {
    return clip(e.AVJobID.view()) == clip(APIP.JobID.view()) && clip(e.AVEntryMask.view()) == clip(entry_mask());
  }
  return SeparateChecksByJob == 0 || clip(e.AVJobID.view()) == clip(APIP.JobID.view());
}

void colour_rows(auto& queue, auto... bg_fields) {
  const long rows = static_cast<long>(queue.records());
  for (long n = 1; n <= rows; ++n) {
    auto& row = queue.at(n);
    const Long bg = n % 2 == 1 ? GLO::ListBoxGreenBar : -1;
    ((row.*bg_fields = bg), ...);
  }
}

}  // namespace

bool BeginCheckWindow() {
  if (check_window_open) return false;
  check_window_open = true;
  return true;
}

bool CheckWindowIsOpen() { return check_window_open; }

bool KeepCheckRunLock() {
  klv::db::ProcessLockHolder holder;
  if (TryCheckRunLock(&holder) != klv::db::FileLocked) return true;
  klv::ui::message("The connection to the database server was lost meanwhile, and another station began a check run: " +
                       CheckRunInProgress(holder) +
                       "|Nothing more was written for this check run. Close the check window, and print checks once "
                       "the other run has ended.",
                   "Check Run Ended", klv::ui::MessageIcon::Exclamation);
  return false;
}

bool TakeCheckRunLock() {
  if (klvap::TakeCheckRunLock("Only one check run of the company can be open at a time.||Wait for it to end, or close "
                              "and print checks later.",
                              "&Close"))
    return true;
  check_window_open = false;
  return false;
}

void BuildCheckRunQueue() {
  if (!KeepCheckRunLock()) return;
  const klv::ui::WaitCursor wait;
  const klv::abc::BufferGuard keepP(APIP);
  const klv::abc::BufferGuard keepI(API);
  const klv::abc::BufferGuard keepV(APV);
  const klv::abc::BufferGuard keepS(ARS);
  klv::db::Transaction tx;
  (void)tx.begin(MarkWaitSeconds, {&APINVPMT, &APINV, &ARSHIPTO, &APVENDOR});

  AvailableQueue.free();
  PayQueue.free();
  NegativeCheckQueue.free();
  TotalCheckAmounts = 0;
  TotalCheckAmounts2 = 0;

  bool failed = false;
  Long next_mark = std::max(release_stale_marks(failed) + 1, FirstRunMark);

  // The pending payments, read before any is marked (marking moves them in the key).
  std::vector<APINVPMT_Record> pending;
  APINVPMT.clear();
  APIP.Posted = 0;
  if (APINVPMT.set(APINVPMT.KeyPosted, APINVPMT.KeyPosted) == 0) {
    while (APINVPMT.next() == 0 && APIP.Posted == 0) {
      const std::string check_no = clip(APIP.CheckNo.view());
      if (check_no.empty() || check_no == "PreNote") pending.push_back(APIP);
    }
  }

  // Entries by vendor, for the joining tests.
  std::map<ULong, std::vector<long>> by_vendor;
  for (const auto& payment : pending) {
    APIP = payment;
    APINV.clear();
    API.InvoiceID = APIP.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    if (API.RemitToID != 0) {
      ARSHIPTO.clear();
      ARS.RecordID = API.RemitToID;
      if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) != 0 || ARS.VendorID != static_cast<ULong>(API.VendorID)) {
        API.RemitToID = 0;
        if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
      }
    }
    if (API.PrePaid != 0 && API.RetentionToBePosted == 0) continue;
    const auto vendor = static_cast<ULong>(API.VendorID);
    APVENDOR.clear();
    APV.VendorID = vendor;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
      APVENDOR.clear();
      APV.VendorID = vendor;
    }
    const Byte kind = APIP.HandCheck == 3 ? 3 : 0;
    const bool one_check = API.OneCheck != 0 || APV.SeparateChecks != 0;
    const Dec amount = Dec(APIP.AmountPaid) + APIP.RetentionPaid;

    long found = 0;
    for (long pos : by_vendor[vendor]) {
      const AvailableRow& e = AvailableQueue.at(pos);
      if (one_check ? (e.AVOneCheck != 0 && e.AVInvoiceID == static_cast<ULong>(API.InvoiceID)) : joins(e, vendor, kind)) {
        found = pos;
        break;
      }
    }
    Long mark = 0;
    if (found != 0) {
      AvailableRow& e = AvailableQueue.at(found);
      e.AVAmount = Dec(e.AVAmount) + amount;
      if (API.InvoiceDate > e.AVCutoffDate) e.AVCutoffDate = API.InvoiceDate;
      mark = static_cast<Long>(e.AVAPIPID);
    } else {
      auto& b = AvailableQueue.buf;
      b = AvailableRow{};
      b.AVVendorID = vendor;
      b.AVVendorName = APV.VendorName.str();
      b.AVJobID = APIP.JobID;
      b.AVCoPayee = static_cast<ULong>(APIP.CoPayee);
      b.AVCoPayeeName = co_payee_name(b.AVCoPayee);
      b.AVAmount = amount;
      mark = next_mark++;
      b.AVAPIPID = static_cast<ULong>(mark);
      b.AVType = API.Type;
      b.AVEntryMask = entry_mask();
      b.AVCutoffDate = API.InvoiceDate;
      b.AVRemitTo = API.RemitToID;
      b.AVEFT = kind;
      b.AVEFT_Icon = kind == 3 ? 2 : 1;
      b.AVCheckNo = APIP.CheckNo;
      b.AVOneCheck = one_check ? 1 : 0;
      b.AVInvoiceID = one_check ? static_cast<ULong>(API.InvoiceID) : 0;
      AvailableQueue.add();
      by_vendor[vendor].push_back(static_cast<long>(AvailableQueue.records()));
      own_marks.insert(mark);
    }
    APIP = payment;
    APIP.Posted = mark;
    if (APINVPMT.get(APINVPMT.KeyRecordID) == 0) {
      APIP.Posted = mark;
      if (APINVPMT.put() != 0 && !failed) {
        mark_failure = WhyFileWorkFailed();
        failed = true;
      }
    }
  }
  if (tx.owns() && tx.commit() != 0 && !failed) {
    mark_failure = WhyFileWorkFailed();
    failed = true;
  }
  if (failed) tell_marks_not_written(false, mark_failure);
  mark_failure.clear();

  SortAvailableQueue();
  for (long n = static_cast<long>(AvailableQueue.records()); n >= 1; --n) {
    AvailableQueue.get(n);
    if (AvailableQueue.buf.AVAmount < 0) {
      NegativeCheckQueue.buf.NCVendorName = AvailableQueue.buf.AVVendorName.str();
      NegativeCheckQueue.buf.NCAmount = AvailableQueue.buf.AVAmount;
      NegativeCheckQueue.add();
      AvailableQueue.del();
    } else {
      TotalCheckAmounts = Dec(TotalCheckAmounts) + AvailableQueue.buf.AVAmount;
    }
  }
  ColourAvailableList();
  if (NegativeCheckQueue.records() > 0) NegativeCheckQueue.sort(by(&NegativeCheckRow::NCVendorName));
}

void SortAvailableQueue() {
  if (VendorSort == 1) {
    AvailableQueue.sort(by(&AvailableRow::AVEFT), by(&AvailableRow::AVVendorName), by(&AvailableRow::AVJobID),
                        by(&AvailableRow::AVCoPayee));
  } else {
    AvailableQueue.sort(by(&AvailableRow::AVEFT), by(&AvailableRow::AVVendorID), by(&AvailableRow::AVJobID),
                        by(&AvailableRow::AVCoPayee));
  }
}

void ReleaseRunMarks() {
  const klv::abc::BufferGuard keep(APIP);
  klv::db::Transaction tx;
  (void)tx.begin(MarkWaitSeconds, {&APINVPMT});
  // Every mark this program gave out: the listed checks, those moved to the run list and
  // those left out as negative. Payments the run printed carry 2 by now and stay.
  bool failed = false;
  for (Long mark : own_marks) {
    std::vector<Long> ids;
    for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyPosted, mark)) ids.push_back(p.RecordID);
    for (Long id : ids)
      if (!write_mark(id, 0)) failed = true;
  }
  if (tx.owns() && tx.commit() != 0) {
    if (mark_failure.empty()) mark_failure = WhyFileWorkFailed();
    failed = true;
  }
  // A run that another station took over while this one was held up (its lock gone with
  // its connection) is told as such: that is why the marks could not be written.
  if (failed && (HoldsCheckRunLock() || KeepCheckRunLock())) tell_marks_not_written(true, mark_failure);
  mark_failure.clear();
  own_marks.clear();
  AvailableQueue.free();
  PayQueue.free();
}

void EndCheckWindow() {
  ReleaseCheckWindowNumbers();
  ReleaseCheckRunLock();
  check_window_open = false;
}

void BuildHandPaymentList() {
  const klv::abc::BufferGuard keepP(APIP);
  const klv::abc::BufferGuard keepI(API);
  const klv::abc::BufferGuard keepV(APV);
  HandPaymentQueue.free();
  HandPaymentsListed.clear();
  klv::db::Transaction tx;
  (void)tx.begin(MarkWaitSeconds, {&APINVPMT, &APINV, &APVENDOR});
  std::map<std::tuple<std::string, std::string, Long, ULong>, long> lines;
  APINVPMT.clear();
  APIP.Posted = 0;
  if (APINVPMT.set(APINVPMT.KeyPosted, APINVPMT.KeyPosted) == 0) {
    while (APINVPMT.next() == 0 && APIP.Posted == 0) {
      if (APIP.HandCheck != 1 && APIP.HandCheck != 2) continue;
      APINV.clear();
      API.InvoiceID = APIP.InvoiceID;
      const ULong vendor = APINV.get(APINV.KeyInvoiceID) == 0 ? static_cast<ULong>(API.VendorID)
                                                             : static_cast<ULong>(APIP.VendorID);
      APVENDOR.clear();
      APV.VendorID = vendor;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APV.VendorName = "";
      const Dec amount = Dec(APIP.AmountPaid) + APIP.RetentionPaid;
      HandPaymentsListed.push_back(APIP.RecordID);
      const auto key = std::make_tuple(clip(APIP.CheckingAccount.view()), clip(APIP.CheckNo.view()), APIP.PaidDate, vendor);
      if (auto it = lines.find(key); it != lines.end()) {
        auto& row = HandPaymentQueue.at(it->second);
        row.HCCheckAmount = Dec(row.HCCheckAmount) + amount;
        continue;
      }
      auto& b = HandPaymentQueue.buf;
      b = HandPaymentRow{};
      b.HCVendorID = vendor;
      b.HCVendorName = APV.VendorName.str();
      const std::string number = clip(APIP.CheckNo.view());
      b.HCPaidBy = klv::rt::is_numeric(number) ? "Ck #" + number : number;
      b.HCCheckAmount = amount;
      b.HCCheckDate = APIP.PaidDate;
      b.HCCheckingAccount = APIP.CheckingAccount;
      b.HCCheckNumber = APIP.CheckNo;
      HandPaymentQueue.add();
      lines[key] = static_cast<long>(HandPaymentQueue.records());
    }
  }
  if (tx.owns()) (void)tx.commit();
  HandPaymentQueue.sort(by(&HandPaymentRow::HCCheckNumber));
  ColourHandPaymentList();
}

void ColourAvailableList() {
  colour_rows(AvailableQueue, &AvailableRow::AVVendorID_NBG, &AvailableRow::AVVendorName_NBG,
              &AvailableRow::AVJobID_NBG, &AvailableRow::AVCoPayeeName_NBG, &AvailableRow::AVEFT_NBG,
              &AvailableRow::AVAmount_NBG);
}

void ColourPayList() {
  colour_rows(PayQueue, &PayRow::PayVendorID_NBG, &PayRow::PayVendorName_NBG, &PayRow::PayAmount_NBG);
}

void ColourHandPaymentList() {
  colour_rows(HandPaymentQueue, &HandPaymentRow::HCVendorID_NBG, &HandPaymentRow::HCVendorName_NBG,
              &HandPaymentRow::HCPaidBy_NBG, &HandPaymentRow::HCCheckAmount_NBG, &HandPaymentRow::HCCheckDate_NBG,
              &HandPaymentRow::HCCheckingAccount_NBG);
}

}  // namespace klvap::checks
