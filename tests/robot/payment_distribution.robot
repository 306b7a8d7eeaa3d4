# The payment distribution from payment selection, on the demo company with the open trade
# invoice T-9001 (two lines of 200.00 and 300.00) added by the test: payment selection opens
# on T-9001 selected in full; its pending payment is changed to 250.00, and each line is
# given its share in "Distributing Payment Detail" (50.00 and 200.00).
set DECIMALVARIABLE 9001.12
answer "&OK" "Vendor (2) Coastal Excavating, Inc.|Remit by the 30th|"
answer "&No" "Vendor (2) Coastal Excavating, Inc. is currently set up to require co-payees on checks."
window "Invoice Payment Selection"
select ?Browse:1 "T-9001"
press ?Change
window "Selecting an Invoice for Payment"
select ?PendingList #1
press ?Change
window "Record will be Changed"
untick ?PayInFull
type ?APIP:AmountPaid "250"
select ?LineList #1
press ?PayHighlighted
window "Distributing Payment Detail"
show
type ?APD:PendingPayments "50"
press ?OK
window "Record will be Changed"
select ?LineList #2
press ?PayHighlighted
window "Distributing Payment Detail"
type ?APD:PendingPayments "200"
press ?OK
window "Record will be Changed"
show ?LineList
press ?OK
answer "&No" "This vendor is set up to require a co-payee on checks."
window "Selecting an Invoice for Payment"
show ?PendingList
press ?OK
window "Invoice Payment Selection"
press ?Close
answer "&OK" "You have selected invoices for payment by HandCheck or Credit Card."
