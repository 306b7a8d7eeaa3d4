#pragma once
// Printing notes: the tagged notes (TAGQUE2) of the owner that JOBFIELD and REPORTFILTER
// (its id in digits) name, in the order of their ids, previewed and printed from the
// preview. Owners: "Vendor" (the vendor's notes, NOTE:VendorID), "APInvB" (an unposted
// invoice's, NOTE:FileName "APInvB") and "PO" (a purchase order's, NOTE:FileName
// "POMaster"), the last two by NOTE:EntityID. Nothing tagged: says so. The printout runs
// on the report frame (previewkit/report_frame.hpp): preview, printing with copies, the
// PDF ("Notes.pdf" in the PDF folder, or the file chosen) and the e-mail.
#include "platform/report/report.hpp"

namespace klvmisc {
void LIMITPRINTNOTES();
// The pages of the notes; answers the number of notes printed.
int MakeNotesReport(klv::report::PageSink& sink);
}
