# The co-payee dialog: no co-payee chosen.
window "Assign Co-Payee"
expect text ?CoPayee ""
press ?OK
