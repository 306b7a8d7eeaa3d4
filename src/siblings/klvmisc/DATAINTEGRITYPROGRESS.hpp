#pragma once
// The check run's check of pending payments, with a progress bar: every invoice holding a
// pending payment (APINV:PendingPayments not 0) is checked against the invoice (the
// payment may not be more than what is still open, APINV:ApprovedAmount less
// APINV:Payments) and against its lines (when any line carries a pay amount, the lines'
// APDETAIL:PayAmount add up to the pending payment). The scan runs a batch of invoices at
// each timer tick. Invoices that do not agree are listed at the end with "&Continue" and
// "&Cancel". Cancel, there or during the scan, sets CLOSEALL to 9; otherwise CLOSEALL is
// left as the caller set it (0). The callers' record buffers are kept.
#include <string>
#include <vector>

namespace klvmisc {
void DATAINTEGRITYPROGRESS();
// The problems of one invoice's pending payment, as listed (empty when it agrees); the
// invoice is the one in the APINV buffer.
std::vector<std::string> PendingPaymentProblems();
}  // namespace klvmisc
