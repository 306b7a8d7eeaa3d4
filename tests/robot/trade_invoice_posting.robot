# A trade invoice from batch to journal on a demo company (run with --run BrowseAPBatch):
# a new batch, a trade invoice of three taxable lines of 100.00 whose 10.00 of sales tax
# is spread 3.33, 3.33 and 3.34, saved, the batch tagged and posted.
window "Accounts Payable Invoices"
press ?INSERT:3
window "Adding a Batch"
type ?APB:Description "Robot trade batch"
press ?OK
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Robot trade batch"
press ?INSERT
window "Invoice Type"
press ?TRADE
answer "&No" "Is there a Purchase Order associated"
# Vendor 1 has a note flagged to be shown.
type ?ENTEREDVENDOR "1"
answer "&OK" "Lien release"
expect text ?LOCALVENDORNAME "Frontier Electric Co."
type ?APIB:INVOICENO "RB-3LINE"
# The batch repeats inserts: the line form opens again after each line, until cancelled.
press ?INSERT:3
window "Adding Invoice Detail"
type ?APDB:AMOUNT "100.00"
tick ?APDB:TAXABLE
type ?APDB:Description:2 "Formwork"
press ?OK
window "Adding Invoice Detail"
type ?APDB:AMOUNT "100.00"
tick ?APDB:TAXABLE
type ?APDB:Description:2 "Rebar"
press ?OK
window "Adding Invoice Detail"
type ?APDB:AMOUNT "100.00"
tick ?APDB:TAXABLE
type ?APDB:Description:2 "Anchor bolts"
press ?OK
window "Adding Invoice Detail"
press ?CANCEL
type ?APIB:TAX "10.00"
select ?BROWSE:2 #1
expect text ?BROWSE:2 "Account   5200   Job Cost - Subcontract | 100.00 | 3.33 | 103.33"
select ?BROWSE:2 #3
expect text ?BROWSE:2 "Account   5200   Job Cost - Subcontract | 100.00 | 3.34 | 103.34"
expect text ?INVOICETOTAL "310.00"
press ?OK
# Saved; the form stands on the next new invoice of the batch, left unsaved.
expect text ?BROWSE:2 ""
press ?CANCEL
window "Accounts Payable Invoices"
expect text ?DISPLAYTOTAL "               310.00"
select ?BROWSEAPBATCH "Robot trade batch"
press ?DASTAG
press ?POST
answer "&Post" "Post 1 invoice batch"
answer "&OK" "Posted invoice batch"
window "Accounts Payable Invoices"
press ?CLOSE
