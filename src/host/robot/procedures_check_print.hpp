#pragma once
// The check run's printing windows as the robot runs them (their inputs, which the check
// run sets, come as arguments; what they leave is returned):
//   SwapPaperWindow C|P [alignment]   the paper prompt; returns "CancelRun 0" or 1
//   EFTPaperWindow voucherNumber      the voucher paper choice, starting at check stock;
//                                     returns "VoucherPaperMark EFT FirstCheck 5001"
//   APCheckReprintWindow number...    the reprint window over the checks just printed
//                                     (a number "EFT5001" is a voucher's; the checks' vendors
//                                     are 1, 2, ... in order); returns the vendors of the
//                                     checks to reprint, the numbers paid, the first number
//                                     and the flags: "reprint vendors 3,4 paid 1001,1002
//                                     first 2001 ReprintDone 0 CancelRun 0"
// (PrintAlignmentAPCheck is a menu procedure.)
#include <vector>

#include "host/robot/procedures.hpp"

namespace klv::robot {
void add_check_print_procedures(std::vector<Procedure>& out);
}
