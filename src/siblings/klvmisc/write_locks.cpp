// The company's named locks for writes that rest on what they read.
#include "siblings/klvmisc/write_locks.hpp"

#include <chrono>
#include <string>
#include <thread>

#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/named_lock.hpp"
#include "platform/ui/driver.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

namespace klvmisc {

namespace {

std::string lock_name(const std::string& what) { return what + " of " + klvdata::COMPANYID.clipped(); }

int hold(const std::string& what) { return klv::db::hold_transaction_lock(lock_name(what)); }

}  // namespace

int HoldInvoiceNumbersLock() { return hold("invoice numbers"); }

int HoldInvoiceBatchLock(long batch) { return hold("invoice batch " + std::to_string(batch)); }

int HoldInvoiceBatchLockTelling(long batch, double seconds, const std::string& waiting) {
  if (!klv::ui::installed_driver()) return HoldInvoiceBatchLock(batch);
  const std::string name = lock_name("invoice batch " + std::to_string(batch));
  return AwaitTelling(seconds, waiting, [&](double s) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    for (;;) {
      const int rc = klv::db::try_transaction_lock(name);
      if (rc != klv::db::FileLocked || std::chrono::steady_clock::now() >= until) return rc;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
}

int HoldPurchaseOrderLock(long poid) { return hold("purchase order " + std::to_string(poid)); }

int HoldOrderNumbersLock() { return hold("purchase order numbers"); }

int HoldVendorLock(long vendor) { return hold("vendor " + std::to_string(vendor)); }

int HoldCheckNumbersLock(const std::string& account) { return hold("check numbers of account " + account); }

int HoldLienWaiverCheckLock(const std::string& check) { return hold("lien waivers of check " + check); }
// A writer of one vendor's rows shares the lock of all vendors' rows with the others, so
// only a writer of all of them waits for it (and it for that writer).
int HoldVendorHistoryLock(long vendor) {
  if (const int rc = klv::db::hold_shared_transaction_lock(lock_name("1099 history of every vendor")); rc != 0) return rc;
  return hold("1099 history of vendor " + std::to_string(vendor));
}

int HoldEveryVendorHistoryLock() { return hold("1099 history of every vendor"); }

}  // namespace klvmisc
