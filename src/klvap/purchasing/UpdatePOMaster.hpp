#pragma once
// The purchase order form "Update the POMaster File": one purchase order added, changed or
// viewed (GLOBALREQUEST; the order in POM for a change or view), with its vendor, ship-to
// address, numbers and dates, default job, purchasing agent, taxes and totals, its lines
// (added and changed through the line form linked as "UpdatePODetail"), the invoices that
// reconciled it, its attachments and notes. OK books the committed cost of its lines (the
// lines now less what the form booked before) with the order in one transaction.
// Answers through GLOBALRESPONSE.

namespace klvap {

void UpdatePOMaster();

}  // namespace klvap
