# Two of the demo company's purchase orders printed on the company's designed form (run with
# --run BrowsePOMaster --print-to <folder>, the form setting FormMaker): both tagged in the
# browse (selecting a row clicks its first column, the tag column, which tags it), "Generate
# POs" for the tagged orders; each previewed, "Generate PDF File" pressed and printed from
# the preview; the PDF options confirmed. The test reads the printed jobs and the orders'
# PDFs.
set GLO:PrintPreview 1
set GLO:PreviewZoom 0
window "Purchase Orders"
select ?Browse:1 "24004"
select ?Browse:1 "24010"
press ?Print
answer "&Tagged"
window "Purchase Order"
press ?Preview:Button1
window "PDF Options"
press ?OK
press ?Preview:Print
window "Purchase Order"
press ?Preview:Button1
window "PDF Options"
press ?OK
press ?Preview:Print
window "Purchase Orders"
press ?Close
