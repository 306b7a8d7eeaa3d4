// A vendor's open balance summed over its posted invoices.
#include "klvap/vendors/CalcAPValues.hpp"

#include "klvdata/files/APINV.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::Decimal;

Decimal<15, 2> CalcAPValues(klv::rt::ULong vendorId, klv::rt::UShort /*unused*/) {
  Decimal<15, 2> total;
  APINV.clear();
  API.VendorID = static_cast<klv::rt::Long>(vendorId);
  APINV.set(APINV.KeyVendorID, APINV.KeyVendorID);
  while (APINV.next() == 0) {
    if (static_cast<klv::rt::ULong>(API.VendorID) != vendorId) break;
    total += API.ApprovedAmount - API.Payments - API.RetentionBillingsApplied - API.DiscountTaken;
  }
  return total;
}

}  // namespace klvap
