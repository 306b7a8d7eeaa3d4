#pragma once
// The sibling libraries' catalogue procedures the robot runs, for checking the vendor
// catalogue end to end:
//   UPDATEINVENDOR itemId  the catalogue row form for the item (read into INMASTER; the
//                          INVENDOR buffer cleared); set GLOBALREQUEST 1 first to add.
//                          Returns the response (1 completed, 2 cancelled).
//   BROWSEINVENDOR         the catalogue picker with REPORTFILTER as set ("Vendor 7") and
//                          GLOBALREQUEST as set; returns the chosen row as
//                          "item / vendor / catalog #", or nothing when none was chosen.
//   POSTINGCONTROL postType [id]...
//                          the posting controller with POSTTYPE = postType and TAGQUE =
//                          the ids (batch ids for 9, invoice ids for 14), the other
//                          globals as the script sets them; returns POSTTYPE afterwards
//                          ("99" when posted).
#include <vector>

#include "host/robot/procedures.hpp"

namespace klv::robot {
void add_ledger_procedures(std::vector<Procedure>& out);
}
