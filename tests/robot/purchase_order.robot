# A purchase order for a demo job (run with --run BrowsePOMaster): added from the browse
# as a purchase order with a Job line and a text line, saved; reopened, the Job line's
# unit price raised, saved again. The test then reads the order and the budget line.
window "Purchase Orders"
untick ?MOD:Reinsert
press ?Insert:3
window "Commitment Type"
press ?PurchaseOrder
window "Adding a Purchase Order"
type ?EnteredVendor "1"
type ?POM:PONumber "RB-PO1"
press ?Insert:2
window "Adding Purchase Order Detail"
choose ?POD:DetailType "Job"
type ?POD:JobID "260001"
type ?POD:CostCode "01000M"
type ?POD:Description "Robot framing lumber"
type ?POD:QtyOrdered "2"
type ?POD:UnitPrice "50"
press ?OK
window "Adding a Purchase Order"
press ?Insert:2
window "Adding Purchase Order Detail"
tick ?POD:TextFlag
type ?POD:Text "Deliver to the north gate"
press ?OK
window "Adding a Purchase Order"
press ?OK
window "Purchase Orders"
select ?Browse:1 "RB-PO1"
press ?Change:3
window "Changing a Purchase Order"
select ?Browse:2 #1
press ?Change:2
window "Changing Purchase Order Detail"
type ?POD:UnitPrice "80"
press ?OK
window "Changing a Purchase Order"
press ?OK
window "Purchase Orders"
press ?Close
