#pragma once
// The note form: one NOTES row, GLOBALREQUEST insert, change, view or delete with the
// row in the NOTES buffer. Answers through GLOBALRESPONSE. A new note keeps the owner
// the caller primed (vendor, customer, job, or file and entity); a caller that primed none
// names it in JOBFIELD (the owner's file, "APInvB") and REPORTFILTER (the owner's id).
#include <functional>
#include <string>

namespace klvmisc {
void UPDATENOTES();
// The same, a new note's save first running `insert_check` inside its transaction (a text
// it answers refuses the save and is told).
void UpdateNoteChecked(const std::function<std::string()>& insert_check);
}
