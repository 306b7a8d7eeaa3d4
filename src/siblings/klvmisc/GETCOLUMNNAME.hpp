#pragma once
// The spreadsheet column letters of a column number: 1 "A", 26 "Z", 27 "AA", 702 "ZZ",
// 703 "AAA". A number below 1 has no letters (blank).
#include <string>

namespace klvmisc {
std::string GETCOLUMNNAME(long column);
}
