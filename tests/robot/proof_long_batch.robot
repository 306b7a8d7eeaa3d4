# The proof listing of a batch whose description takes its whole 25 characters: a format is
# added from "Proof List Tagged Batches" and the tagged batch printed with it to a PDF.
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Proof list, December work"
press ?DASTAG
press ?PROOFLIST
window "Invoice Proof Listing"
press ?Insert
window "Adding a Proof Listing  (New)"
type ?APL:ReportTitle "Robot proof"
tick ?APL:PayStatusUnposted
press ?OK
window "Invoice Proof Listing"
select ?List "Robot proof"
press ?Print
window "Payables Pre-Post Proof Report"
press ?Preview:Button2
file "Robot Proof.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Invoice Proof Listing"
press ?Close
window "Accounts Payable Invoices"
press ?DASUNTAGALL
press ?CLOSE
