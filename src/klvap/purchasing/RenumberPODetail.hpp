#pragma once
// Line renumbering: the lines of a purchase order get POD:SequenceNo 1, 2, ... n in
// POD:KeyPOID order (lines with equal numbers keep the order the key gives them, gaps
// close up). Lines already numbered right are not written. A failed write leaves that
// line's number and the run goes on.
#include "platform/rt/types.hpp"

namespace klvap {

// One purchase order: no question, no message, no transaction of its own (it writes inside
// whatever transaction the caller has open); nothing is written when every line is in place.
void RenumberPODetail(klv::rt::Long POID);

// Every purchase order, from the menu: asks first ("Confirm Renumbering Line Items"), then
// renumbers in one transaction on PODETAIL (the lines are written one by one when it cannot
// be had within 5 seconds) and says so when done ("Process Complete-").
void RenumberPODetail();

}  // namespace klvap
