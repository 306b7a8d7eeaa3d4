# The demo's posted invoice analysis format "All" (id 3) as the detailed aging report (run
# with --run PrintAPAgingDetail): previewed, written with "Generate PDF File" to the PDF the
# script names. The test reads the report's aging analysis against the demo's invoices.
set GLO:PrintPreview 1
set REPORTFILTER "3"
window "Payables Detailed Aging Report"
press ?Preview:Button2
file "Robot Detailed Aging.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
