# The proof listing from the batch browse on a demo company: its proof cases batch is tagged, "Proof List
# Tagged Batches" opens the proof formats, a format with both duplicate checks, the
# subcontract overpayment check and simplified descriptions is added and
# the tagged batch is printed with it to a PDF (named without a folder: in the company's PDF folder).
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Proof listing cases"
press ?DASTAG
press ?PROOFLIST
window "Invoice Proof Listing"
press ?Insert
window "Adding a Proof Listing  (New)"
type ?APL:ReportTitle "Robot proof"
tick ?APL:DuplicateNumber
tick ?APL:DuplicateAmount
tick ?APL:Overpayments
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
