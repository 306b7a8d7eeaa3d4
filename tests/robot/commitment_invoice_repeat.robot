# A batch set to "Repetitive Insert" (run with --run BrowseAPBatch): a subcontract invoice
# billing the demo's commitment SC-CASE-01 is saved with F10 from the line's button; the
# next invoice opens blank on the commitment's number, where the form first opened, and
# the number typed there is the next invoice's.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Invoices week of 06/01"
press ?CHANGE:3
window "Changing a Batch"
tick ?APB:REINSERT
press ?OK
window "Accounts Payable Invoices"
press ?INSERT
window "Invoice Type"
press ?SUBCONTRACT
answer "&Yes" "Subcontract Commitment"
window "Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01"
# The invoice starts on the commitment's number: typed there at once.
keys ?APIB:PURCHASEORDERID "SC-CASE-01"
key Tab
answer "&Yes" "currently being reconciled"
answer "&No" "general liability insurance is non-compliant"
answer "&No" "Performance Bond is non-compliant"
type ?APIB:INVOICENO "ROBOT-R1"
select ?PODLIST "Closeout and punch list"
press ?CHANGELINE
window "Changing a Commitment Detail"
type ?POD:TOTALTHISINVOICE "0"
press ?OK
window "Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01"
key ?CHANGELINE F10
answer "OK" "signed contract form"
window "Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01"
expect text ?APIB:PURCHASEORDERID ""
# What the clerk types now goes to the next invoice's commitment number.
key 2
key 4
expect text ?APIB:PURCHASEORDERID "24"
close
window "Accounts Payable Invoices"
press ?CLOSE
