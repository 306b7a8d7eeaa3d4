#pragma once
// "Reconciling a PO with a Packing Slip": what arrived on one packing slip for the order in
// POMASTER. Its lines show ordered, invoiced, received on earlier slips and on this one;
// each line is received in ReconcilePODetail1, or all at once by Fully Reconcile All. OK
// writes the order's packing-slip status (3 or 4) and nothing else of the order; every close
// moves this slip's quantities into the earlier ones in one transaction. GLOBALREQUEST is
// ChangeRecord (ViewRecord looks only); the answer is in GLOBALRESPONSE.

namespace klvap {

void UpdatePOReconcile();

}  // namespace klvap
