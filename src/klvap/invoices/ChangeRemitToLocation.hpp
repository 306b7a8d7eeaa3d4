#pragma once
// "Remit To Location": where the payment of one invoice goes, the vendor's own address or
// one of the vendor's remit-to rows (ARSHIPTO). DECIMALVARIABLE 0: the unposted invoice in
// the APIB buffer; any other value: the posted invoice in the API buffer. Only the
// buffer's remit-to id changes; the caller writes the record.
#include <array>
#include <string>

namespace klvap {

void ChangeRemitToLocation();

namespace invoices {
// The three address lines the dialog shows for the vendor in APV, closed up.
std::array<std::string, 3> RemitAddressLines();
}  // namespace invoices

namespace form_controls {
// The vendor group's "Remit To Location" ("?REMITTO": where the invoice's payment is sent)
// and "Envelope / Label" ("?ENVELOPE": the vendor's envelope and label window) of the trade
// and subcontract forms, pressed.
void PressAddressButton(const std::string& equate);
}  // namespace form_controls

}  // namespace klvap
