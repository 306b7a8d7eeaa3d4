// Page files from the fuzzer: the decoder must refuse damaged bytes with PageFileError and
// never crash, hang or allocate without bound; a page it accepts must survive being
// written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/report/page_file.hpp"

using namespace klv::report;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Page page;
  try {
    page = decode_page(bytes);
  } catch (const PageFileError&) {
    return 0;
  }
  Page again;
  try {
    again = decode_page(encode_page(page));
  } catch (const PageFileError&) {
    std::abort();  // the decoder refuses what the encoder wrote
  }
  if (!(again == page)) std::abort();
  for (const auto& item : page.items)
    if (const auto* t = std::get_if<TextRun>(&item)) (void)resolve_page_count(t->text, page.number);
  return 0;
}
