#pragma once
// "Placing a Payment Hold": asks for the reason of a payment hold on one invoice. The
// caller sets HoldPaymentResult to 0 and HoldReason to blank, calls HoldPayment and, when
// HoldPaymentResult is 1, writes the hold on the invoice itself. A user without
// USR:MayChangeVendors is told so and no hold is placed.
#include "platform/rt/text.hpp"

namespace klvap {
// The vendor module's two values shared by the vendor form and the dialog.
extern klv::rt::Text<30> HoldReason;
extern klv::rt::Text<20> HoldPaymentResult;  // "1" when "Place Hold" was pressed

void HoldPayment();
}  // namespace klvap
