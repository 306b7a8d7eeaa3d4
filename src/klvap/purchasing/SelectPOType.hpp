#pragma once
// The "Commitment Type" window: a purchase order or a subcontract commitment. Leaves the
// choice in purchasing::POType ('P' or 'S'); Esc or any other close leaves it as the caller
// set it (blank). The subcontract commitment is offered disabled until its form is linked.

namespace klvap {

void SelectPOType();

}  // namespace klvap
