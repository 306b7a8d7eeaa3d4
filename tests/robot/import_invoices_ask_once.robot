# Each file of an invoice import asked for once, wherever the clerk gives it: the two-file
# source's files chosen on its form ("..." beside the header file, F2 in the detail file's
# entry), previewed and imported from the batch browse; a one-file source whose file is not
# there asked for from the preview, then imported; the built-in source with no file asked
# for from the preview, and previewed again from the browse without a question.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Prepaid and billed"
press ?IMPORT
window "Import AP Invoices"
select ?SourceList "Supplier invoices (two files)"
press ?Change
press ?LookupNameFrom
file "demo/import/supplier-invoices.csv"
choose ?Sheet "Invoice Detail File"
key ?JCL:NameTo F2
file "demo/import/supplier-invoice-lines.csv"
press ?OK
window "Import AP Invoices"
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
select ?SourceList "Equipment rental (tab, one per row)"
press ?Change
type ?JCL:NameFrom "import/no-such-file.txt"
press ?OK
window "Import AP Invoices"
press ?Preview
answer "&Yes" "does not exist"
file "demo/import/equipment-rental.txt"
press ?Import
window "Accounts Payable Invoices"
press ?IMPORT
window "Import AP Invoices"
select ?SourceList "*Invoices Exported from Kelvora"
press ?Preview
answer "&Yes" "No import file has been selected"
file "demo/import/rejected-lines.csv"
window "Errors Were Encountered"
press ?Proceed
window "Import AP Invoices"
press ?Close
window "Accounts Payable Invoices"
press ?IMPORT
window "Import AP Invoices"
select ?SourceList "*Invoices Exported from Kelvora"
press ?Preview
window "Errors Were Encountered"
press ?Proceed
window "Import AP Invoices"
press ?Close
window "Accounts Payable Invoices"
press ?CLOSE
