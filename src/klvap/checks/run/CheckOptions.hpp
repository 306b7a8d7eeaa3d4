#pragma once
// "Check Printing": the check options window. The user picks the checking account, the
// posting date and period, the check date and the first check and voucher numbers,
// decides how checks are split, chooses the checks of the run and starts the run (see
// CheckRun.hpp), a preview run or an alignment check. While it is open the window
// reserves the payments of its checks with run marks and shows the user's activity
// "posting A/P Checks" to the other users of the company; closing gives both back.
// One check window at a time in a program: a second is refused.
namespace klvap {

void CheckOptions();

}  // namespace klvap
