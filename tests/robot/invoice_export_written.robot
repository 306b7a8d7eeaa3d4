# The invoice export of a batch (run with --run BrowseAPBatch): once Proceed wrote the file
# and its "complete" box was answered, the window's default is Close, so the next Enter
# closes the export window rather than write the file again.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Invoices week of 06/01"
press ?EXPORT
window "Accounts Payable Invoice Export"
type ?ExportFilename "batch-export.txt"
untick ?PreviewFile
press ?Proceed
answer "&OK" "Export Process Complete"
window "Accounts Payable Invoice Export"
expect text ?Cancel "Close"
key Enter
window "Accounts Payable Invoices"
press ?CLOSE
