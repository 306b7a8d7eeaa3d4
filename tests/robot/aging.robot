# The demo's posted invoice analysis format "All" (id 3) as the aged open payables report
# (run with --run PrintAPAged): previewed, written with "Generate PDF File" to the PDF the
# script names. The test reads the PDF's grand totals against the demo's open invoices.
set GLO:PrintPreview 1
set REPORTFILTER "3"
window "Aged Open Payables Report"
press ?Preview:Button2
press ?Preview:Exit
file "Robot Aged.pdf"
answer "&No" "view the PDF file when it is created"
