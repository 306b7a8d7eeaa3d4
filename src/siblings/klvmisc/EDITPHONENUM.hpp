#pragma once
// A phone number as typed made tidy: ten digits become "(303) 555-1212", seven
// "555-1212"; anything else is answered as it stands (blanks around removed).
#include <string>
#include <string_view>

namespace klvmisc {
std::string EDITPHONENUM(std::string_view phone);
}
