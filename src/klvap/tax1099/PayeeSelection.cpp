// The rule that tells which payees get their 1099: something to report, and the year's
// amount at or above the minimum or federal income tax withheld whatever the amount.
#include "klvap/tax1099/PayeeSelection.hpp"

namespace klvap::tax1099 {

using klv::rt::Dec;

Dec WithheldOnReturn(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h) {
  if (v.Print1099 == 3 || v.Print1099Box == 99) return Dec(h.Box4);
  if (v.Print1099Box == 4) return Dec(h.Amount);
  return Dec(0);
}

bool ReportsSomething1099(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h) {
  if (Dec(h.Amount) != Dec(0) || WithheldOnReturn(v, h) != Dec(0)) return true;
  if (v.Print1099Box != 99) return false;
  // Boxes divided by hand report what they hold.
  for (const auto* box : {&h.Box1, &h.Box2, &h.Box3, &h.Box4, &h.Box5, &h.Box6, &h.Box7, &h.Box8, &h.Box9, &h.Box10,
                          &h.Box11, &h.Box12, &h.Box13, &h.Box14})
    if (Dec(*box) != Dec(0)) return true;
  return false;
}

bool GetsReturn1099(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h, const Dec& minimum) {
  if (!ReportsSomething1099(v, h)) return false;
  if (WithheldOnReturn(v, h) != Dec(0)) return true;
  return minimum == Dec(0) || !(Dec(h.Amount) < minimum);
}

}  // namespace klvap::tax1099
