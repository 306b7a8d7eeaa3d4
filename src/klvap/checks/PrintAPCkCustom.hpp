#pragma once
// The custom check forms of the format code "Custom": the check, void or voucher face
// first, the stub below it, one form a record; no currency pictures.
#include <string>

#include "klvap/checks/CheckLayoutRun.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::checks {

// The letter-paper form. With SYS:PrintCheckNumbers 0 the check face's and the itemised
// stub's numbers are left off.
PassResult PrintAPCkCustom();
// The 8.5 x 8.5 in form with the two-column stub. With SYS:PrintCheckNumbers 0 no face
// shows the number (its stubs have none).
PassResult PrintAPCkCustomQV();

// The custom faces' LOC:CheckAmount: the amount in "n-21.2", moved to the left.
std::string CustomCheckAmount(const klv::rt::Dec& amount);

}  // namespace klvap::checks
