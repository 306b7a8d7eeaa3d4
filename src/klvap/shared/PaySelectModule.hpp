#pragma once
// The values the procedures of payment selection hand each other: one record per
// process (not per thread), as the selection window, its forms and its dialogs share
// them. ClearPaySelectModule puts every value back to its start.
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

struct PaySelectModuleValues {
  // How the next selection pays: 0 printed check, 1 handwritten check (or debit card),
  // 2 credit card, 3 EFT, 4 EFT pre-notification (a printed check marked "PreNote").
  klv::rt::Byte PaymentMethod = 0;
  klv::rt::Text<1> HandPaymentType{};  // 'H' check or debit card, 'C' credit card
  klv::rt::Text<15> HandCheckNumber{};
  klv::rt::Long HandCheckDate = 0;
  klv::rt::Text<12> HandCheckAccount{};
  klv::rt::Byte HandPaymentCancelled = 0;
  klv::rt::Text<12> DefaultCheckingAccount{};
  klv::rt::Text<12> DefaultCreditCardAccount{};
  // "Take Discounts Regardless of Expiration Date".
  klv::rt::Byte ForceDiscount = 0;
  // The co-payee of the payment (a vendor id, 0 none) and its name, edited by GetCoPayee.
  klv::rt::Long CoPayee = 0;
  klv::rt::Text<30> SelectedVendorName{};
  // PlacePaymentHold: the reason, and 1 when "Place Hold" was pressed.
  klv::rt::Text<30> HoldReason{};
  klv::rt::Byte HoldPlaced = 0;
  // VendorPreNotification: 1 print a check with a pre-note, 2 pre-note off and pay live, 0 cancelled.
  klv::rt::Byte PreNoteChoice = 0;
};

PaySelectModuleValues& PaySelectModule();
void ClearPaySelectModule();

}  // namespace klvap
