# The GST / PST formats window on a demo company of Canada: a format is added and printed
# to a PDF (relative to the robot's current folder). The demo's receivables carry the
# plain GST code, British Columbia's PST code, a code of a state outside Canada ("NY")
# and no tax code; its posted payables carry GST and British Columbia's PST.
window "GST / PST Reporting"
press ?Insert
window "Adding a GST / PST Report  (New)"
type ?APL:ReportTitle "Robot GST"
press ?OK
window "GST / PST Reporting"
select ?List "Robot GST"
press ?Print
window "GST / PST Liability Report"
press ?Preview:Button2
press ?Preview:Exit
answer "&Yes" "Create PDF anyway?"
window "GST / PST Reporting"
press ?Close
