#pragma once
// The preprinted continuous check forms as data. Layout 9020: paper 8500 x 7000, area
// (250, 10, 8000, 7000), Courier 10; the itemised stub STUBARIAL, the subcontract stub
// STUBSARIAL (Arial Narrow 10), the check face CHECKARIAL, the void face VOIDCHECKARIAL
// and the voucher face EFTCHECK (Arial Narrow 12). PrintAP9020 prints it.
#include "klvap/checks/LaserLayout.hpp"

namespace klvap::checks {

const LayoutDef& Layout9020();
// The money controls of each currency-picture row of 9020.
const std::vector<CurrencyRow>& CurrencyRows9020();

}  // namespace klvap::checks
