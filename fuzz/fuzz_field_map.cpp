// Field maps from the fuzzer: any text reads into two column lists without crashing, every
// column named from its part's table with a length of 0 to 99, and a map once written reads
// back to the same lists and writes the same text again. The first byte picks the family.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "klvap/interchange/ImportSources.hpp"

namespace {

using namespace klvap::interchange;

bool in_table(Family family, MapPart part, const std::string& field) {
  for (const ColumnCode& c : CodeTable(family, part))
    if (c.field == field) return true;
  return false;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Family family = (data[0] & 1) != 0 ? Family::PurchaseOrder : Family::Invoice;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const FieldMap m = FieldMap::Load(family, text);
  for (MapPart part : {MapPart::Header, MapPart::Detail}) {
    const ColumnList& list = part == MapPart::Header ? m.header : m.detail;
    int position = 1;
    for (std::size_t k = 0; k < list.size(); ++k) {
      check(list[k].Number == static_cast<int>(k + 1));
      check(list[k].Position == position);
      check(list[k].Length >= 0 && list[k].Length <= MostLength);
      check(in_table(family, part, list[k].Field));
      position += list[k].Length;
    }
  }
  const std::string saved = m.Save();
  check(saved.size() <= MapWidth);
  const FieldMap back = FieldMap::Load(family, saved);
  // Whatever fits in the field comes back column for column.
  if (m.header.size() + m.detail.size() <= MostColumns(family)) check(back == m);
  check(back.Save() == saved);
  return 0;
}
