#pragma once
// Repeating batches: after a completed posting the unposted invoices of every repeating
// batch in TAGQUE move on by the batch's frequency (days, or months with the calendar's
// carrying: 31 January + 1 month = 3 March).
#include "platform/rt/types.hpp"

namespace klvap {

void AdvanceRepeatingBatch();

// A date moved on by `frequency` days (frequency type 0) or months (type 1).
klv::rt::Long AdvanceBatchDate(klv::rt::Long date, int frequency_type, klv::rt::Long frequency);

}  // namespace klvap
