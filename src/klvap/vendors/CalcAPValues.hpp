#pragma once
// The open balance of one vendor: what is still owed on all of its posted invoices.
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// Sums ApprovedAmount - Payments - RetentionBillingsApplied - DiscountTaken over every
// posted invoice of the vendor (APINV through KeyVendorID). The second argument is kept
// for callers of the exported interface and has no effect. APINV must be usable; its
// buffer and position are left wherever the scan stopped.
klv::rt::Decimal<15, 2> CalcAPValues(klv::rt::ULong vendorId, klv::rt::UShort unused = 0);

}  // namespace klvap
