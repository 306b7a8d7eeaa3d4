# The 1099 year-end desk (run with --run Print1099Setup --print-to DIR) on the demo's year:
# the amounts recalculated, the three 1099-NEC payees tagged (one paid a cent below the
# minimum), and the 1099-NEC forms alone printed on blank paper straight to the printer.
set GLO:PrintPreview 0
window "1099 Printing Options"
type ?MOD:Year "2026"
press ?Recalculate
answer "&Proceed" "recalculate Year to Date Paid"
answer "&OK" "Figures have been recalculated."
# Selecting a row clicks its tag column, which tags it.
select ?List "Northgate Concrete Finishing"
select ?List "Juniper Tile Works"
select ?List "Maple Leaf Survey Ltd."
choose ?APL:OverPayments "Blank Paper (for Vendors only)"
tick ?APL:PayStatusOpen
untick ?APL:PayStatusReady
untick ?APL:PayStatusAsOf
untick ?APL:PayStatusPaid
press ?PrintForms
answer "&OK" "print 4-up 1099-NEC forms for 2 vendors"
press ?Close
