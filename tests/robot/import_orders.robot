# Purchase orders imported from the purchase order browse (run with --run BrowsePOMaster):
# the demo's built-in source previews its file in the company's import folder, the error
# list shows the bad lines by number (line 7: a day that does not exist), the clerk
# proceeds and imports. The test then reads the new orders, their lines and totals and the
# committed cost they booked.
window "Purchase Orders"
press ?Import
window "Import Purchase Orders"
select ?SourceList "*Purchase Orders Exported from Kelvora"
press ?PreviewButton
window "Errors Were Encountered"
select ?List "Bad Date (Issue Date): 02/30/2026"
show ?List
press ?Proceed
window "Import Purchase Orders"
show ?Preview
press ?Import
window "Purchase Orders"
press ?Close
