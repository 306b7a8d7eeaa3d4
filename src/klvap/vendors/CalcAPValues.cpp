// A vendor's open balance summed over its posted invoices.
#include "klvap/vendors/CalcAPValues.hpp"

#include "klvdata/files/APINV.hpp"
#include "platform/db/errors.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::Decimal;

int CalcAPValues(klv::rt::ULong vendorId, Decimal<15, 2>& balance) {
  Decimal<15, 2> total;
  APINV.clear();
  API.VendorID = static_cast<klv::rt::Long>(vendorId);
  int rc = APINV.set(APINV.KeyVendorID, APINV.KeyVendorID);
  while (rc == 0 && (rc = APINV.next()) == 0) {
    if (static_cast<klv::rt::ULong>(API.VendorID) != vendorId) break;
    total += API.ApprovedAmount - API.Payments - API.RetentionBillingsApplied - API.DiscountTaken;
  }
  // The end of the invoices is the sum; any other answer is a read that failed (a damaged
  // page gave 90 here, and the balance shown was the sum of the rows read before it).
  if (rc != 0 && rc != klv::db::RecordNotAvailable) return rc;
  balance = total;
  return 0;
}

Decimal<15, 2> CalcAPValues(klv::rt::ULong vendorId, klv::rt::UShort /*unused*/) {
  Decimal<15, 2> total;
  (void)CalcAPValues(vendorId, total);
  return total;
}

}  // namespace klvap
