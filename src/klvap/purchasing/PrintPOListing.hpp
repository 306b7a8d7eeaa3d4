#pragma once
// The purchase order listing: one saved listing format (POLIMITS, "PO Listing", its id in
// REPORTFILTER) printed through the report frame in one of three report formats
// ("Detailed", "Omit Line Items", "Summary"), with its parameter lines in the page footer
// and its tab-separated export rows. GLOBALRESPONSE holds the frame's answer.
#include <string>
#include <vector>

namespace klvap {

void PrintPOListing();

namespace purchasing {

// The listing's parameter lines for the format in the POLIMITS buffer (as stored, before
// the selection opens its bounds): where the report is, its title, the purchase orders,
// types, jobs, equipment, cost codes, vendors and dates it takes, the sequence, the
// reconciliation states (two to four as a heading and a bulleted line each), jobs or
// non-jobs, whole orders and how overreconciled orders show; each at most 100 characters,
// value lists cut at a blank with "...". Every line goes to the footer and the export.
std::vector<std::string> POListingParameterLines();

}  // namespace purchasing
}  // namespace klvap
