#pragma once
// The other preprinted continuous forms as data, each its own placement of the 9020
// bands (STUBARIAL, STUBSARIAL, CHECKARIAL, VOIDCHECKARIAL, EFTCHECK) on the same 8.5 x 7 in
// paper: "9021" (16 itemised lines, no headings or description, a reference column and
// an amount-paid column that nothing fills, 7.5 in wide), "9022" (amounts of line 1
// printed even when zero), "9022W", "9024" (17 and 9 lines) and "9025".
#include <string>

#include "klvap/checks/LaserLayout.hpp"

namespace klvap::checks {

// The layout of a code ("9021", "9022", "9022W", "9024", "9025").
const LayoutDef& PreprintedLayout(const std::string& code);
// Its currency-picture rows (the "Token" pictures for SYS:NonDollarCurrency).
const std::vector<CurrencyRow>& PreprintedCurrencyRows(const std::string& code);

}  // namespace klvap::checks
