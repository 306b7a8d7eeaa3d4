#pragma once
// The GST/PST liability report ("GST / PST Liability Report") and its saved formats
// ("GSTPST"): the GST and PST paid on payable invoices and collected on receivable
// invoices, by province, with the net due per province and in total.
//
// Every invoice counts as it is on file, so a voided invoice and its reversal both count,
// each with its sign, and a void nets to zero. A province code the name table does not
// hold prints as the code. An invoice whose vendor, customer or tax code is missing is
// left out and counted in a closing line.
#include "klvap/reports/SavedFormats.hpp"

namespace klvap {

// Exported: the formats window "GST / PST Reporting".
void BrowseGSTPSTLimits();
// The format form (GLOBALREQUEST in, GLOBALRESPONSE out).
void UpdateGSTPSTLimits();
// Exported: the report of the format whose id is in REPORTFILTER.
void PrintGSTPST();

namespace reports {
const FormatFamily& GSTPSTFamily();
// A province's name from its two-letter code; any other code stays as it is.
std::string ProvinceName(const std::string& code);
}  // namespace reports

}  // namespace klvap
