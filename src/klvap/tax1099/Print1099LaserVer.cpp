// The 1099 form print dispatcher and its choice of 1096 forms.
#include "klvap/tax1099/Print1099LaserVer.hpp"

#include "klvap/linked.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using namespace klvdata;

Form1096Choice Choose1096(bool nec, bool misc, bool interest) {
  if (misc && interest && nec)
    return {"NMI", "Load 1096 Forms",
            "The program will now print three 1096 forms.|One for total Nonemployee Compensation |payments, one for "
            "total Miscellaneous payments, |one for total Interest payments.|Please load the printer with three 1096 "
            "forms."};
  if (misc && interest)
    return {"MI", "Load 1096 Forms",
            "The program will now print two 1096 forms.|One for total Interest payments and one for|total "
            "Miscellaneous payments.|Please load the printer with two 1096 forms."};
  if (misc && nec)
    return {"MN", "Load 1096 Forms",
            "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments|and one for "
            "total Miscellaneous payments.|Please load the printer with two 1096 forms."};
  if (nec && interest)
    return {"IN", "Load 1096 Forms",
            "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments |and one for "
            "total Interest payments.|Please load the printer with two 1096 forms."};
  if (nec)
    return {"N", "Load 1096 Form",
            "The program will now print one 1096 form for|total Nonemployee Compensation payments.|Please load the "
            "printer with one 1096 form."};
  if (misc)
    return {"M", "Load 1096 Form",
            "The program will now print one 1096 form|for total Miscellaneous payments.|Please load the printer with one "
            "1096 form."};
  if (interest)
    return {"I", "Load 1096 Form",
            "The program will now print one 1096 form|for total Interest payments.|Please load the printer with one "
            "1096 form."};
  return {};
}

void Print1099LaserVer() {
  auto& m = Module();
  m.NecTotal = 0;
  m.MiscTotal = 0;
  m.IntTotal = 0;
  m.NecCount = m.MiscCount = m.IntCount = 0;
  m.MiscPrinted = "";
  m.IntPrinted = "";
  m.NecPrinted = "";
  m.NecWithheld = 0;
  m.MiscWithheld = 0;
  m.IntWithheld = 0;
  const bool nec = APL.PayStatusOpen == 1, misc = APL.PayStatusReady == 1, interest = APL.PayStatusAsOf == 1;
  if (nec) OpenLinked("Print1099NEC", "The 1099-NEC forms");
  if (misc) {
    if (m.Year >= 2020) OpenLinked("Print1099Misc", "The 1099-MISC forms");
    else OpenLinked("Print1099MiscPre2020", "The 1099-MISC forms");
  }
  if (interest) OpenLinked("Print1099IntLaser", "The 1099-INT forms");
  if (APL.PayStatusPaid == 0 || !(nec || misc || interest)) return;
  const Form1096Choice c = Choose1096(m.NecTotal != 0, m.MiscTotal != 0, m.IntTotal != 0);
  if (c.types.empty()) return;
  klv::ui::message(c.text, c.title, klv::ui::MessageIcon::Information, "&OK");
  m.Form1096Types = c.types;
  OpenLinked("Print1096", "Form 1096");
}

}  // namespace klvap::tax1099
