#pragma once
// "Blank Purchase Order Printing": prints one blank purchase order form carrying the next
// purchase order number (used up by the print run), a number the user types, or none.
//
// In: purchasing::MOD::AssignPONumber and MOD::AssignedPONumber as the caller left them.
// Out after "&Print": the choice (0 next number, 1 the typed number, 2 none), the number
// printed (blank for none), DECIMALVARIABLE 0.99, and the form printed through
// PrintPurchaseOrderServer. A user who may not change purchase order numbers
// (USR:MayChangePONumber 0) cannot choose "Use this PO Number".
namespace klvap {
void ConfirmBlankPO();
}
