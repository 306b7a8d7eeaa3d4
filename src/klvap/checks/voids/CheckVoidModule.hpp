#pragma once
// The check voids' module state, one set per process: the list of checks being voided
// (rebuilt by the void browse before it opens the void form, read by the form's check
// list) and the batch that receives unposted invoice copies (set by the batch dialog,
// read by the posting).
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::checkvoids {

struct VoidingRow {
  klv::rt::ULong VQVendor = 0;
  klv::rt::Text<20> VQCheckNo{};
  klv::rt::Text<12> VQCheckingAccount{};
  klv::rt::ULong VQAPIPID = 0;
  KLV_QUEUE_FIELDS(&VoidingRow::VQVendor, &VoidingRow::VQCheckNo, &VoidingRow::VQCheckingAccount,
                   &VoidingRow::VQAPIPID)
};

// The checks of the unposted voids: vendor, check number, checking account and, for a
// card payment ("Card"), the payment's id (0 for every other check).
klv::rt::Queue<VoidingRow>& VoidingQueue();

// True when the list holds this check.
bool BeingVoided(klv::rt::ULong vendor, const std::string& check, const std::string& account, klv::rt::ULong apipid);

// The batch for unposted invoice copies of method 'B' (kept between postings).
klv::rt::UShort& VoidBatchNumber();

// Rebuilds the list from the unposted APVOID rows.
void BuildVoidingQueue();

// "Supply Batch Number": leaves the chosen batch in VoidBatchNumber().
void GetBatchNumber();

// BADTYPE := '!' when a fiscal period an unposted void touches is not open: the period of
// the check's payment, and for methods 'V' and 'B' the period its invoice was posted in; a
// period or invoice that cannot be found counts as open. Blank otherwise.
void CheckVoidPeriodsOpen();

// One invoice a check paid, as the void form lists it.
struct PaidInvoice {
  klv::rt::ULong invoice = 0;
  std::string number, description;
  klv::rt::Decimal<15, 2> paid{};
};

// What the payables records say a check paid: the posted payments of the check's ledger
// row `gltid` on invoices of `vendor` (amount paid plus retention paid), by invoice in
// ascending id, and whether the check left an invoice it paid not settled by that payment
// or paid a retention payment invoice (then only method 'R' may void it).
struct CheckPayments {
  std::vector<PaidInvoice> invoices;
  klv::rt::Decimal<15, 2> net{};
  bool partial = false;
};
CheckPayments ReadCheckPayments(klv::rt::ULong vendor, klv::rt::ULong gltid);

// The amount the general ledger holds for a check: the row's amount when it credits the
// account, negated otherwise; 0 when the row is not on file (the row stays in GLT).
klv::rt::Decimal<15, 2> LedgerAmount(klv::rt::ULong gltid);

}  // namespace klvap::checkvoids
