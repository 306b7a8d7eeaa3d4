#pragma once
// Figures in printouts: amounts, dates, times and numbers ("$1,308.69", "(12.50)",
// "06/14/25", "10:15AM", "-3"), which a printout never cuts.
#include <string>

namespace klv::report {

bool is_figure(const std::string& text);

}  // namespace klv::report
