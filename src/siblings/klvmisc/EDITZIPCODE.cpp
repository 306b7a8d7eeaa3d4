// A typed ZIP code made tidy when it has nine digits; anything else answered as it stands.
#include "siblings/klvmisc/EDITZIPCODE.hpp"

#include <cctype>

namespace klvmisc {

std::string EDITZIPCODE(std::string_view zip) {
  std::size_t b = 0, e = zip.size();
  while (b < e && (zip[b] == ' ' || zip[b] == '\0')) ++b;
  while (e > b && (zip[e - 1] == ' ' || zip[e - 1] == '\0')) --e;
  const std::string t(zip.substr(b, e - b));
  std::string digits;
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    else if (c != '-' && c != ' ') return t;
  }
  if (digits.size() == 9) return digits.substr(0, 5) + "-" + digits.substr(5);
  return t;
}

}  // namespace klvmisc
