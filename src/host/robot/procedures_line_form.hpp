#pragma once
// The distribution line form as the robot runs it:
//   UpdateAPDetail invoiceId [lineId]  the line form on the unposted invoice (read into
//                          APINVB with its batch and vendor) and, with lineId, on that
//                          line; set GLOBALREQUEST first (1 add, 2 change, 4 view). Returns
//                          the response and the line: "1 line 57 total 250.00".
#include <vector>

#include "host/robot/procedures.hpp"

namespace klv::robot {
void add_line_form_procedures(std::vector<Procedure>& out);
}
