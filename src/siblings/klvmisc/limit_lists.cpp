#include "siblings/klvmisc/limit_lists.hpp"

#include <algorithm>
#include <cctype>

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc {

using namespace klvdata;

std::optional<klv::rt::Long> LimitIdInBuffer(const std::string& limitFile) {
  const std::string f = FoldedValue(limitFile);
  if (f == "APLIMITS") return static_cast<klv::rt::Long>(APL.LimitID);
  if (f == "GLLIMITS") return static_cast<klv::rt::Long>(GLL.LimitID);
  if (f == "POLIMITS") return static_cast<klv::rt::Long>(POL.LimitID);
  return std::nullopt;
}

std::vector<LimitRow> ReadLimitRows(const std::string& limitFile, klv::rt::Long limitId, const std::string& kind) {
  std::vector<LimitRow> rows;
  const auto saved = LL;
  LIMLIST.clear();
  LL.LimitFile = limitFile;
  LL.LimitID = limitId;
  LL.LimitType = kind;
  if (LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit) == 0) {
    while (LIMLIST.next() == 0) {
      if (LL.LimitFile.clipped() != klv::rt::clip(limitFile) || LL.LimitID != limitId ||
          LL.LimitType.clipped() != klv::rt::clip(kind))
        break;
      rows.push_back({LL.RecordID, LL.StringValue.clipped(), LL.NumericValue});
    }
  }
  LL = saved;
  std::sort(rows.begin(), rows.end(), [](const LimitRow& a, const LimitRow& b) { return a.recordId < b.recordId; });
  return rows;
}

int AddLimitRow(const std::string& limitFile, klv::rt::Long limitId, const std::string& kind, const std::string& text,
                klv::rt::Long number) {
  const auto saved = LL;
  LIMLIST.clear();
  LL.LimitFile = limitFile;
  LL.LimitID = limitId;
  LL.LimitType = kind;
  LL.StringValue = text;
  LL.NumericValue = number;
  const int rc = LIMLIST.add();
  LL = saved;
  return rc;
}

int DeleteLimitRow(klv::rt::Long recordId) {
  const auto saved = LL;
  LIMLIST.clear();
  LL.RecordID = recordId;
  int rc = LIMLIST.get(LIMLIST.KeyRecordID);
  if (rc == 0) rc = LIMLIST.remove();
  LL = saved;
  return rc;
}

std::string FoldedValue(const std::string& s) {
  std::string t = klv::rt::clip(s);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

}  // namespace klvmisc
