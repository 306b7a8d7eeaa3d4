#pragma once
// The committed-cost recalculation: rebuilds the committed cost that open purchase order
// lines place on the job budgets (JCC:CommittedCost, JCC:ChangeOrderCommitted,
// JCCOD:CommittedCost) by the one committed-cost rule (siblings/klvmisc/committed_cost.hpp),
// every purchase order's invoiced totals (POM:QuantityReconciled, POM:AmountReconciled)
// and, when asked, the line numbering of every purchase order.
#include <functional>

namespace klvap {

// The recalculation, in one transaction over JCCOST, JCCOD, POMASTER and PODETAIL that no
// other station writes to meanwhile. Every budget line and change-order line is set to
// what the open lines commit to it (those no line commits to get 0 in all three figures),
// so the result does not depend on what the figures held. Only rows whose figures (or line
// numbers) change are written. `progress` is told each whole percentage done.
// 0 when done; the transaction's code when it could not be had (nothing is written); the
// commit's error otherwise. A failed write of a row is reported (error text and
// " Saving JCCost", " Saving JCCOD", " Saving POMaster") and the run goes on.
int RecalculateCommittedCosts(bool renumber, const std::function<void(int percent)>& progress = {});

// The menu window "Recalculate Committed Costs": "Proceed" runs the recalculation (with the
// check box "Restore Correct PO Line Item Numbering") and closes; "Close" changes nothing.
void RecalcCommitted();

}  // namespace klvap
