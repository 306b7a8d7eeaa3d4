#pragma once
// Line renumbering of one purchase order: its lines get POD:SequenceNo 1, 2, ... n in
// POD:KeyPOID order (lines with equal numbers keep the order the key gives them, gaps
// close up). Lines already numbered right are not written; nothing is written when every
// line is in place. No question, no message, no transaction of its own: it writes inside
// whatever transaction the caller has open. A failed write leaves that line's number.
#include "platform/rt/types.hpp"

namespace klvap {

void RenumberPODetail(klv::rt::Long POID);

}  // namespace klvap
