#pragma once
// Whether the record in its buffer passes a format's user-defined tests of one kind:
// USERDEFTEST("APVendorUD", id, "APLimits") judges the vendor in the APVENDOR buffer,
// "JCHeaderUD" the job in the JCHEADER buffer. Every user field the format tests must
// equal one of the values listed for that field (letter case and trailing blanks do not
// count); a format without tests of the kind passes everything. The values are compared
// as text, never evaluated.
#include <string>

#include "platform/rt/types.hpp"

namespace klvmisc {
bool USERDEFTEST(const std::string& kind, klv::rt::Long limitId, const std::string& limitFile);
}
