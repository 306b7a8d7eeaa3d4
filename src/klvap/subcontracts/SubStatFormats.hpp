#pragma once
// Saved formats of the subcontract status report ("Subcontract Report" rows of APLIMITS):
// the formats window, the format form and the dispatcher that hands a format over to the
// detailed or the summary report. The hand-over (the parameter lines, the manager whose
// jobs alone are reported, the PDF settings) is module data, one per process, read by the
// reports the dispatcher starts.
#include <array>
#include <string>
#include <vector>

#include "klvap/reports/SavedFormats.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// Exported: the formats window "Subcontract Report" (GLOBALREQUEST in, GLOBALRESPONSE out;
// GLOBALREPORTLIMIT names the one format to show).
void BrowseAPSubLimits();
// Exported: the format form (GLOBALREQUEST: insert, change, delete or view the format in
// the APLIMITS buffer).
void UpdateAPSubLimits();
// Exported: prints the format in the APLIMITS buffer (REPORTFILTER its id): the managed
// jobs, the parameter lines, the PDF defaults, then the detailed report ("D", "A") or the
// summary report (every other report format).
void PrintAPSubStatServer();

namespace subcontracts {

// What the dispatcher hands over to the reports.
struct SubStatData {
  std::array<std::string, 14> SubStatParameterLines;  // the first fourteen parameter lines
  klv::rt::Long SubStatManagerID = 0;                 // 0: every job
  bool ReportMakePdf = false;                         // make a PDF of the run
  bool ReportViewPdf = false;                         // open the PDF once written
  // Set by the dispatcher for the report it starts; a report called directly (not set)
  // works out the managed jobs and the parameter lines itself.
  bool HandedOver = false;
};
SubStatData& SubStatModule();

// The manager whose jobs alone the signed-in user's subcontract reports cover: the user's
// employee when the user's job access code is "0" and the employee is a project manager or
// a superintendent. Not on file (user, employee link, employee): no limit. A read that
// failed sets error (the file's error text and " Reading USERFILE" or " Reading PREmp"):
// the report then prints nothing.
struct SubStatManager {
  klv::rt::Long employee = 0;
  bool notice = false;  // character 13 of the user's message options is "1"
  std::string error;
};
SubStatManager SubStatManagerOf();

// The parameter lines of the format in the APLIMITS buffer (its LIMLIST rows and the
// user-field labels read), with `manager` the restricting employee (0: none): every line,
// in order, before the cut to fourteen.
std::vector<std::string> SubStatParameterQueue(klv::rt::Long manager);

// A list line ("Jobs:" and its ids): 100 characters at most; a full line is cut before
// its first blank at positions 90 to 100 and "..." added (100 at most again).
std::string SubStatListLine(const std::string& line);

// The family's table row.
const reports::FormatFamily& SubStatFamily();

}  // namespace subcontracts

}  // namespace klvap
