#pragma once
// The 1099 form print dispatcher: the chosen form reports in their order, then Form 1096
// for the totals they left. The form reports are opened by their link names ("Print1099NEC",
// "Print1099Misc", "Print1099MiscPre2020", "Print1099IntLaser", "Print1096").
#include <string>

namespace klvap::tax1099 {

// The 1096 forms the totals call for: "NMI", "MI", "MN", "IN", "N", "M", "I" or "" (none),
// with the prompt's title and text.
struct Form1096Choice {
  std::string types, title, text;
};
Form1096Choice Choose1096(bool nec, bool misc, bool interest);

// Needs the 1099 options row in the APLIMITS buffer, the tax year in the module state and
// the vendors in TAGQUE.
void Print1099LaserVer();

}  // namespace klvap::tax1099
