#pragma once
// The note form: one NOTES row, GLOBALREQUEST insert, change, view or delete with the
// row in the NOTES buffer. Answers through GLOBALRESPONSE.
namespace klvmisc {
void UPDATENOTES();
}
