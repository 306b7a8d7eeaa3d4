# The batch browse on a demo company: a subcontract invoice billing the demo's commitment
# SC-CASE-01 (which another unposted invoice bills already) is added to the first batch,
# the commitment's last line left out in the line form, then opened again in the
# commitment form and found as it was entered.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Invoices week of 06/01"
press ?INSERT
window "Invoice Type"
press ?SUBCONTRACT
answer "&Yes" "Subcontract Commitment"
window "Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01"
type ?APIB:PURCHASEORDERID "SC-CASE-01"
answer "&Yes" "currently being reconciled"
answer "&No" "Performance Bond is non-compliant"
expect text ?APIB:JOBID "900001"
expect text ?APIB:COSTCODE "03300S"
expect text ?THISINVOICEAMOUNT "21,750.00"
expect text ?TOTALCOMMITMENT "21,750.00"
select ?PODLIST "Closeout and punch list"
press ?CHANGELINE
window "Changing a Commitment Detail"
type ?POD:TOTALTHISINVOICE "0"
press ?OK
window "Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01"
expect text ?THISINVOICEAMOUNT "14,500.00"
type ?APIB:INVOICENO "ROBOT-C1"
press ?OK
answer "OK" "signed contract form"
window "Accounts Payable Invoices"
select ?BROWSEAPINVB "ROBOT-C1"
press ?CHANGE
window "Changing a Subcontract Invoice in Batch (1) Invoices week of 06/01"
expect text ?APIB:PURCHASEORDERID "SC-CASE-01"
expect text ?APIB:VENDORID "1"
expect text ?THISINVOICEAMOUNT "14,500.00"
press ?CANCEL
window "Accounts Payable Invoices"
press ?CLOSE
