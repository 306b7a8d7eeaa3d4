// The check run's writes to the payments and the check history kept until its posting on a
// company file (see CheckRunModule.hpp).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/abc/buffer_guard.hpp"

namespace klvap::checks {

namespace {

// Makes the check run's payment and history writes at once, or, while this flag is set, queues
// them in memory. ApplyHeldRunWrites later replays the queues, payments first and then history,
// each in the order it was queued. HoldRunWrites must come before the run's first write, because
// it empties both queues whichever way it switches.
bool held = false;

struct PaymentChange {
  Long record_id = 0;
  std::function<void(klvdata::APINVPMT_Record&)> change;
  // Empty when the caller gave no earlier reading; the change is then applied without a
  // comparison.
  std::optional<klvdata::APINVPMT_Record> as_read;
  std::string check;
};

// Whether the payment still pays what the run read.
bool pays_as_read(const klvdata::APINVPMT_Record& now, const klvdata::APINVPMT_Record& read) {
  return now.AmountPaid == read.AmountPaid && now.DiscountTaken == read.DiscountTaken &&
         now.RetentionPaid == read.RetentionPaid && now.VendorID == read.VendorID && now.InvoiceID == read.InvoiceID;
}
std::vector<PaymentChange> payment_changes;
std::vector<klvdata::APCHIST_Record> history_rows;

// The payment read by its record id, changed and written back: 0 (also when it is gone),
// else the write's code.
int change_payment(Long record_id, const std::function<void(klvdata::APINVPMT_Record&)>& change) {
  using namespace klvdata;
  APINVPMT.clear();
  APIP.RecordID = record_id;
  if (APINVPMT.get(APINVPMT.KeyRecordID) != 0) return 0;
  change(APIP);
  return APINVPMT.put();
}

}  // namespace

bool RunWritesHeld() { return held; }

void HoldRunWrites(bool hold) {
  held = hold;
  ForgetHeldRunWrites();
}

void WriteRunPayment(Long record_id, const std::function<void(klvdata::APINVPMT_Record&)>& change,
                     const klvdata::APINVPMT_Record* as_read, const std::string& check) {
  if (held) {
    payment_changes.push_back({record_id, change, as_read ? std::optional(*as_read) : std::nullopt, check});
    return;
  }
  // change_payment loads the payment over APIP, so the caller's record is kept and put back.
  const klv::abc::BufferGuard keep(klvdata::APIP);
  (void)change_payment(record_id, change);
}

void AddRunHistory() {
  using namespace klvdata;
  if (held) {
    // A copy, because APCH is refilled for the next row.
    history_rows.push_back(APCH);
    return;
  }
  (void)APCHIST.add();
}

// Stops at the first failing write and returns its code with both queues still filled; nothing
// here undoes the writes before it.
int ApplyHeldRunWrites(std::vector<std::string>& changed) {
  using namespace klvdata;
  const klv::abc::BufferGuard keepPayment(APIP);
  const klv::abc::BufferGuard keepHistory(APCH);
  for (const PaymentChange& c : payment_changes) {
    if (c.as_read) {
      APINVPMT.clear();
      APIP.RecordID = c.record_id;
      if (APINVPMT.get(APINVPMT.KeyRecordID) == 0 && !pays_as_read(APIP, *c.as_read)) {
        // A payment read at 500.00 that now holds 450.00 is left alone. Its check is listed once,
        // however many of its payments differ.
        if (std::find(changed.begin(), changed.end(), c.check) == changed.end()) changed.push_back(c.check);
        continue;
      }
    }
    if (const int rc = change_payment(c.record_id, c.change); rc != 0) return rc;
  }
  for (const APCHIST_Record& row : history_rows) {
    APCH = row;
    if (const int rc = APCHIST.add(); rc != 0) return rc;
  }
  ForgetHeldRunWrites();
  return 0;
}

void ForgetHeldRunWrites() {
  payment_changes.clear();
  history_rows.clear();
}

}  // namespace klvap::checks
