#pragma once
// The picker of the contact manager's contacts (CMMASTER), by record id. GLOBALREQUEST SelectRecord: the chosen row is left in the
// file's buffer and GLOBALRESPONSE is RequestCompleted; closed without a choice,
// RequestCancelled. Other requests show the list to look at.
namespace klvar {
void BROWSECMMASTER();
}
