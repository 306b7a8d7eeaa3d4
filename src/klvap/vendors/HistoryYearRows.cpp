// The checks of a vendor's 1099 history row for a year that its writers by hand make: one
// row a vendor and year, looked for before the save and again inside its transaction under
// the lock of the vendor's rows.
#include "klvap/vendors/HistoryYearRows.hpp"

#include <string>

#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::tax1099 {

namespace {

// The row on file for the vendor and year in the buffer, into `found` (the buffer as it
// was): the read's code, 0 when there is one.
int RowOfVendorAndYear(APHIST_Record& found) {
  const klv::abc::BufferGuard keep(APH);
  const auto vendor = APH.VendorID;
  const auto year = APH.Year;
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = year;
  const int rc = APHIST.get(APHIST.KeyVendorYear);
  if (rc == 0) found = APH;
  return rc;
}

std::string RowNamed(const APHIST_Record& row) {
  return "Vendor " + std::to_string(row.VendorID) + " already has its 1099 row for " + std::to_string(row.Year) +
         ", with the amount paid " + AmountText(row.Amount);
}

}  // namespace

std::string AmountText(const klv::rt::Decimal<15, 2>& a) {
  std::string s = klv::rt::format(a, "n20.2");
  const auto at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : klv::rt::clip(s.substr(at));
}

std::string RowAlreadyOnFile() {
  APHIST_Record onFile;
  if (RowOfVendorAndYear(onFile) != 0) return {};
  return RowNamed(onFile) + ".|A vendor has one row a year: change that row instead.";
}

std::string HoldVendorRows(klv::rt::ULong vendor) {
  if (const int rc = klvmisc::HoldVendorHistoryLock(static_cast<long>(vendor)); rc != 0 && rc != klv::db::NoTransaction)
    return klv::db::error() + " Locking APHist";
  return {};
}

std::string SecondRowMeanwhile() {
  if (std::string failed = HoldVendorRows(APH.VendorID); !failed.empty()) return failed;
  APHIST_Record onFile;
  if (const int rc = RowOfVendorAndYear(onFile); rc != 0) {
    if (rc == klv::db::RecordNotFound) return {};
    return klv::db::error() + " Getting APHist";
  }
  return RowNamed(onFile) +
         ": it was added at another station while this form was open.|Nothing was saved: change that row instead.";
}

}  // namespace klvap::tax1099
