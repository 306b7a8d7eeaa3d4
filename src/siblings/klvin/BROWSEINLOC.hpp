#pragma once
// The picker of inventory locations (INLOC), by location id. GLOBALREQUEST
// SelectRecord: starts at INL:LocationID; the chosen row is left in the buffer with
// RequestCompleted; Close answers RequestCancelled.
namespace klvin {
void BROWSEINLOC();
}
