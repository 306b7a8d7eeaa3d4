#pragma once
// The aging dispatcher: the one way a saved posted invoice analysis format is printed or
// shown on screen. The caller leaves the format in the APLIMITS buffer and sets the aging
// module's ListOnly (0 print, 1-5 the on-screen list of a Standard, Summary, Detail, Aged
// Open or Totals Only run). The dispatcher decides the user's managed-jobs limit (and tells
// the user of it when the user's access flags ask), hands the format to the one printout
// that serves it, and after a printed run of a format with "Include Cash Projection" on
// prints the cash requirements projection. The printouts and the projection are reached
// through the link table (klvap/linked.hpp) by their names. ListOnly is 0 afterwards.
#include <string>

namespace klvap {

// Exported: the formats window, the format form and payment selection's ready-to-pay
// listing call it. Afterwards REPORTFILTER holds the format's id and the APLIMITS buffer
// the format as stored.
void PrintAPAgingServer();

namespace aging {
// The printout a run of a format goes to: list runs (1, 2, 3, 5) to the standard printout,
// the aged list (4) to the aged printout, and every other value by the format's two letters
// exactly as stored ("De", "Su", "To", "Ag", "St", "Co"); blank for a code no printout
// serves.
std::string AgingPrintoutFor(int listOnly, const std::string& reportFormat);
}  // namespace aging

}  // namespace klvap
