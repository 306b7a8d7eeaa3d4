#pragma once
// The "Recalculate Balances" dialog: asks for the year to recalculate and leaves the year
// and the choice (1 Proceed, 0 Cancel) in the 1099 module's state for its caller. The
// dialog itself recalculates nothing.
namespace klvap::tax1099 {

void RecalcYTD();

}  // namespace klvap::tax1099
