// An account number as typed put into the company's account mask, the typed characters
// filling its "#" places.
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"

#include "klvdata/files/SYSTEMS.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc {

namespace {
constexpr std::size_t kWidth = 12;

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}
}  // namespace

// With "####-##", marks is "-" and places is 6. Typed "1000-10" is reduced to "100010" and then
// laid back into the mask as "1000-10", so formatting a formatted account changes nothing.
std::string FormatAccount(std::string_view account, std::string_view mask) {
  std::string typed = trimmed(account);
  const std::string m = trimmed(mask);
  if (typed.size() > kWidth) typed.resize(kWidth);
  if (m.empty() || typed.empty()) return typed;
  std::string marks;  // the mask's own characters, taken out of what was typed
  std::size_t places = 0;
  for (char c : m) {
    if (c == '#') ++places;
    else if (marks.find(c) == std::string::npos) marks += c;
  }
  std::string chars;
  for (char c : typed)
    if (marks.find(c) == std::string::npos && c != ' ') chars += c;
  if (chars.size() > places || places == 0) return typed;
  std::string out;
  std::size_t used = 0;
  for (char c : m) {
    // Tested before the mask's character is written, so "1000" ends without a trailing "-".
    if (used == chars.size()) break;
    out += c == '#' ? chars[used++] : c;
  }
  if (out.size() > kWidth) out.resize(kWidth);
  return out;
}

std::string EDITACCOUNTNUM(std::string_view account) {
  using namespace klvdata;
  const auto saved = SYS;
  SYSTEMS.set();
  // The mask comes from the first company record. If none can be read the buffer is cleared, so no
  // mask left over from the caller is used, and the caller's buffer is restored afterwards.
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  const std::string mask = klv::rt::clip(SYS.AccountMask.str());
  SYS = saved;
  return FormatAccount(account, mask);
}

}  // namespace klvmisc
