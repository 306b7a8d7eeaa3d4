# Receiving from the demo's receiving browse (run with --run BrowsePOReconcile): the stock
# order 24010 is opened, 2 dozen of its lumber line received into area A-01 of the main
# warehouse (where the item has no stock yet), and the packing slip saved. The test then
# reads the order's status, the line and the item's stock.
window "Receive Purchase Orders"
select ?List "24010"
press ?Reconcile
window "Reconciling a PO with a Packing Slip"
select ?List "Lumber 2x4, 8 ft, stud grade"
press ?Change
window "Reconciling Purchase Order Detail"
type ?POD:BINID "A-01"
type ?POD:QTYTHISPACKSLIP "2"
press ?OK
window "Reconciling a PO with a Packing Slip"
press ?OK
window "Receive Purchase Orders"
press ?Close
