# An instant check from invoice entry on a demo company (run with --run BrowseAPBatch
# --print-to <folder>): a new batch, a hand-check trade invoice of one line of 250.00,
# its check printed to the file printer from the invoice form ("Print Check"), the next
# check number remembered, the invoice saved.
window "Accounts Payable Invoices"
press ?INSERT:3
window "Adding a Batch"
type ?APB:Description "Robot instant check batch"
press ?OK
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Robot instant check batch"
press ?INSERT
window "Invoice Type"
press ?TRADE
answer "&No" "Is there a Purchase Order associated"
type ?ENTEREDVENDOR "1"
answer "&OK" "Lien release"
type ?APIB:INVOICENO "RB-IC1"
press ?INSERT:3
window "Adding Invoice Detail"
type ?APDB:AMOUNT "250.00"
type ?APDB:Description:2 "Conduit"
press ?OK
window "Adding Invoice Detail"
press ?CANCEL
choose ?APIB:PREPAID "Paid by Handcheck / Debit Card"
type ?APIB:CHECKNO "88001"
press ?PRINTCHECK
answer "&Yes" "Are you sure you wish to print the check now?"
answer "&1 Copy" "How many copies"
expect window "Switch to Check Stock!"
press ?Continue
expect window "Switch to Plain Paper!"
press ?Continue
answer "&Yes" "remember that 88002 is the"
press ?OK
answer "&OK" "An instant check has been printed for this invoice"
# The invoice stored for its check is saved as a change: the form closes.
window "Accounts Payable Invoices"
press ?CLOSE
