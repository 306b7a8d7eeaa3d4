#pragma once
// The posted invoice analysis's saved formats ("Posted Invoice Analysis"): the formats
// window, the way into every aging printout and its on-screen list, and the format form.
// Print prints the highlighted format through the aging dispatcher; View shows it on screen
// in the list form of its report format (a co-payee format is printed).
#include <string>

#include "klvap/reports/SavedFormats.hpp"

namespace klvap {

// Exported: the formats window (GLOBALREQUEST in, GLOBALRESPONSE out; GLOBALREPORTLIMIT a
// favourite's id or 0).
void BrowseAPAgingLimits();
// The format form (GLOBALREQUEST: insert, change, delete or view the format in the buffer).
void UpdateAPAgingLimits();

namespace reports {
const FormatFamily& AgingFamily();
// The aging module's list mode for viewing a format of this report format: "St" 1, "Su" 2,
// "De" 3, "Ag" 4, "To" 5 (the two letters as stored); `other` for any other code ("Co" is
// printed, never listed: 0).
int AgingListValue(const std::string& reportFormat, int other);
}  // namespace reports

}  // namespace klvap
