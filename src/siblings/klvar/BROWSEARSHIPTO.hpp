#pragma once
// The picker of the ship-to addresses (ARSHIPTO) of the customer in GLOBALREPORTLIMIT,
// by customer. GLOBALREQUEST SelectRecord: the chosen address is left in the buffer with
// RequestCompleted; Close answers RequestCancelled.
namespace klvar {
void BROWSEARSHIPTO();
}
