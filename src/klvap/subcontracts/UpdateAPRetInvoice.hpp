#pragma once
// The retention payment invoice form: adds, changes or views one retention payment
// invoice of the batch in APBATCH (the invoice in APINVB), through GLOBALREQUEST and
// GLOBALRESPONSE. The invoice pays the retention held on the posted invoices of one
// subcontract (job, cost code, change-order line): one line per posted invoice with the
// amount it releases. DeleteRecord deletes the invoice with its lines and payment without
// a window (the batch browse has taken its release off the posted invoices already).
namespace klvap {

void UpdateAPRetInvoice();

}  // namespace klvap
