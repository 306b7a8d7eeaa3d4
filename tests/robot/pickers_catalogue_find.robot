# Finds the catalogue row pickers_catalogue.robot added in the catalogue of vendor 3.
set GLOBALREQUEST 4
set REPORTFILTER "Vendor 3"
window "Select a Vendor Catalog Item"
select ?List "ROBOT-PVC4"
expect text ?List "PVC-4-SCH40 | PVC pipe, 4 in., schedule 40, 20 ft | 3 | ROBOT-PVC4 | EA | 36.2500 | 3"
press ?Select
