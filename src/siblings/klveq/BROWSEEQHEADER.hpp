#pragma once
// The picker of equipment (EQHEADER), by equipment id; inactive equipment is marked
// "Inactive". GLOBALREQUEST SelectRecord: starts at EQH:EquipmentID; the chosen row is
// left in the buffer with RequestCompleted; Close answers RequestCancelled. Other
// requests show the list to look at.
namespace klveq {
void BROWSEEQHEADER();
}
