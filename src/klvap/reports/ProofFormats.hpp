#pragma once
// The proof listing's saved formats ("Invoice Proof Listing"): the formats window that the
// batch browse opens for its tagged batches, and the format form. Print runs the older
// layout when the format's "Use Legacy Report Format" is on, the current one otherwise.
#include "klvap/reports/SavedFormats.hpp"

namespace klvap {

// Exported: the proof listing's formats window (GLOBALREQUEST in, GLOBALRESPONSE out).
void BrowseAPProofLimits();
// The format form (GLOBALREQUEST: insert, change, delete or view the format in the buffer).
void UpdateAPProofLimits();

namespace reports {
const FormatFamily& ProofFamily();
}

}  // namespace klvap
