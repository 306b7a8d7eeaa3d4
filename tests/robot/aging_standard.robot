# The demo's "Open Payables and Projection" posted invoice analysis format (id 25) as the
# standard aging report by job (run with --run PrintAPAgingStandardMultiJob): previewed,
# written with "Generate PDF File" to the PDF the script names. The test reads the aging
# cases' invoice lines: their open amounts and payment information.
set GLO:PrintPreview 1
set REPORTFILTER "25"
window "Payables Standard Aging Report"
press ?Preview:Button2
file "Robot Standard Aging.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
