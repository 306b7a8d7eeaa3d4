# The legend of the payment icons.
window "Legend of Payment Type Icons"
show ?List
press ?Close
