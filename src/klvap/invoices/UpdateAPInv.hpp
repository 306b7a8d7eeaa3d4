#pragma once
// The trade invoice form: one unposted trade invoice of a batch added, changed, viewed or
// deleted. The caller sets GLOBALREQUEST and leaves the batch in APBATCH and, for all but an
// insert, the invoice in APINVB; the answer is in GLOBALRESPONSE.

namespace klvap {

void UpdateAPInv();

}  // namespace klvap
