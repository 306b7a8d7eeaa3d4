// The value lists of saved report formats: a format's file named by text, its lists read,
// added to and removed, shared by the list editors, the tests and the footer lines.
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

// Keeps the rows of LIMLIST for one format and kind, and reads the user fields that such rows can
// test. The row functions work through the shared LL buffer, and the caption lookup through USD;
// each saves its buffer first and puts it back before returning, so a caller's half-filled record
// survives. Format ids and user field values come straight from the buffers as they stand, so the
// caller must have the right record loaded. FoldedValue settles names, so case and trailing blanks
// don't matter there.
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
  // Starts the walk at the key values just placed in LL; a nonzero code leaves the result empty.
  if (LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit) == 0) {
    while (LIMLIST.next() == 0) {
      // Rows of one file, id and kind lie together in key order, so the first mismatch ends the
      // walk. Both sides are clipped so that padding can't count as a difference.
      if (LL.LimitFile.clipped() != klv::rt::clip(limitFile) || LL.LimitID != limitId ||
          LL.LimitType.clipped() != klv::rt::clip(kind))
        break;
      rows.push_back({LL.RecordID, LL.StringValue.clipped(), LL.NumericValue});
    }
  }
  LL = saved;
  // The walk gives key order; sorting by id turns ids 12, 7, 9 into 7, 9, 12.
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
  // Removes only a record that was really read; otherwise the read's own error code is returned.
  if (rc == 0) rc = LIMLIST.remove();
  LL = saved;
  return rc;
}

std::string FoldedValue(const std::string& s) {
  std::string t = klv::rt::clip(s);
  // The unsigned char cast matters: toupper is undefined for negative values, which accented
  // letters can be.
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

}  // namespace klvmisc

#include <array>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/USERDEF.hpp"

namespace klvmisc {

namespace {

template <class R>
std::string ud_of(const R& r, int n) {
  const std::array<const klv::rt::Text<40>*, UserFieldCount> f{&r.UD1,  &r.UD2,  &r.UD3,  &r.UD4,  &r.UD5,
                                                               &r.UD6,  &r.UD7,  &r.UD8,  &r.UD9,  &r.UD10,
                                                               &r.UD11, &r.UD12, &r.UD13, &r.UD14, &r.UD15};
  // Field numbers start at 1, so n = 1 picks UD1. The index is unchecked here; UserFieldValue
  // rejects numbers outside 1 to 15 first.
  return f[static_cast<std::size_t>(n - 1)]->clipped();
}

}  // namespace

std::string UserDefinedFile(const std::string& kind) {
  const std::string k = FoldedValue(kind);
  if (k == "APVENDORUD") return "APVendor";
  if (k == "JCHEADERUD") return "JCHeader";
  return "";
}

std::optional<std::string> UserFieldValue(const std::string& kind, int n) {
  if (n < 1 || n > UserFieldCount) return std::nullopt;
  const std::string file = UserDefinedFile(kind);
  if (file == "APVendor") return ud_of(APV, n);
  if (file == "JCHeader") return ud_of(JCH, n);
  return std::nullopt;
}

std::vector<std::string> UserFieldCaptions(const std::string& kind) {
  // Sized up front, so callers get 15 entries even for an unknown kind or a missing USERDEF
  // record.
  std::vector<std::string> out(UserFieldCount);
  const std::string file = UserDefinedFile(kind);
  if (file.empty()) return out;
  const auto saved = USD;
  USERDEF.clear();
  USD.File = file;
  if (USERDEF.get(USERDEF.KeyFile) == 0) {
    const std::array<const klv::rt::Text<40>*, UserFieldCount> f{&USD.U1,  &USD.U2,  &USD.U3,  &USD.U4,  &USD.U5,
                                                                 &USD.U6,  &USD.U7,  &USD.U8,  &USD.U9,  &USD.U10,
                                                                 &USD.U11, &USD.U12, &USD.U13, &USD.U14, &USD.U15};
    // Entry 0 holds the caption of field 1.
    for (int i = 0; i < UserFieldCount; ++i) out[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(i)]->clipped();
  }
  USD = saved;
  return out;
}

}  // namespace klvmisc
