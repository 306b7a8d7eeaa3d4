#pragma once
// The two custom check forms of the format code "Custom", both printing the check face
// first and the stub below it:
// - CustomLayout (PrintAPCkCustom): letter paper, area (250, 354, 8000, 7000), Arial 10;
//   stubs STUB (15 lines) and STUBS (7 lines and the payment summary), faces CHECK,
//   VOIDCHECK and EFTCHECK, which print the amount as the left-justified text
//   LOC:CheckAmount and carry no account line.
// - CustomQVLayout (PrintAPCkCustomQV): 8.5 x 8.5 in paper, Courier 10; the itemised stub
//   STUBARIAL in two columns of invoice and gross (lines 1-10, then 11-17), STUBSARIAL
//   (9 lines and the summary), faces CHECKARIAL, VOIDCHECKARIAL and EFTCHECK; no headings,
//   vendor name, account text, date or number on the stubs: the stock has them.
#include "klvap/checks/CheckLayout.hpp"

namespace klvap::checks {

const LayoutDef& CustomLayout();
const LayoutDef& CustomQVLayout();

}  // namespace klvap::checks
