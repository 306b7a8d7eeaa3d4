#pragma once
// "Shipping Information": the ship-to name, address, contact, instructions and carrier of
// the purchase order in the POM buffer, typed in place (nothing is written to a file; the
// purchase order form saves them with the order). Each text entry keeps its text-case
// preference.

namespace klvap {

void EnterShipToAddress();

}  // namespace klvap
