#pragma once
// One line of a subcontract commitment with what the invoice in hand bills on it, changed
// (ChangeRecord) or shown (ViewRecord). The caller leaves the line in PODETAIL with the
// invoice's amount in POD:TotalThisInvoice; the form changes that amount in the buffer only
// (the commitment line on file is shared by every invoice and is not written) and answers
// RequestCompleted or RequestCancelled in GLOBALRESPONSE. Insert and delete requests are
// refused.

namespace klvap {

void UpdatePODetailAPInvoice();

}  // namespace klvap
