#pragma once
// The purchase order listing: one saved listing format (POLIMITS, "PO Listing", its id in
// REPORTFILTER) printed through the report frame in one of three report formats
// ("Detailed", "Omit Line Items", "Summary"), with its parameter lines in the page footer
// and its tab-separated export rows. GLOBALRESPONSE holds the frame's answer.
namespace klvap {

void PrintPOListing();

}  // namespace klvap
