# A clerk reviews one subcontract of the demo (run with --run BrowseAPSubRev): the first
# electrical subcontract (cost code 16100S) highlighted in "Subcontract Status Review" and
# opened with Review; its general information and its invoice list shown, then OK. The test
# reads the grid from the transcript against SQL sums over the demo's posted invoices.
window "Subcontract Status Review"
select ?Browse:1 "16100S"
press ?Review
window "Subcontract Review"
show
choose ?CurrentTab "Invoice Detail"
show ?InvoiceList
press ?OK
window "Subcontract Status Review"
press ?Close
