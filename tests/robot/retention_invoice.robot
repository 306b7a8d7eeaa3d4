# A retention payment invoice from the batch browse on a demo company: the subcontract's
# posted invoices holding retention are listed, the payment is spread oldest first, and
# the saved invoice reopens with its lines as they were spread.
window "Accounts Payable Invoices"
press ?INSERT
window "Invoice Type"
press ?RETENTION
window "Adding a Retention Payment Invoice in Batch (1) Invoices week of 06/01"
type ?APIB:JOBID "260001"
type ?APIB:COSTCODE "16100S"
answer "&OK" "Lien release"
expect text ?RETAINEDAMOUNT "4,377.50"
type ?APIB:INVOICENO "RET-ROBOT"
type ?THISINVOICEAMOUNT "2000.00"
answer "&Oldest First" "Please select the method for apportioning this retention payment"
choose ?SHEET1 "&Reconcile"
show ?RECLIST
expect text ?TOTALREC "2,000.00"
press ?OK
window "Accounts Payable Invoices"
select ?BROWSEAPINVB "RET-ROBOT"
press ?CHANGE
answer "&OK" "Lien release"
window "Changing a Retention Payment Invoice in Batch (1) Invoices week of 06/01"
expect text ?THISINVOICEAMOUNT "2,000.00"
expect text ?APIB:COSTCODE "16100S"
choose ?SHEET1 "&Reconcile"
select ?RECLIST "PB-01002"
expect text ?RECLIST "PB-01002 | 4/03/26 | 34,370.00 | 1,718.50 | 1,718.50 |"
select ?RECLIST "PB-01001"
expect text ?RECLIST "PB-01001 | 6/03/26 | 53,180.00 | 2,659.00 | 281.50 |"
press ?CANCEL
window "Accounts Payable Invoices"
press ?CLOSE
