// Whether a saved format's list of one type (LIMLIST rows of the APLIMITS format in the
// buffer) holds a number or a text, read for the printouts that select by those lists.
#include "klvap/shared/FormatLists.hpp"

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"

namespace klvap {

namespace {

// LIMLIST's buffer readied with the format's file, id and the list's type.
void StartListKey(const SavedFormat& format, const char* type) {
  using namespace klvdata;
  LIMLIST.clear();
  LL.LimitFile = format.file;
  LL.LimitID = format.id;
  LL.LimitType = type;
}

SavedFormat FormatInBuffer() { return {"APLimits", static_cast<klv::rt::Long>(klvdata::APL.LimitID)}; }

}  // namespace

bool FormatListHolds(const SavedFormat& format, const char* type, klv::rt::Long number) {
  using namespace klvdata;
  StartListKey(format, type);
  LL.NumericValue = number;
  return LIMLIST.get(LIMLIST.KeyNumeric) == 0;
}

bool FormatListHolds(const SavedFormat& format, const char* type, const std::string& text) {
  using namespace klvdata;
  StartListKey(format, type);
  LL.StringValue = text;
  return LIMLIST.get(LIMLIST.KeyString) == 0;
}

bool FormatListHolds(const char* type, klv::rt::Long number) { return FormatListHolds(FormatInBuffer(), type, number); }

bool FormatListHolds(const char* type, const std::string& text) { return FormatListHolds(FormatInBuffer(), type, text); }

}  // namespace klvap
