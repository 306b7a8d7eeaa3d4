#pragma once
// A ZIP code as typed made tidy: nine digits become "12345-6789"; anything else is
// answered as it stands (blanks around removed).
#include <string>
#include <string_view>

namespace klvmisc {
std::string EDITZIPCODE(std::string_view zip);
}
