# A vendor's note added and tagged, printed through the report frame: previewed,
# "Generate PDF File", a file chosen (named without a folder: in the company's PDF folder).
window "Accounts Payable Vendors"
select ?BROWSE:1 #1
press ?CHANGE:2
choose ?CURRENTTAB #10
press ?INSERT:4
window "Update Note"
type ?NOTE:Heading "Robot call"
type ?NOTE:Note "Asked for the W-9 by robot"
press ?OK
press ?DASTAG
press ?PRINTNOTES
window "Vendor Notes"
expect text ?Preview:PageText "Page 1 of 1"
press ?Preview:Button2
file "Robot Notes.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
# the generator's status window runs on by itself until the form waits again
window "Changing a Vendor  (1  Robot Supply)"
press ?Cancel
window "Accounts Payable Vendors"
press ?CLOSE
