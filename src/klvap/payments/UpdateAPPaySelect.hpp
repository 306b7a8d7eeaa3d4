#pragma once
// "Select Items for Payment": the pending payments of the posted invoice in API, its hold
// and reason, the check stub choice and the remit-to address. GLOBALREQUEST ChangeRecord
// or ViewRecord. OK sums the unposted payments into the invoice's pending totals (after
// testing that they do not exceed the open amount) and writes it; GLOBALRESPONSE
// RequestCompleted, or RequestCancelled after Cancel. Needs USR:MaySelectPayments.
#include <array>
#include <string>

namespace klvap {
void UpdateAPPaySelect();

// The four remit-to lines of the invoice in API ("Same" when it has no remit-to row).
std::array<std::string, 4> RemitToLines();
}  // namespace klvap
