// Import dates from the fuzzer: any field in any of the twelve formats (the first byte picks
// one, or a text that is none of them) reads as no date, a bad date, or a day of the calendar
// whose parts the field names; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "klvap/interchange/ImportDate.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "platform/rt/date.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace klvap::interchange;
  if (size == 0) return 0;
  const auto formats = DateFormats();
  const std::size_t pick = data[0] % (formats.size() + 1);
  const std::string_view format = pick < formats.size() ? formats[pick] : std::string_view("YYYY.MM.DD");
  const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
  const klv::rt::Date today = klv::rt::date(12, 14, 2026);
  const ImportDate d = ParseImportDate(field, format, today);
  if (d.verdict == DateVerdict::Valid) {
    if (!klv::rt::is_valid_date(d.date)) std::abort();
  } else if (d.date != 0) {
    std::abort();
  }
  return 0;
}
