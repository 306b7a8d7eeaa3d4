#pragma once
// The form of one check-register format (a GLLIMITS row, GLL:Report "AP Check Register"):
// its title, owner and lock, the checking account, the fiscal periods, check dates and
// check numbers, the vendors (all, a range or a list, and user-defined tests), "Omit
// Voided Checks", the orientation and the readability bars. GLOBALREQUEST InsertRecord,
// ChangeRecord, DeleteRecord or ViewRecord with the format in the GLLIMITS buffer;
// GLOBALRESPONSE answers. "Save and &Print" writes the format and prints its register
// (the form stays open); "Load Defaults" puts back a new format's limits. A format locked
// by another user opens with its limits disabled and is never written: "&OK" closes
// without saving, "Save and &Print" only prints.
namespace klvap {
void UpdateAPCheckRegisterLimits();
// Whether the format in the GLLIMITS buffer is locked by a user other than USERID.
bool CheckRegisterLockedByAnother();
}  // namespace klvap
