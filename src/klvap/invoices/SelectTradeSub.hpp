#pragma once
// The "Invoice Type" window: Trade, Subcontract or Retention Payment Invoice. Leaves the
// choice in MOD:InvoiceType ('T', 'S', 'R'; blank when escaped). A type whose form is not
// part of the library yet is offered disabled.

namespace klvap {

void SelectTradeSub();

}  // namespace klvap
