# The subcontract report formats window on the demo with its posted history: a summary of
# every subcontract (inactive jobs and subcontractors included), a new page for each job,
# is added and printed with "Save and Print"; the preview writes it with "Generate PDF
# File" to the PDF the script names (without a folder: in the company's PDF folder). Then a
# detail format of the same subcontracts is added and printed to a PDF of its own.
window "Subcontract Report"
press ?Insert
window "Inserting a Subcontract Report  (New)"
type ?APL:ReportTitle "Robot status"
choose ?APL:ReportFormat "Summary"
choose ?APL:NameTo "Separate page for each new Job"
tick ?APL:PayStatusUnposted
tick ?APL:SelectedRef
press ?SaveAndPrint
window "Subcontractor Status Summary"
press ?Preview:Button2
file "Robot Subcontract Status.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Inserting a Subcontract Report  (New)"
press ?OK
window "Subcontract Report"
press ?Insert
window "Inserting a Subcontract Report  (New)"
type ?APL:ReportTitle "Robot detail"
choose ?APL:ReportFormat "Detail"
choose ?APL:NameTo "Separate page for each new Job"
tick ?APL:PayStatusUnposted
tick ?APL:SelectedRef
press ?SaveAndPrint
window "Detailed Subcontractor Status Report"
press ?Preview:Button2
file "Robot Subcontract Detail.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Inserting a Subcontract Report  (New)"
press ?OK
window "Subcontract Report"
press ?Close
