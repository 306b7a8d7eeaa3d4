# The vendor listings window on a demo company: a "Mailing Labels" format on 5160 stock
# for the vendors whose workers' comp has expired is added and printed with "Save and
# Print" to a PDF (named without a folder: in the company's PDF folder).
window "Vendor Listings"
press ?Insert
window "Inserting a Vendor Listing  (New)"
type ?APL:ReportTitle "Robot labels"
choose ?APL:ReportFormat "Mailing Labels"
press ?LabelFormat
window "Select a Label Format"
select ?List "5160"
press ?Select
window "Inserting a Vendor Listing  (New)"
tick ?ExpiredWC
press ?SaveAndPrint
window "Vendor Labels"
press ?Preview:Button2
file "Robot Labels.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Inserting a Vendor Listing  (New)"
press ?OK
window "Vendor Listings"
press ?Close
