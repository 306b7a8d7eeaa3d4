#pragma once
// The picker of employees (PREMP), by employee id. GLOBALREQUEST SelectRecord: the chosen row is left in the
// file's buffer and GLOBALRESPONSE is RequestCompleted; closed without a choice,
// RequestCancelled. Other requests show the list to look at.
namespace klvpr {
void BROWSEPREMP();
}
