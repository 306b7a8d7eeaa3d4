#pragma once
// Amounts as the company shows them.
//   EDITCURRENCY(amount, "Amount", picture): the amount through the picture (blank:
//     "@n$-15.2"), with the company's currency sign in place of "$", blanks around it
//     removed; at most 32 characters.
//   EDITCURRENCY(0, "Token", picture): the picture itself for the company's currency:
//     with SYS:NonDollarCurrency set, its "$" becomes the company's sign
//     (SYS:CurrencySign, as a literal "~sign~"; removed when no sign is set); otherwise
//     the picture as given. At most 32 characters.
// Any other mode answers blank. The company record is read from SYSTEMS.
#include <string>
#include <string_view>

#include "platform/rt/value.hpp"

namespace klvmisc {
std::string EDITCURRENCY(const klv::rt::Value& amount, std::string_view mode, std::string_view picture);
// The picture with the company's currency sign (the "Token" answer, not cut).
std::string CurrencyPicture(std::string_view picture);
}  // namespace klvmisc
