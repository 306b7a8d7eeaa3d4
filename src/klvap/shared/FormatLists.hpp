#pragma once
// The lists a saved APLIMITS format keeps in LIMLIST ("VendorID", "JobID", "CustomerID"...):
// whether the list of one type of the format in the APLIMITS buffer holds a number or a
// text. Used by the printouts that select by a format's lists (the proof listing, the tax
// and GST/PST reports, the subcontract status reports), and for a POLIMITS format by the
// purchase order listing.
#include <string>

#include "platform/rt/types.hpp"

namespace klvap {

// Whether the format's list of `type` holds `number` (LIMLIST's numeric key).
bool FormatListHolds(const char* type, klv::rt::Long number);
// Whether the format's list of `type` holds `text` (LIMLIST's text key).
bool FormatListHolds(const char* type, const std::string& text);

// A saved format of another limits file: the file's name as LIMLIST keeps it ("POLimits")
// and the format's id; its lists are asked the same way.
struct SavedFormat {
  const char* file;
  klv::rt::Long id;
};
bool FormatListHolds(const SavedFormat& format, const char* type, klv::rt::Long number);
bool FormatListHolds(const SavedFormat& format, const char* type, const std::string& text);

}  // namespace klvap
