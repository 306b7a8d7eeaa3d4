#pragma once
// The cells the library's own printouts (the proof listing, the tax and the GST/PST
// reports) fill their bands with: a text of what a function gives, in the band's
// standard height, and the same right aligned for amounts; a text without the blanks
// around it; the frame they run on and the closing line of the invoices they left out.
#include <functional>
#include <string>

#include "klvdata/files/APLIMITS.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/types.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::reports {

// The text without the blanks before and after it.
inline std::string TrimBlanks(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A text cell 160 high at (x, y), `width` wide, showing `use()` in `picture`.
inline klv::report::Control TextCell(const std::string& equate, klv::rt::Long x, klv::rt::Long y, klv::rt::Long width,
                                     const char* picture, std::function<std::string()> use) {
  return klv::report::string_control(equate, x, y, width, 160, picture,
                                     [use = std::move(use)](const std::string&) { return use(); });
}

// An amount cell: a text cell of "@s30", right aligned.
inline klv::report::Control AmountCell(const std::string& equate, klv::rt::Long x, klv::rt::Long y, klv::rt::Long width,
                                       std::function<std::string()> use) {
  auto c = TextCell(equate, x, y, width, "@s30", std::move(use));
  c.right();
  return c;
}

// The frame of a printout of the APLIMITS format whose id REPORTFILTER gives, its progress
// counted in bytes read; the caller adds its own options.
inline previewkit::ReportDefinition FormatReportDefinition(const char* procedure) {
  previewkit::ReportDefinition d;
  d.procedure = procedure;
  d.primary = &klvdata::APLIMITS;
  d.primary_name = "APLimits";
  d.progress_by_bytes = true;
  d.drive = previewkit::Drive::Format;
  d.record_id = [] { return static_cast<unsigned long long>(klvdata::APL.LimitID); };
  return d;
}

// The closing line of a report that left invoices out: "Left out: 2 invoices whose " and
// what was missing.
inline std::string LeftOutText(long count, const std::string& missing) {
  return "Left out: " + std::to_string(count) + (count == 1 ? " invoice" : " invoices") + " whose " + missing +
         " is missing";
}

}  // namespace klvap::reports
