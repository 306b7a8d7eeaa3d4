#pragma once
// "Update Pending Payments": one pending payment (APIP) of the posted invoice in API.
// GLOBALREQUEST InsertRecord (a new payment of the invoice), ChangeRecord or ViewRecord
// (the payment read into APIP), DeleteRecord (removed with its unposted line shares after
// "Confirm Delete", no window). GLOBALRESPONSE RequestCompleted when the payment was saved
// or deleted. For a trade invoice the payment is spread over the lines (PaymentDistribution)
// and its line share rows are rebuilt on OK; Cancel puts the lines' shares and co-payees
// back as they were. Needs USR:MaySelectPayments.
namespace klvap {
void UpdateAPInvPmt();
}  // namespace klvap
