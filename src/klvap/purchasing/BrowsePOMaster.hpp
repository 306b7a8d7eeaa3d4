#pragma once
// The purchase order browse "Purchase Orders": every purchase order and subcontract
// commitment, added, changed and printed from here (the Purchasing menu). Opened with
// GLOBALREQUEST SelectRecord it is the purchase order picker: REPORTFILTER "PO" lists the
// purchase orders, "Commitment" the subcontract commitments (any other text every order);
// it sets DECIMALVARIABLE to 99.99 and, when an order is chosen, leaves its POM:POID there
// (and the order in POM). ViewRecord lists without opening any form.

namespace klvap {

void BrowsePOMaster();

}  // namespace klvap
