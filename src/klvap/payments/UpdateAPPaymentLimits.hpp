#pragma once
// "Payment Selection Limits": edits the company's one "Payment Selection" record of
// APLIMITS (created with both job/non-job and invoice types 'B' the first time the form
// opens in a company). No request is needed from the caller; GLOBALRESPONSE answers
// RequestCompleted (OK, the record saved) or RequestCancelled. The caller reads the record
// again afterwards. Needs USR:MaySelectPayments.
namespace klvap {
void UpdateAPPaymentLimits();
}  // namespace klvap
