// The aging module's one set of state per process and the claim that lets one aging run
// at a time use it.
#include "klvap/aging/AgingModule.hpp"

#include <atomic>

namespace klvap::aging {

namespace {
std::atomic<bool> running{false};
}  // namespace

AgingModule& Aging() {
  static AgingModule module;
  return module;
}

void ListedInvoice::Take(const PQRecord& r, ULong recordId) {
  VENDORID = r.PQVENDORID;
  VENDORNAME = r.PQVENDORNAME;
  INVOICENO = r.PQINVOICENO;
  JOB = r.PQJOBID;
  DATE = r.PQINVOICEDATE;
  FPLABEL = r.PQFPPOSTEDLABEL;
  REF = r.PQINVOICEID;
  FISCALPERIOD = r.PQFPPOSTED;
  RECORDID = recordId;
}

void AgingModule::ResetProduction() {
  PQ.clear();
  TIQ.clear();
  TVQ.clear();
  TJQ.clear();
  GJQ.clear();
  NUMBEROFINVOICES = NUMBEROFJOBS = VendorCount = 0;
  AgingBarCounter = 0;
}

AgingRun::AgingRun() {
  bool expected = false;
  claimed_ = running.compare_exchange_strong(expected, true);
}

AgingRun::~AgingRun() {
  if (claimed_) running.store(false);
}

}  // namespace klvap::aging
