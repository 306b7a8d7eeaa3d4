#pragma once
// An account number as typed put into the company's account format (SYS:AccountMask:
// "#" stands for a typed character, anything else is written as it stands, as in
// "####-##"). The typed characters, without the mask's own marks, fill the "#" places
// from the left; the result ends after the last character typed ("1000" in "####-##"
// gives "1000", "100010" gives "1000-10", "1000-10" stays). Without a mask, or when
// more characters were typed than the mask holds, the account is answered as typed
// (blanks around removed). At most 12 characters.
#include <string>
#include <string_view>

namespace klvmisc {
std::string EDITACCOUNTNUM(std::string_view account);
// The same with the mask given.
std::string FormatAccount(std::string_view account, std::string_view mask);
}  // namespace klvmisc
