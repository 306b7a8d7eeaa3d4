#pragma once
// Printing the tagged notes (TAGQUE2) of the record named by JOBFIELD ("Vendor") and
// REPORTFILTER (its id in digits).
namespace klvmisc {
void LIMITPRINTNOTES();
}
