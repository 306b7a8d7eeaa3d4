#pragma once
// "Invoice Date Change": moves the dates of the unposted invoices of the tagged batches
// (TAGQUE) by days, by months or to one date, optionally limited to a range of vendors and
// of invoice dates. Its settings stay as the user left them while the library is loaded.
#include "platform/rt/types.hpp"

namespace klvap {

void DateChangeLimits();

namespace invoices {
// A set date moved by `count` months: the same day number in month + count, carried as
// the calendar carries (2023-01-31 plus one month is 2023-03-03). An empty date stays empty.
klv::rt::Long AddMonths(klv::rt::Long date, int count);
// The dialog's settings as the library starts with them (add 30 days, no limits).
void ResetDateChangeSettings();
}  // namespace invoices

}  // namespace klvap
