#pragma once
// The purchase order windows of invoice entry as the robot runs them:
//   UpdatePODetailText lineId  the text of that purchase order line (read into PODETAIL);
//                          set GLOBALREQUEST first (2 change, 4 view). Returns the
//                          response and the text: "1 Deliver to the back gate".
//   PrintPurchaseOrderServer code  prints purchase orders: code is what the callers put
//                          into DECIMALVARIABLE (an order's POM:POID, 0 a "Generate POs"
//                          batch, 0.99 a blank order, 999999999 the sample). Returns the
//                          response and the PDF's name.
//   GatherPOEmailRecipients vendorId  the vendor's e-mail recipients, chosen in "Select
//                          Email Recipient(s)" when there are several. Returns EMAILME
//                          and the addresses kept.
// (The serial number dialog EditSerialNo is a menu procedure.)
#include <vector>

#include "host/robot/procedures.hpp"

namespace klv::robot {
void add_po_procedures(std::vector<Procedure>& out);
}
