#pragma once
// The sales tax report ("Sales Tax Report by State") and its saved formats ("Tax Report"):
// the paid posted invoices carrying sales tax, by their vendor's state (province in Canada,
// with GST and PST columns), with state totals and, after two states or more, grand totals.
//
// A user limited to the jobs he manages sees only invoices of those jobs (none without a
// job). A state code the name table does not hold prints as the code. An invoice whose
// vendor is missing is left out and counted in a closing line. Voided invoices and their
// reversals both count, each with its sign, so a void nets to zero.
#include <string>

#include "klvap/reports/SavedFormats.hpp"

namespace klvap {

// Exported: the formats window ("Sales Tax Report by State"; "Tax Report by Province" in Canada).
void BrowseAPTaxReportLimits();
// The format form (GLOBALREQUEST in, GLOBALRESPONSE out).
void UpdateAPTaxReportLimits();
// Exported: the report of the format whose id is in REPORTFILTER.
void PrintAPTaxReport();

namespace reports {
const FormatFamily& TaxReportFamily();
// A state's or province's name from its code; any other code stays as it is.
std::string StateName(const std::string& code);
// "Detail: Pipe 2.5 EA @ 12.4" for a line with a quantity; "Detail: Pipe" without.
std::string LineItemText(const std::string& description, const klv::rt::Dec& quantity, const std::string& unit,
                         const klv::rt::Dec& unitPrice);
}  // namespace reports

}  // namespace klvap
