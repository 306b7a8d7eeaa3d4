# Posted invoice analysis formats made in the formats window (run with --run
# BrowseAPAgingLimits): an aged open format added and saved with OK, then a summary format
# added, stored and printed from its form with Save and Print, previewed and written to
# the PDF the script names; the form is then closed with OK. The aged format is then viewed
# on screen: its list sorted by the due column, exported as a QuickBooks bill file (two
# subcontractors' bills of one number come together in that order: a message names the
# one written under its number and reference), and printed from the view to a PDF.
set GLO:PrintPreview 1
window "Posted Invoice Analysis"
press ?Insert
window "Inserting a Posted Invoice Analysis  (New)"
type ?APL:ReportTitle "Robot Aged"
choose ?APL:ReportFormat "Aged Open"
press ?OK
window "Posted Invoice Analysis"
press ?Insert
window "Inserting a Posted Invoice Analysis  (New)"
type ?APL:ReportTitle "Robot Summary"
choose ?APL:ReportFormat "Summary"
press ?SaveAndPrint
window "Payables Aging Report Summary"
press ?Preview:Button2
file "Robot Summary.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Inserting a Posted Invoice Analysis  (New)"
press ?OK
window "Posted Invoice Analysis"
select ?List "Robot Aged"
press ?View
window "Posted Invoice Analysis Report View"
sort ?AGINGLIST #10
sort ?AGINGLIST #10
press ?EXPORT
answer "&OK" "These bills have the number of the bill written before them"
press ?PRINTAGING
window "Aged Open Payables Report"
press ?Preview:Button2
file "Robot Aged.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Posted Invoice Analysis Report View"
press ?CLOSE
window "Posted Invoice Analysis"
press ?Close
