# A check register format added, its register previewed and written to a PDF the script
# names, then the format duplicated and the copy deleted.
set GLO:PrintPreview 1
window "Accounts Payable Check Register Listing"
press ?INSERT
window "Adding an AP Check Register Report  (New)"
type ?GLL:ReportTitle "Robot Register"
expect text ?GLL:AccountFrom "1010"
tick ?GLL:ColorBars
press ?OK
window "Accounts Payable Check Register Listing"
select ?BROWSE:1 "Robot Register"
press ?Print
window "Accounts Payable Check Register"
press ?Preview:Button2
file "Robot Register.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Accounts Payable Check Register Listing"
select ?BROWSE:1 "Robot Register"
press ?Duplicate
select ?BROWSE:1 "Copy of Robot Register"
press ?DELETE
answer "&OK" "confirm deletion"
window "Accounts Payable Check Register Listing"
press ?Close
