# The hand payment dialog: a credit card payment, then back to a handwritten check.
window "Hand Payment Information"
choose ?HandPaymentType "Credit Card"
expect text ?HandCheckNumber "Card"
choose ?HandPaymentType "Handwritten Check or Debit Card"
type ?HandCheckNumber "1042"
press ?OK
