#pragma once
// The open balance of one vendor: what is still owed on all of its posted invoices.
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// Sums ApprovedAmount - Payments - RetentionBillingsApplied - DiscountTaken over every
// posted invoice of the vendor (APINV through KeyVendorID). The second argument is kept
// for callers of the exported interface and has no effect. APINV must be usable; its
// buffer and position are left wherever the scan stopped.
// This form answers 0.00 when a read fails (the thread's file error then names it): what
// shows or keeps the balance uses the form below.
klv::rt::Decimal<15, 2> CalcAPValues(klv::rt::ULong vendorId, klv::rt::UShort unused = 0);

// The same into `balance`: 0, or the error of the read that failed (a damaged page: 90,
// klv::db::error() naming it), `balance` then left as it was. A read error is never a sum.
int CalcAPValues(klv::rt::ULong vendorId, klv::rt::Decimal<15, 2>& balance);

}  // namespace klvap
