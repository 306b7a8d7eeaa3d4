# The invoice import from the batch browse on the demo company: a two-file source added on
# its form for the demo's supplier files (comma-delimited, both with title lines), previewed
# (its bad line, line 5 of the line file, in the error list), proceeded with and imported
# into the highlighted batch; the cost code the import pushes over budget listed.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Prepaid and billed"
press ?IMPORT
window "Import AP Invoices"
press ?Add
window "Adding an AP Invoice Import Source  (New)"
type ?JCL:ReportTitle "Robot supplier invoices"
choose ?JCL:PrintOrder "Comma Delimited"
choose ?JCL:Skip "Two Separate Files"
choose ?JCL:JobTo "MM/DD/YYYY"
type ?JCL:NameFrom "import/supplier-invoices.csv"
tick ?JCL:TypeB
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Invoice ID"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Vendor ID"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Invoice Number"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Invoice Date"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Invoice Type"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Description"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Tax Amount"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddHeader
window "Changing an Import Item"
choose ?FQField "Total Amount"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
choose ?Sheet "Invoice Detail File"
type ?JCL:NameTo "import/supplier-invoice-lines.csv"
tick ?JCL:TypeL
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Invoice ID"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Quantity"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Unit Cost"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Amount"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Job ID"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Cost Code"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "GL Account"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
press ?AddDetail
window "Changing an Import Item"
choose ?FQField "Description"
press ?OK
window "Adding an AP Invoice Import Source  (New)"
show ?HeaderList
show ?DetailList
press ?OK
window "Import AP Invoices"
select ?SourceList "Robot supplier invoices"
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
