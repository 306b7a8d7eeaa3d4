# The sales tax formats window on a demo company: a detail format of every state is added
# and printed to a PDF (named without a folder: in the company's PDF folder).
window "Sales Tax Report by State"
press ?Insert
window "Adding a Tax Report   (New)"
type ?APL:ReportTitle "Robot tax"
choose ?APL:ReportFormat "Detail"
press ?OK
window "Sales Tax Report by State"
select ?List "Robot tax"
press ?Print
window "Sales Tax Report by State"
press ?Preview:Button2
file "Robot Tax.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Sales Tax Report by State"
press ?Close
