#pragma once
// The sibling libraries' catalogue procedures the robot runs, for checking the vendor
// catalogue end to end:
//   UPDATEINVENDOR itemId  the catalogue row form for the item (read into INMASTER; the
//                          INVENDOR buffer cleared); set GLOBALREQUEST 1 first to add.
//                          Returns the response (1 completed, 2 cancelled).
//   BROWSEINVENDOR         the catalogue picker with REPORTFILTER as set ("Vendor 7") and
//                          GLOBALREQUEST as set; returns the chosen row as
//                          "item / vendor / catalog #", or nothing when none was chosen.
#include <vector>

#include "host/robot/procedures.hpp"

namespace klv::robot {
void add_ledger_procedures(std::vector<Procedure>& out);
}
