# Moving an invoice to another batch and shifting that batch's dates by a month, through
# the batch browse on a demo company.
window "Accounts Payable Invoices"
select ?BROWSEAPINVB #1
press ?MOVESELECTED
select ?BROWSEAPBATCH #2
press ?PASTEITEMS
press ?CHANGEDATES
window "Invoice Date Change"
choose ?CHANGETYPE "Add a number of months to each invoice date"
type ?DAYS "1"
press ?OK
answer "OK" "The invoice dates in the tagged batches have been modified."
window "Accounts Payable Invoices"
press ?CLOSE
