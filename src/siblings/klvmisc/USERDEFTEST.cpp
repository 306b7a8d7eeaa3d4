// Whether the vendor or job in its buffer passes a format's user-defined tests of one kind.
#include "siblings/klvmisc/USERDEFTEST.hpp"

#include <map>
#include <set>

#include "siblings/klvmisc/limit_lists.hpp"

namespace klvmisc {

bool USERDEFTEST(const std::string& kind, klv::rt::Long limitId, const std::string& limitFile) {
  // The values allowed for each tested field.
  std::map<int, std::set<std::string>> allowed;
  for (const LimitRow& r : ReadLimitRows(limitFile, limitId, kind))
    allowed[static_cast<int>(r.number)].insert(FoldedValue(r.text));
  for (const auto& [field, values] : allowed) {
    const auto value = UserFieldValue(kind, field);
    if (!value || !values.count(FoldedValue(*value))) return false;
  }
  return true;
}

}  // namespace klvmisc
