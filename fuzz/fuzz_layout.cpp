// Layout files from the fuzzer: reading any text never crashes or hangs; a text that is
// refused is refused with a reason; a layout that is read writes out as a text that reads
// back as the same layout, and writes out the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/report/layout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  klv::report::Layout layout;
  try {
    layout = klv::report::parse_layout(text, "fuzz.klf");
  } catch (const klv::report::LayoutError& e) {
    if (e.reason().empty()) std::abort();
    return 0;
  }
  const std::string written = klv::report::write_layout(layout);
  const klv::report::Layout again = klv::report::parse_layout(written, "again.klf");
  if (!(again == layout)) std::abort();
  if (klv::report::write_layout(again) != written) std::abort();
  return 0;
}
