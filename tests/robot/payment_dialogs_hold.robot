# The hold reason dialog of payment selection.
window "Placing a Payment Hold"
type ?HoldReason "Awaiting lien release"
press ?PlaceHold
