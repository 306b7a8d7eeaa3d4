# The committed cost recalculation from the menu (run with --run RecalcCommitted).
window "Recalculate Committed Costs"
press ?Proceed
answer "OK" "The recalculation process has been completed."
