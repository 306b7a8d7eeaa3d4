# The vouchers print on blank paper from 5001, with the company's address.
window "Electronic Funds Transfer Vouchers"
choose ?VoucherPaper "Print on Blank Paper"
tick ?VoucherCompanyAddress
press ?Continue
