#pragma once
// The picker of inventory bins (INBIN): the bins of the location in JOBFIELD, or of
// every location when JOBFIELD is blank, by location and bin. GLOBALREQUEST
// SelectRecord: starts at INBN:BinID (within the location); the chosen bin is left in
// the buffer with RequestCompleted; Close answers RequestCancelled.
namespace klvin {
void BROWSEINBIN();
}
