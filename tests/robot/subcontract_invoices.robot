# The batch browse on a demo company: a subcontract invoice is added to the first batch
# (the job found by a part of its name, the cost code by its short form, the subcontractor
# taken from the cost line, billed to date with the cost line's retention, a backcharge to
# another cost code of the job), then opened again and found as it was entered.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Invoices week of 06/01"
press ?INSERT
window "Invoice Type"
press ?SUBCONTRACT
answer "&No" "Subcontract Commitment"
window "Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01"
type ?APIB:JOBID "highland"
expect text ?APIB:JOBID "250002"
expect text ?TEMPJOBNAME "Highland Fire Station"
type ?APIB:COSTCODE "04200"
answer "OK" "signed contract form"
answer "&No" "general liability insurance is non-compliant"
expect text ?APIB:COSTCODE "04200S"
expect text ?APIB:VENDORID "6"
expect text ?LOCALVENDORNAME "Timberland Masonry & Sons"
expect text ?PRIORBILLINGAMOUNT "54,740.00"
type ?APIB:INVOICENO "ROBOT-S1"
type ?BILLEDTODATE "64740"
expect text ?THISINVOICEAMOUNT "10,000.00"
expect text ?APIB:RETENTION "1,000.00"
choose ?SHEET1 "B&ackcharges"
choose ?APIB:BACKCHARGEACCOUNTTYPE "Job"
type ?BACKCHARGEJOB "250002"
type ?BACKCHARGECOSTCODE "015002"
expect text ?BACKCHARGECOSTCODE "01500M"
type ?APIB:BACKCHARGED "250"
expect text ?NETAMOUNT "8,750.00"
press ?OK
answer "OK" "signed contract form"
window "Accounts Payable Invoices"
select ?BROWSEAPINVB "ROBOT-S1"
press ?CHANGE
window "Changing a Subcontract Invoice in Batch (1) Invoices week of 06/01"
expect text ?APIB:JOBID "250002"
expect text ?APIB:COSTCODE "04200S"
expect text ?BILLEDTODATE "64,740.00"
expect text ?THISINVOICEAMOUNT "10,000.00"
expect text ?APIB:RETENTION "1,000.00"
expect text ?NETAMOUNT "8,750.00"
choose ?SHEET1 "B&ackcharges"
expect text ?BACKCHARGEJOB "250002"
expect text ?BACKCHARGECOSTCODE "01500M"
press ?CANCEL
window "Accounts Payable Invoices"
press ?CLOSE
