#pragma once
// The check void form: one posted check of a vendor recorded for voiding (an APVOID row),
// with its invoices, its general-ledger transaction, the reason and the void method. The
// check is taken only when the payables records and the general ledger agree on its
// amount. GLOBALREQUEST InsertRecord, ChangeRecord or ViewRecord (the row in APVD);
// GLOBALRESPONSE RequestCompleted when the row was saved. Adding with GLOBALREPORTLIMIT
// not 0 opens on that check number of the vendor whose id JOBFIELD holds.
namespace klvap {

void UpdateAPVoid();

}  // namespace klvap
