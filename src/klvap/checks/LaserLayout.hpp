#pragma once
// The laser check layout as data: letter paper, the detail area at (250, 194) 8000 x
// 11000, Arial 10; the invoice stub STUB, the stub with subcontract summary STUBS, the
// check, void and voucher faces of the middle (9039), top (9085) and bottom (9099)
// positions with their magnetic groups, and the filler bands SPACE, SEPARATOR and
// PAGEBREAK. PrintAPLaser and PrintAPLaserBlank print it.
#include "klvap/checks/CheckLayout.hpp"

namespace klvap::checks {

const LayoutDef& LaserLayout();

// The stub boxes ApplyStubColourScheme recolours have these tags; shaded ones start "SHADE".
// The money controls of each currency-picture row, as (band, value name) pairs.
struct CurrencyRow {
  const char* base;  // "n$-17.2"
  std::vector<std::pair<std::string, std::string>> controls;
};
const std::vector<CurrencyRow>& LaserCurrencyRows();

}  // namespace klvap::checks
