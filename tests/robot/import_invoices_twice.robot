# The demo's two-file source imported into the highlighted batch and then a second time: the
# second preview refuses each invoice once, by its number, without a row for each of its
# lines; nothing more is imported.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Prepaid and billed"
press ?IMPORT
window "Import AP Invoices"
select ?SourceList "Supplier invoices (two files)"
press ?Preview
window "Errors Were Encountered"
press ?Proceed
window "Import AP Invoices"
press ?Import
window "Cost Codes that will be Pushed Over Budget"
press ?OK
window "Accounts Payable Invoices"
press ?IMPORT
window "Import AP Invoices"
select ?SourceList "Supplier invoices (two files)"
press ?Preview
window "Errors Were Encountered"
show ?List
press ?Proceed
window "Import AP Invoices"
press ?Close
window "Accounts Payable Invoices"
press ?CLOSE
