#pragma once
// The subcontract invoice form: one unposted subcontract invoice (type 'S') of a batch,
// billed against a job's subcontract cost line or one change-order line of it, added,
// changed, viewed or deleted. The caller sets GLOBALREQUEST and leaves the batch in APBATCH
// and, for all but an insert, the invoice in APINVB; the answer is in GLOBALRESPONSE.

namespace klvap {

void UpdateAPSubInvoice();

}  // namespace klvap
