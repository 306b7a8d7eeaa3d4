#pragma once
// "Voiding Options": the reason for an invoice void (GLTRANSDESC, with the auto-entry
// history) and, when the check box asks for one, the invoice batch that receives unposted
// copies of the voided invoices. Results in GLTRANSDESC and the invoice void module's
// APBatchID, PlaceCopyInBatch and ProceedFlag (1 after "Proceed"; the caller clears it
// first). Neither button checks the reason or the batch.
namespace klvap::checks {

void GetBatchNumber2();

}  // namespace klvap::checks
