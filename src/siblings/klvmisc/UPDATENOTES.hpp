#pragma once
// The note form: one NOTES row, GLOBALREQUEST insert, change, view or delete with the
// row in the NOTES buffer. Answers through GLOBALRESPONSE. A new note keeps the owner
// the caller primed (vendor, customer, job, or file and entity); a caller that primed none
// names it in JOBFIELD (the owner's file, "APInvB") and REPORTFILTER (the owner's id).
namespace klvmisc {
void UPDATENOTES();
}
