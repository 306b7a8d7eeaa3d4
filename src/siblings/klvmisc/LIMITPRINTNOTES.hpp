#pragma once
// Printing notes: the tagged notes (TAGQUE2) of the vendor that JOBFIELD ("Vendor") and
// REPORTFILTER (its id in digits) name, in the order of their ids, previewed and printed
// from the preview. Nothing tagged: says so.
#include "platform/report/report.hpp"

namespace klvmisc {
void LIMITPRINTNOTES();
// The pages of the notes; answers the number of notes printed.
int MakeNotesReport(klv::report::PageSink& sink);
}
