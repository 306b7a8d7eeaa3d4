#pragma once
// The purchase order listing's saved formats: the formats window "Purchase Order Listing"
// (BrowsePOListLimits, the shared formats window over POLIMITS, family "PO Listing") and
// the form of one format (UpdatePOListLimits: its selections, states, sequence, report
// format and orientation). Print and "Save and &Print" run PrintPOListing.
#include "klvap/reports/SavedFormats.hpp"

namespace klvap {

void BrowsePOListLimits();
void UpdatePOListLimits();

namespace purchasing {
const reports::FormatFamily& POListingFamily();
}  // namespace purchasing

}  // namespace klvap
