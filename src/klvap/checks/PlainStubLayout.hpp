#pragma once
// The plain-stub laser layout: the laser faces of the three positions with small shifts
// and without their magnetic groups, pay-to line or 9039L face; plain stubs (capitalised
// headings, one rule, no boxes or shading, the check date, number and account just above
// the stub's top edge); SEPARATOR9099 between the second stub and a bottom check, and once
// after the last check. PrintAPLaserBlank prints it.
#include "klvap/checks/LaserLayout.hpp"

namespace klvap::checks {

const LayoutDef& PlainStubLayout();
// The currency-picture rows, in order: a control in two rows keeps the later one.
const std::vector<CurrencyRow>& PlainStubCurrencyRows();

}  // namespace klvap::checks
