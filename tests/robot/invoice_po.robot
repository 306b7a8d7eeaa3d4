# A trade invoice on a purchase order of the demo company (run with --run BrowseAPBatch):
# a new batch; a new trade invoice that reconciles an order chosen from the picker's first
# row, every line marked as fully received, saved. The test then finds the invoice's lines
# and the order's links.
window "Accounts Payable Invoices"
press ?INSERT:3
window "Adding a Batch"
type ?APB:Description "Robot PO batch"
press ?OK
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Robot PO batch"
press ?INSERT
window "Invoice Type"
press ?TRADE
answer "&Yes" "Is there a Purchase Order associated"
press ?CALLLOOKUP:4
window "Purchase Orders"
select ?Browse:1 #1
press ?Select:2
expect text ?APIB:PURCHASEORDERID:2 "24004"
tick ?MARK100PERCENT
# Every line of the order billed in full.
select ?LIST #3
expect text ?LIST "(M-01500) Temporary Facilities | 81.0000 | 81.0000 | 102.780 | 8,325.18 | 8,928.76"
type ?APIB:INVOICENO "RB-PO1"
press ?OK
# Saved; the form stands on the next new invoice of the batch, left unsaved.
expect text ?APIB:PURCHASEORDERID:2 ""
press ?CANCEL
window "Accounts Payable Invoices"
press ?CLOSE
