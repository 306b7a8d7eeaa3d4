// The range request of STOREIMAGEFILE: the rows numbered within "first:last".
#include <charconv>
#include <filesystem>
#include <vector>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvmisc {

namespace {
bool read_number(std::string_view s, unsigned long& out) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

bool StoreImageRange() {
  using namespace klvdata;
  const auto rangeRow = IMG;
  const std::string range = klv::rt::clip(IMG.IDRange.str());
  std::string type = klv::rt::clip(IMG.Type.str());
  if (type.empty()) type = "GLTrans";
  const auto colon = range.find(':');
  unsigned long first = 0, last = 0;
  if (colon == std::string::npos || !read_number(std::string_view(range).substr(0, colon), first) ||
      !read_number(std::string_view(range).substr(colon + 1), last) || first == 0 || last < first) {
    return false;
  }
  // The rows first..last, read once in id order; each stored after the scan so that the
  // reads are not disturbed by what storing does with the buffer.
  std::vector<IMAGES_Record> rows;
  IMAGES.clear();
  IMG.RecordID = static_cast<klv::rt::ULong>(first);
  if (IMAGES.set(IMAGES.KeyRecordID, IMAGES.KeyRecordID) == 0) {
    while (IMAGES.next() == 0 && IMG.RecordID <= last) {
      if (IMG.RecordID == rangeRow.RecordID) continue;
      if (klv::rt::clip(IMG.Type.str()) == type && klv::rt::clip(IMG.IDRange.str()).empty()) rows.push_back(IMG);
    }
  }
  bool all = !rows.empty();
  std::error_code ec;
  for (const auto& row : rows) {
    IMG = row;
    if (STOREIMAGEFILE()) continue;
    // Stored before (by its own user's run) and its original already gone: kept.
    const std::string kept = StoredImageFile();
    if (!kept.empty() && !std::filesystem::exists(klv::rt::clip(IMG.FileName.str()), ec) &&
        std::filesystem::is_regular_file(kept, ec))
      continue;
    all = false;
  }
  IMG = rangeRow;
  return all;
}

}  // namespace klvmisc
