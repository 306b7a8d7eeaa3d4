#pragma once
// A vendor's remit-to address: one row of the ship-to file ARSHIPTO carrying the vendor's
// id and customer id 0. GLOBALREQUEST: InsertRecord (the vendor's id in GLOBALREPORTLIMIT),
// ChangeRecord, ViewRecord or DeleteRecord with the row in the ARS buffer. Answers through
// GLOBALRESPONSE and leaves the saved row in the ARS buffer; GLOBALREPORTLIMIT is 0 after
// the form closes. Insert, change and delete need USR:MayChangeVendors of the signed-in
// user; without it the form opens only to view.
#include <functional>
#include <string>

namespace klvap {
void UpdateRemitTo();
// The same, a new address's save first running `insert_check` inside its transaction (a
// text it answers refuses the save and is told).
void UpdateRemitToChecked(const std::function<std::string()>& insert_check);
}
