#pragma once
// The lists a saved APLIMITS format keeps in LIMLIST ("VendorID", "JobID", "CustomerID"...):
// whether the list of one type of the format in the APLIMITS buffer holds a number or a
// text. Used by the printouts that select by a format's lists (the proof listing, the tax
// and GST/PST reports, the subcontract status reports).
#include <string>

#include "platform/rt/types.hpp"

namespace klvap {

// Whether the format's list of `type` holds `number` (LIMLIST's numeric key).
bool FormatListHolds(const char* type, klv::rt::Long number);
// Whether the format's list of `type` holds `text` (LIMLIST's text key).
bool FormatListHolds(const char* type, const std::string& text);

}  // namespace klvap
