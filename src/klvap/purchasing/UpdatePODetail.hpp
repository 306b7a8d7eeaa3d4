#pragma once
// The purchase order line form "Update the PODetail File": one line (PODETAIL) of the
// purchase order in POMASTER added, changed or viewed (GLOBALREQUEST 1, 2 or 6); the
// answer is in GLOBALRESPONSE. It reads the order's vendor from APVENDOR and hands the
// order form a vendor chosen from the item's priority vendors (MOD::NewVendorID,
// MOD::NewVendorDetailID) and the over-budget memory (PurchasingModule.hpp).

namespace klvap {

void UpdatePODetail();

}  // namespace klvap
