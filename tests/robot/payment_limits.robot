# The payment selection limits on a demo company: vendors from a list, EFT vendors only,
# trade invoices only, saved with OK.
window "Payment Selection Limits"
expect text ?APL:InvoiceType "Both"
choose ?APL:SelectedVendors "List"
tick ?APL:Overpayments
choose ?APL:InvoiceType "Trade Only"
show ?EditVendorList
press ?OK
