# The demo company's unprinted purchase orders printed as a batch on the built-in form (run
# with --run LimitPrintPOs, the Purchasing menu's "Generate Purchase Orders"): the printing
# limits kept as they open (unprinted orders only, flagged as printed after printing),
# previewed, "Generate PDF File" pressed and the PDF options confirmed; the preview left.
set GLO:PrintPreview 1
set GLO:PreviewZoom 0
window "Purchase Order Printing Limits"
press ?Print
window "Purchase Order"
press ?Preview:Button2
window "PDF Options"
press ?OK
press ?Preview:Exit
