# The demo's "Aged Open Payables" posted invoice analysis format (id 28) as the aged open
# payables report (run with --run PrintAPAged): previewed, written with "Generate PDF File"
# to the PDF the script names. The test reads the PDF's grand totals against the demo's
# open invoices and the aging cases' supplier's buckets against its invoices.
set GLO:PrintPreview 1
set REPORTFILTER "28"
window "Aged Open Payables Report"
press ?Preview:Button2
file "Robot Aged.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
