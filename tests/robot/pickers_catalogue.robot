# Adds a vendor catalogue row for the demo item PVC-4-SCH40: the vendor picked from the
# vendor list, a catalogue number, a price and a minimum order.
set GLOBALREQUEST 1
window "Vendor Catalog Item"
press ?LookupVendor
window "Select a Vendor"
select ?List #3
press ?Select
window "Vendor Catalog Item"
type ?INV:Priority "3"
type ?INV:CatalogID "ROBOT-PVC4"
type ?INV:Price "36.25"
type ?INV:MinimumOrder "12"
press ?OK
