#pragma once
// "Reprint Checks": after a printing of the check run the user says which checks came out
// wrong, as a range (everything numbered above the last good check) or as a hand-picked
// set, and gives the next blank form in the printer. The window prints and posts
// nothing: it rearranges the run's queues and raises a flag, and the check run acts on
// them when it closes.
//
// In: PayQueue, every check just printed with its number. Out, by the button pressed:
// - "Reprint Now": PayQueue holds the checks to print again (range mode: their numbers
//   cleared), PaidQueue gains the checks that printed properly with their numbers,
//   FirstCheck = the next blank form. In range mode checks are compared with checks and
//   vouchers with vouchers: the last good number names a check (or, when only a voucher
//   has it, a voucher), and only rows of that kind above it are printed again.
// - "Continue Without Reprinting": ReprintDone = 1; PayQueue holds every check of the
//   run again; the payments of the checks moved to the reprint list are marked printed.
// - "Undo Check Run": CancelRun = 1, ContinuationQueue emptied, no question.
// The close box does not close the window (the run needs one of the three answers); the
// program closing down counts as "Undo Check Run".
#include "platform/rt/types.hpp"

namespace klvap::checks {

extern klv::rt::ULong LastGoodCheck;   // the last check that printed properly (range mode)
extern klv::rt::ULong NextBlankCheck;  // the next blank check form in the printer

void APCheckReprintWindow();

}  // namespace klvap::checks
