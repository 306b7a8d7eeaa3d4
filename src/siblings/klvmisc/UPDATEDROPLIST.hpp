#pragma once
// Adds a value to a remembered drop-down list (DROPLIST), GLOBALREQUEST insert with the
// list's type primed in the buffer. Answers through GLOBALRESPONSE.
namespace klvmisc {
void UPDATEDROPLIST();
}
