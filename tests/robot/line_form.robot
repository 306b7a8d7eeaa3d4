# Adds a distribution line to a demo invoice: an account line for 6200 (Utilities) of
# 125.50, picked as the detail type from the list.
set GLOBALREQUEST 1
window "Adding Invoice Detail"
choose ?APDB:DETAILTYPE "G/L Account"
type ?APDB:ControlAccount "6200"
expect text ?DISTRIBUTION1 "Utilities"
type ?APDB:AMOUNT "125.50"
expect text ?APDB:TOTALAMOUNT "         125.50"
press ?OK
