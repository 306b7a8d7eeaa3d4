// Pictures and typed text from the fuzzer: parsing, deformatting and formatting must
// never crash or hang, and a formatted value always has the picture's width.
//
// Input: the picture up to the first newline, then the text a user typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"

using namespace klv::rt;

namespace {

void check_width(const Picture& pic, const Value& v) {
  if (pic.format(v).size() != static_cast<std::size_t>(pic.width())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\n');
  std::string_view picture = input.substr(0, cut);
  std::string_view text = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  Picture::Parsed parsed = Picture::parse(picture);
  if (!parsed) {
    if (parsed.error.empty()) std::abort();
    (void)format(Value::text(text), picture);
    return 0;
  }
  const Picture& pic = *parsed.picture;
  Value back = pic.deformat(text);
  check_width(pic, back);
  check_width(pic, Value::text(text));
  check_width(pic, Value(static_cast<std::int64_t>(size) * -7919));
  check_width(pic, Value(static_cast<double>(size) / 3.0));
  check_width(pic, Value(kLastDate));
  // Reading back what was shown gives a value that shows the same way again.
  if (pic.kind() == Picture::Kind::Number || pic.kind() == Picture::Kind::Date) {
    const std::string shown = pic.format(back);
    if (shown.find('#') == std::string::npos && pic.format(pic.deformat(shown)) != shown) std::abort();
  }
  // The checked reading: what it accepts the picture shows, within its range (a blank
  // entry is always taken, as 0, even by a picture too narrow to show 0).
  const Picture::Checked checked = pic.deformat_checked(text);
  if (checked.ok() != checked.reason.empty()) std::abort();
  if (checked.ok()) {
    check_width(pic, checked.value);
    if (pic.kind() == Picture::Kind::Number && !checked.value.dec_ref().is_zero() &&
        pic.format(checked.value) == std::string(static_cast<std::size_t>(pic.width()), '#'))
      std::abort();
    if (pic.kind() == Picture::Kind::Date) {
      const std::int64_t d = checked.value.as_int();
      if (d != 0 && (d < pic.first_date() || d > pic.last_date())) std::abort();
    }
  }
  (void)deformat(text, picture);  // through the cache
  (void)deformat_checked(text, picture);
  return 0;
}
