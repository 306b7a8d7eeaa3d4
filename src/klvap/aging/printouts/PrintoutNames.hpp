#pragma once
// What the aging printouts' files share besides their frame: a value through a picture
// without its blanks (`Pic`), a date as the exports write it (`DateCell`), and the names a
// printout's file takes from the data files, the aging module, the report controls and the
// run-time, brought in at once with `using namespace klvap::aging::printout_names;`.
#include <string>

#include "klvap/aging/AgingModule.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::aging {

// `v` through `picture`, without leading and trailing blanks.
inline std::string Pic(const klv::rt::Value& v, const char* picture) {
  return klv::rt::trim(klv::rt::format(v, picture));
}

// A date as the exports write it: picture d01b, without blanks (a 0 date is empty).
inline std::string DateCell(klv::rt::Long date) { return Pic(klv::rt::Value(date), "@d01b"); }

namespace printout_names {

using namespace klvdata;
using namespace klvap::aging;
using klv::report::line_control, klv::report::string_control, klv::report::text_control;
using klv::rt::clip, klv::rt::Dec, klv::rt::Long, klv::rt::ULong, klv::rt::Value;
using previewkit::ReportRun;

}  // namespace printout_names

}  // namespace klvap::aging
