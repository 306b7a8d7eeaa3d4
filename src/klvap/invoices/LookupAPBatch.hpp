#pragma once
// "Select an Invoice Batch": the unposted invoice batches with the number of invoices in
// each. With GLOBALREQUEST = SelectRecord a chosen batch is left in the APB: buffer and
// GLOBALRESPONSE is RequestCompleted; closing the list answers RequestCancelled.
namespace klvap {

void LookupAPBatch();

namespace invoices {
// The unposted invoices of a batch, read through the batch key of the invoices.
unsigned long CountBatchInvoices(unsigned batch);
}  // namespace invoices

}  // namespace klvap
