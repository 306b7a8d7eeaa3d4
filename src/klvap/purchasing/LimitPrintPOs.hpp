#pragma once
// "Purchase Order Printing Limits": the batch print of purchase orders. The window keeps
// its range in the company's one "Generate POs" record (POLIMITS; its range is cleared at
// every opening) and its choices in the purchasing module (PrintCondition, SetPrintedFlag,
// AssignPONumber, PONumber: "U", 1, "B" and the record's next number at every opening).
// Print saves the range and prints the batch through PrintPurchaseOrderServer
// (DECIMALVARIABLE 0); "Print a Dummy PO" prints the sample purchase order (999999999)
// and the window stays. GLOBALRESPONSE: RequestCompleted after Print, RequestCancelled
// after Cancel.
//
// The range's lookups open the purchase order picker (BrowsePOMaster) over the purchase
// orders.
namespace klvap {

void LimitPrintPOs();

}  // namespace klvap
