#pragma once
// The choice of a form stock. FULLNAME holds a two-letter kind and the current choice:
// "VL" (vendor labels) offers the label stocks "5160", "5161", "5366" and "5385",
// starting at the current one. Select answers the chosen stock in FULLNAME; Cancel (or
// a kind with no stocks kept here) answers blank.
#include <string>
#include <vector>

namespace klvm2 {
void SELECTCHECKFORMAT();
// The stocks kept for a kind (none for an unknown kind).
std::vector<std::string> FormStocks(const std::string& kind);
}  // namespace klvm2
