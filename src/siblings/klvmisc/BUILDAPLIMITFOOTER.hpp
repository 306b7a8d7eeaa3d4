#pragma once
// The footer lines that describe a saved report format. Called with RPTLIMITQ holding
// one line naming the format's file ("APLimits", "GLLimits" or "POLimits") and the format
// in that file's buffer; leaves in RPTLIMITQ one line (at most 150 characters) per limit
// in force, worded by the format's family: posted invoice analysis, proof listing, tax
// report, check register, purchase order listing (worded as the listing's own parameter
// lines) and the company's purchase order printing limits (the range of numbers). Value lists are written out and cut at a blank near the
// hundredth character, followed by "...". Limits that the callers describe themselves
// (the register's vendors and voided checks, the aging's active vendors) are left out.
#include <string>

namespace klvmisc {

void BUILDAPLIMITFOOTER();

// A list line cut as the footers cut it: a line of 100 characters or more is cut before
// the first blank at positions 90 to 100 (or at 100 when there is none) and "..." added.
std::string CutListLine(const std::string& line);

}  // namespace klvmisc
