# The invoice import from the batch browse on the demo company: the demo's two-file source
# previewed (its bad line, line 5 of the line file, in the error list), proceeded with and
# imported into the highlighted batch; the cost code the import pushes over budget listed.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Prepaid and billed"
press ?IMPORT
window "Import AP Invoices"
select ?SourceList "Supplier invoices (two files)"
press ?Preview
window "Errors Were Encountered"
show ?List
press ?Proceed
window "Import AP Invoices"
show ?PreviewList
press ?Import
window "Cost Codes that will be Pushed Over Budget"
show ?List
press ?OK
window "Accounts Payable Invoices"
press ?CLOSE
