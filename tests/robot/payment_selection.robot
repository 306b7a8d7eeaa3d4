# Payment selection on the demo company with an open trade invoice T-9001 (two lines of
# 200.00 and 300.00) added by the test: opened from the vendor form's history on PB-123
# (selected in full as it opens), a partial payment of T-9001 spread over its lines, Select
# All and Deselect All, a hand payment, a hold placed and released, and the reminder of the
# unposted hand payment on closing.
select ?BROWSE:1 "Coastal Excavating, Inc."
press ?CHANGE:2
choose ?CURRENTTAB #6
select ?BROWSE:2 "PB-123"
press ?SELECTFORPAYMENT
window "Invoice Payment Selection"
expect text ?TotalSelected "      7,670.72"
select ?Browse:1 "T-9001"
press ?Change
window "Selecting an Invoice for Payment"
press ?Insert
window "Record will be Added"
untick ?PayInFull
type ?APIP:AmountPaid "250"
show ?LineList
press ?OK
window "Selecting an Invoice for Payment"
show ?PendingList
press ?OK
window "Invoice Payment Selection"
expect text ?TotalSelected "      7,920.72"
press ?PayAllButton
answer "OK" "Invoices from the following vendors were not selected for payment"
press ?DeselectAllButton
expect text ?TotalSelected "          0.00"
select ?Browse:1 "PB-126"
press ?SelectHandCheck
window "Hand Payment Information"
type ?HandCheckNumber "5512"
press ?OK
window "Invoice Payment Selection"
select ?Browse:1 "* PB-90"
press ?PlacePaymentHold
window "Placing a Payment Hold"
type ?HoldReason "Awaiting lien release"
press ?PlaceHold
window "Invoice Payment Selection"
press ?PayInFullButton
answer "OK" "Awaiting lien release"
press ?RemovePaymentHold
show ?Browse:1
press ?Close
answer "OK" "You have selected an invoice for payment by HandCheck or Credit Card."
window "Changing a Vendor  (2  Coastal Excavating, Inc.)"
press ?Cancel
window "Accounts Payable Vendors"
press ?CLOSE
