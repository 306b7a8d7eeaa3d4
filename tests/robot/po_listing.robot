# A purchase order listing format made in the formats window (run with --run
# BrowsePOListLimits), saved and printed from its form with Save and Print, previewed and
# written to a PDF the script names; the form is then closed with OK.
set GLO:PrintPreview 1
window "Purchase Order Listing"
press ?Insert
window "Adding a Purchase Order Listing  (New)"
type ?POL:ReportTitle "Robot Listing"
choose ?POL:SelectedCat "Summary"
press ?SaveAndPrint
window "Purchase Order Listing"
press ?Preview:Button2
file "Robot Listing.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Adding a Purchase Order Listing  (New)"
press ?OK
window "Purchase Order Listing"
press ?Close
