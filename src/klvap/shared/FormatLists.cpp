// Whether a saved format's list of one type (LIMLIST rows of the APLIMITS format in the
// buffer) holds a number or a text, read for the printouts that select by those lists.
#include "klvap/shared/FormatLists.hpp"

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"

namespace klvap {

namespace {

// LIMLIST's buffer readied with the format's file, id and the list's type.
void StartListKey(const char* type) {
  using namespace klvdata;
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
  LL.LimitType = type;
}

}  // namespace

bool FormatListHolds(const char* type, klv::rt::Long number) {
  using namespace klvdata;
  StartListKey(type);
  LL.NumericValue = number;
  return LIMLIST.get(LIMLIST.KeyNumeric) == 0;
}

bool FormatListHolds(const char* type, const std::string& text) {
  using namespace klvdata;
  StartListKey(type);
  LL.StringValue = text;
  return LIMLIST.get(LIMLIST.KeyString) == 0;
}

}  // namespace klvap
