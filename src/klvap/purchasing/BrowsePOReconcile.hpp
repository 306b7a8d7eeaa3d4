#pragma once
// "Receive Purchase Orders": the purchase orders not fully reconciled, in sort number order,
// with what remains of each; "&Reconcile" opens the packing slip window for the highlighted
// order. Started by the host; GLOBALREQUEST on entry is its request, the answer is in
// GLOBALRESPONSE.

namespace klvap {

void BrowsePOReconcile();

}  // namespace klvap
