#pragma once
// Envelopes and labels for the address named by REPORTFILTER: a ten-character file tag
// ("APVendor  " a vendor, "ARShipTo  " a remit-to or ship-to row) followed by the record id
// in digits. The window offers a #10 envelope or a mailing label and previews the page on
// the report frame (previewkit/report_frame.hpp), from which it can be printed, made a
// PDF or e-mailed.
#include <string>
#include <vector>

#include "platform/report/report.hpp"

namespace klvmisc {
void BROWSEENVELOPE();

// The address lines of the record REPORTFILTER names (name, address lines, "City, ST
// Zip"), blank lines left out; empty when the tag is unknown or the record is missing.
// The file buffers are left as they were.
std::vector<std::string> EnvelopeAddress();
// The envelope (kind 1) or label (kind 2) with these lines: its layout, its pages, and its
// run on the report frame (always previewed).
void EnvelopeLayout(int kind, const std::vector<std::string>& lines, klv::report::Report& r);
void MakeEnvelope(int kind, const std::vector<std::string>& lines, klv::report::PageSink& sink);
void PreviewEnvelope(int kind, const std::vector<std::string>& lines);
}  // namespace klvmisc
