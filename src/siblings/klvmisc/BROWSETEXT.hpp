#pragma once
// Standard texts: the texts kept for one kind of line (REPORTFILTER, such as "PODetail"),
// NOTES rows with NOTE:FileName "StdText" and the kind in NOTE:EntityID. The list adds,
// changes and deletes them (UPDATENOTES). GLOBALREQUEST SelectRecord: the chosen text is
// left in the NOTES buffer (NOTE:Note) with RequestCompleted; Close answers
// RequestCancelled.
namespace klvmisc {
void BROWSETEXT();
}
