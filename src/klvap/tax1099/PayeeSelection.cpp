// The rule that tells which payees get their 1099: the year's amount at or above the
// minimum, or federal income tax withheld whatever the amount.
#include "klvap/tax1099/PayeeSelection.hpp"

namespace klvap::tax1099 {

using klv::rt::Dec;

Dec WithheldOnReturn(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h) {
  if (v.Print1099 == 3 || v.Print1099Box == 99) return Dec(h.Box4);
  if (v.Print1099Box == 4) return Dec(h.Amount);
  return Dec(0);
}

bool GetsReturn1099(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h, const Dec& minimum) {
  if (WithheldOnReturn(v, h) != Dec(0)) return true;
  return minimum == Dec(0) || !(Dec(h.Amount) < minimum);
}

}  // namespace klvap::tax1099
