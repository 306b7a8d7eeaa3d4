#pragma once
// The text without its carriage returns and line feeds (nothing takes their place).
#include <string>
#include <string_view>

namespace klvmisc {
std::string STRIPCRLF(std::string_view text);
}
