#pragma once
// "Hand Payment Information": the check number (or 'Card'), date and checking or card
// account of a payment made outside the check run. Reads and writes the module values
// (PaySelectModule()): on entry PaymentMethod (2 credit card, else check), HandCheckNumber,
// HandCheckDate, HandCheckAccount and DefaultCreditCardAccount; after OK
// HandPaymentCancelled 0, PaymentMethod 1 or 2, HandPaymentType 'H' or 'C' and the three
// values set; after Cancel HandPaymentCancelled 1 and PaymentMethod as it was.
// REPORTFILTER (its first 50 characters) is put back when the dialog closes.
namespace klvap {
void GetHandcheckInfo();
}  // namespace klvap
