#pragma once
// The open-as-of listing's saved formats ("Open As Of"): the formats window with its View
// (the listing shown on screen, with or without aging), the format form with the cut-off
// fiscal period, and the print of a format, which hands it to the open-as-of report.
#include "klvap/reports/SavedFormats.hpp"

namespace klvap {

// Exported: the open-as-of formats window (GLOBALREQUEST in, GLOBALRESPONSE out).
void BrowseAPAsOfLimits();
// The format form (GLOBALREQUEST: insert, change, delete or view the format in the buffer).
void UpdateAPAsOfLimits();

namespace reports {
const FormatFamily& AsOfFamily();
// The cut-off period's description beside the spin: the period's description (its label
// and dates), followed by " (LOCKED)" or " (CLOSED)" by its status; blank when the period
// is not on file.
std::string AsOfPeriodDescription(long period);
// Prints the format in the APLIMITS buffer through the open-as-of report: the user-defined
// test flags from its lists, list mode 6 becoming 7 when the format ages.
void PrintAsOfFormat();
}  // namespace reports

}  // namespace klvap
