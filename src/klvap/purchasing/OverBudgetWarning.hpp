#pragma once
// "Over Budget!": the warning the purchase order line form raises when a job line would
// push its cost code over budget. Reads the budget line in JCC, the line in POD and
// CurrentCommitted; "Continue" sets OverBudgetAnswer to 0, anything else leaves it as the
// caller set it (1).

namespace klvap {

void OverBudgetWarning();

}  // namespace klvap
