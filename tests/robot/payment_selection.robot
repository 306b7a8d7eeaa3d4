# Payment selection on the demo company with an open trade invoice T-9001 (two lines of
# 200.00 and 300.00) added by the test: from the vendor form's history, PB-123 (selected by
# the demo already) offers the check run, T-9001 opens the window selected in full (with the
# vendor's note and the co-payee question: no co-payee); T-9001 deselected and paid in part,
# spread over its lines, Select All (the unsigned subcontract of 900001's 03300S warned
# about, the job note shown once, the demo's invoice with a disputed amount skipped) and
# Deselect All, a hand
# payment, a hold placed and released, and the reminder of the unposted hand payment on
# closing. The test fills in the totals selected from what the demo holds selected
# (@SELECTED_BEFORE@), with T-9001 in full (@SELECTED@) and in part (@SELECTED_PART@).
select ?BROWSE:1 "Coastal Excavating, Inc."
press ?CHANGE:2
choose ?CURRENTTAB #6
select ?BROWSE:2 "PB-123"
press ?SELECTFORPAYMENT
answer "&No" "This invoice has already been selected for payment.|Would you like to print checks now?"
select ?BROWSE:2 "T-9001"
press ?SELECTFORPAYMENT
answer "&OK" "Vendor (2) Coastal Excavating, Inc.|Remit by the 30th|"
answer "&No" "Vendor (2) Coastal Excavating, Inc. is currently set up to require co-payees on checks."
window "Invoice Payment Selection"
expect text ?TotalSelected "@SELECTED@"
select ?Browse:1 "T-9001"
press ?DeselectButton
expect text ?TotalSelected "@SELECTED_BEFORE@"
select ?Browse:1 "T-9001"
press ?Change
window "Selecting an Invoice for Payment"
press ?Insert
window "Record will be Added"
untick ?PayInFull
type ?APIP:AmountPaid "250"
show ?LineList
press ?OK
answer "&No" "This vendor is set up to require a co-payee on checks."
window "Selecting an Invoice for Payment"
show ?PendingList
press ?OK
window "Invoice Payment Selection"
expect text ?TotalSelected "@SELECTED_PART@"
press ?PayAllButton
answer "&No" "Vendor (2) Coastal Excavating, Inc. is currently set up to require co-payees on checks."
answer "&OK" "Job (240006) Ironside Medical Office Building|Owner's payment|"
answer "OK" "Invoice number AG-DISPUTE from Vendor"
answer "OK" "Invoices from the following vendors were not selected for payment"
answer "OK" "for the following invoices,|which were selected for payment:||"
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
