// The company's named locks for writes that rest on what they read.
#include "siblings/klvmisc/write_locks.hpp"

#include <string>

#include "klvdata/globals.hpp"
#include "platform/db/named_lock.hpp"

namespace klvmisc {

namespace {

int hold(const std::string& what) {
  return klv::db::hold_transaction_lock(what + " of " + klvdata::COMPANYID.clipped());
}

}  // namespace

int HoldInvoiceNumbersLock() { return hold("invoice numbers"); }

int HoldInvoiceBatchLock(long batch) { return hold("invoice batch " + std::to_string(batch)); }

int HoldPurchaseOrderLock(long poid) { return hold("purchase order " + std::to_string(poid)); }

int HoldOrderNumbersLock() { return hold("purchase order numbers"); }

}  // namespace klvmisc
