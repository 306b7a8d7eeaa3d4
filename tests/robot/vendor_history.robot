# Opens a vendor of the demo company with its posted history (docs/company.md) and shows
# its invoice and payment history: invoices paid by check, one voided with its reversal,
# open ones (the vendor is the pre-noted EFT vendor: vouchers, card and hand-check payments).
select ?BROWSE:1 "Harbor Building Supply LLC"
press ?CHANGE:2
choose ?CURRENTTAB #6
show ?BROWSE:2
press ?Cancel
window "Accounts Payable Vendors"
press ?CLOSE
