#pragma once
// The cells the library's own printouts (the proof listing, the tax and the GST/PST
// reports) fill their bands with: a text of what a function gives, in the band's
// standard height, and the same right aligned for amounts; and a text without the
// blanks around it.
#include <functional>
#include <string>

#include "platform/report/report.hpp"
#include "platform/rt/types.hpp"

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

}  // namespace klvap::reports
