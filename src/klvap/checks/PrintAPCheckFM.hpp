#pragma once
// The checks (or vouchers) of the current check run printed on a form the user designed
// (the report designer's run time, platform/report/designer_runtime.hpp), or the designer
// opened on that form.
//
// The caller sets FRB::REPORTSEARCHPATH (the form's folder), FRB::REPORTFILENAME (the
// form) and FRB::REPORTEDITACTION (0: print; else design), with the run's APCPRINT rows
// (APCPrintRunID), the company values and PrintPass. Out: GLOBALRESPONSE (2 when nothing
// ran); the run PDF ("Checks.pdf", or "Vouchers.pdf" in the vouchers pass), titled
// "Check", deleted first and written from the pages whether they were printed or not;
// FRB::REPORTEDITACTION is 0. The result tells the pass's outcome, its page count and the
// APCP:RecordID of the rows printed on each page, in printing order.
#include "klvap/checks/CheckLayoutRun.hpp"

namespace klvap::checks {

PassResult PrintAPCheckFM();

// The desktop's "Design the Check Form": the designer opened on the company's user-designed
// check form (its settings' check form file; a new form when they name none); a file that
// does not exist is named in the message.
void DesignCheckForm();

}  // namespace klvap::checks
