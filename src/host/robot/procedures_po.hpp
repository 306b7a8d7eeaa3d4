#pragma once
// The purchase order windows of invoice entry as the robot runs them:
//   UpdatePODetailText lineId  the text of that purchase order line (read into PODETAIL);
//                          set GLOBALREQUEST first (2 change, 4 view). Returns the
//                          response and the text: "1 Deliver to the back gate".
// (The serial number dialog EditSerialNo is a menu procedure.)
#include <vector>

#include "host/robot/procedures.hpp"

namespace klv::robot {
void add_po_procedures(std::vector<Procedure>& out);
}
