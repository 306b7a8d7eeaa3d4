# The 1099 year-end desk (run with --run Print1099Setup) on the demo's year: the amounts
# recalculated from the books, every vendor tagged, and the electronic file for filing
# through software written into the company folder from the file export window. The payer's
# state is the company's tax state, with the company's number for it.
window "1099 Printing Options"
expect text ?APL:ReportFormat "OR"
expect text ?APL:NameFrom "0123456-7"
type ?MOD:Year "2026"
press ?Recalculate
answer "&Proceed" "recalculate Year to Date Paid"
answer "&OK" "Figures have been recalculated."
press ?TagAll
press ?Export
window "1099 File Export"
type ?TransmitterCode "5KL2Q"
press ?Generate
answer "&OK" "Magnetic Media Reporting is now complete."
press ?Close
window "1099 Printing Options"
press ?Close
