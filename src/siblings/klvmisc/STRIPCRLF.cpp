// A text without its carriage returns and line feeds.
#include "siblings/klvmisc/STRIPCRLF.hpp"

namespace klvmisc {

std::string STRIPCRLF(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

}  // namespace klvmisc
