#pragma once
// Printing notes: the tagged notes (TAGQUE2) of the owner that JOBFIELD and REPORTFILTER
// (its id in digits) name, in the order of their ids, previewed and printed from the
// preview. Owners: "Vendor" (the vendor's notes, NOTE:VendorID), "APInvB" (an unposted
// invoice's, NOTE:FileName "APInvB") and "PO" (a purchase order's, NOTE:FileName
// "POMaster"), the last two by NOTE:EntityID. Nothing tagged: says so.
#include "platform/report/report.hpp"

namespace klvmisc {
void LIMITPRINTNOTES();
// The pages of the notes; answers the number of notes printed.
int MakeNotesReport(klv::report::PageSink& sink);
}
