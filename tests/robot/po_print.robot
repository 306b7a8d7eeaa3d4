# One of the demo company's purchase orders printed on the built-in form (run with --run
# PrintPurchaseOrderServer --arg <POID> --print-to <folder>): previewed, "Generate PDF
# File" pressed, printed from the preview; the PDF options confirmed. The test reads the
# printed job and the PDF.
set GLO:PrintPreview 1
set GLO:PreviewZoom 0
window "Purchase Order"
press ?Preview:Button2
window "PDF Options"
press ?OK
press ?Preview:Print
