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
#include <optional>
#include <string_view>

#include "klvap/checks/CheckLayoutRun.hpp"
#include "platform/report/layout.hpp"

namespace klvap::checks {

// In the vouchers pass the form's check-only controls are left off its pages
// (LeaveOffCheckOnlyControls); the designer always shows the form whole.
PassResult PrintAPCheckFM();

// The stub lines a check form holds: how many of the stub's lines, from the first, it shows
// a value of (the line's invoice, date, description or any of its amounts), at most the 17
// of a check's print row. The form's lines, never a setting, are the stub's capacity.
int CheckFormStubLines(const klv::report::Layout& form);

// The same of the form file `path` (relative to the company folder, "\" or "/");
// none when the file cannot be read as a layout.
std::optional<int> CheckFormFileStubLines(std::string_view path);

// Whether a check form shows the stub's note that its invoices go on to the continuation
// sheet (the dictionary's "Stub Continued Note", StubContinued), in any field.
bool CheckFormShowsStubNote(const klv::report::Layout& form);

// A check run's designed form `path` (relative to the company folder) that does not show the
// Stub Continued Note (a form the clerk made or changed before the field came, which opening
// the company leaves alone): the clerk is told once what the field does and how to place it,
// "New Field on Check Forms". Once told, the company's settings (company.ini, section "Check
// Forms Told") keep the form's name, so no later run of that form tells it again.
void TellOfTheStubNoteOnce(std::string_view path);

// What a check form prints on a check only, taken off the form for a voucher (as the
// voucher faces of the built-in layouts have none of it): the MICR line (a field naming
// APCP:MICRLine, or any control in the MICR face), the signature caption (a text holding
// "SIGNATURE") with the line drawn just over it, and the "PAY TO THE ORDER OF" caption, in
// any letter case and spacing, on one text or on texts on adjacent lines at one column.
void LeaveOffCheckOnlyControls(klv::report::Layout& form);

// The desktop's "Design the Check Form": the designer opened on the company's user-designed
// check form (its settings' check form file; a new form when they name none); a file that
// does not exist is named in the message.
void DesignCheckForm();

}  // namespace klvap::checks
