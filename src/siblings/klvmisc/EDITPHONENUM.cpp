// A typed phone number made tidy when it has ten or seven digits; anything else answered as
// it stands.
#include "siblings/klvmisc/EDITPHONENUM.hpp"

#include <cctype>

namespace klvmisc {

namespace {
std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}
}  // namespace

std::string EDITPHONENUM(std::string_view phone) {
  const std::string t = trimmed(phone);
  std::string digits;
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c != ' ' && c != '(' && c != ')' && c != '-' && c != '.' && c != '/') {
      return t;  // letters or other marks: leave the text as typed
    }
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  if (digits.size() == 10) return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6);
  if (digits.size() == 7) return digits.substr(0, 3) + "-" + digits.substr(3);
  return t;
}

}  // namespace klvmisc
