# Opens a new trade invoice on a company without vendors: OK without a vendor stays on the
# vendor; a name start that fits no vendor opens the vendor list, closed again; then the
# invoice is left unsaved.
set GLOBALREQUEST 1
press ?OK
expect text ?ENTEREDVENDOR ""
type ?APIB:INVOICENO "R-100"
type ?ENTEREDVENDOR "NOBODY"
window "Accounts Payable Vendors"
close
expect text ?APIB:INVOICENO "R-100"
press ?CANCEL
