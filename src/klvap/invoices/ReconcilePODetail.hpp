#pragma once
// One purchase order line reconciled with the trade invoice being entered: the quantity,
// unit cost, amount and tax this invoice bills, the location and bin the goods go to, and
// the serial numbers that arrive. The caller leaves the line in PODETAIL, the order in
// POMASTER, the invoice in APINVB and the order's tax still to place in MOD:RemainingPOTax;
// GLOBALREQUEST is ChangeRecord or ViewRecord, the answer is in GLOBALRESPONSE.

namespace klvap {

void ReconcilePODetail();

}  // namespace klvap
