#pragma once
// The purchase order picker. GLOBALREQUEST SelectRecord and REPORTFILTER "PO" list the
// purchase orders, any other filter ("Commitment") the subcontract commitments. It sets
// DECIMALVARIABLE to 99.99 and, when an order is chosen, leaves its POM:POID there (and the
// order in POM).

namespace klvap {

void BrowsePOMaster();

}  // namespace klvap
