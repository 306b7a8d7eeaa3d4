# A purchase order added with "Repetitive Insert" on (run with --run BrowsePOMaster),
# printed from its form before OK: the print saves the order and the form stays on it; one
# F10 then ends it, and the next order waits, blank, on the form's first field. The test
# reads the orders saved.
set GLO:PrintPreview 1
window "Purchase Orders"
tick ?MOD:Reinsert
press ?Insert:3
window "Commitment Type"
press ?PurchaseOrder
window "Adding a Purchase Order"
type ?EnteredVendor "7"
press ?Insert:2
window "Adding Purchase Order Detail"
choose ?POD:DetailType "Job"
type ?POD:JobID "250005"
type ?POD:CostCode "01000M"
type ?POD:Description "Robot anchor bolts"
type ?POD:QtyOrdered "4"
type ?POD:UnitPrice "25"
press ?OK
window "Adding Purchase Order Detail"
press ?CANCEL
window "Adding a Purchase Order"
press ?PrintPO
expect window "Purchase Order"
press ?Preview:Exit
# Back on the order printed, its line still there.
window "Adding a Purchase Order"
expect text ?POM:DefaultJob "250005"
expect text ?POM:POAmount "        107.25"
key F10
# The next order: blank, waiting on the vendor.
window "Adding a Purchase Order"
expect text ?POM:POAmount "          0.00"
show ?EnteredVendor
close
window "Purchase Orders"
press ?Close
