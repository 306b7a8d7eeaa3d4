#pragma once
// The subcontract invoice form fitted to bill one subcontract commitment line by line: the
// invoice's amount is what it bills on the commitment's lines. The caller sets GLOBALREQUEST
// and leaves the batch in APBATCH and, for all but an insert, the invoice in APINVB; the
// answer is in GLOBALRESPONSE. What the invoice bills on each line is kept by the form until
// it is saved as the invoice's link rows (POREC) and distribution lines (APDETB).

namespace klvap {

void UpdateAPSubInvoiceCommitment();

}  // namespace klvap
