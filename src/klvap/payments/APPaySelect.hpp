#pragma once
// "Invoice Payment Selection": the open posted invoices under the saved limits, one row
// each, and the commands that select them for payment (in full, their retention, by hand
// payment or EFT), deselect them, hold them, select or deselect all listed invoices, and
// hand them to the check run. Started with DECIMALVARIABLE = an invoice id + 0.12 it
// selects that invoice in full as it opens (DECIMALVARIABLE is then set back to 0).
#include "klvap/payments/PaySelectList.hpp"

namespace klvap {

void APPaySelect();

// Select All without a window: every listed row (or rows first..last) in full with a
// printed check, the problems collected in `s` (Disputed, DataMismatchFound) and the
// vendors skipped or warned for insurance in `skipped` and `warned`. The rows are loaded
// again afterwards.
void PaySelectAll(PaySelection& s, long first, long last, std::vector<std::string>& skipped,
                  std::vector<std::string>& warned, bool handPayment = false);
// Deselect All: every listed invoice's unposted payments removed; the rows loaded again.
void PayDeselectAll(PaySelection& s);

}  // namespace klvap
