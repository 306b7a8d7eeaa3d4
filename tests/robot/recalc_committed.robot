# The committed cost recalculation from the menu (run with --run RecalcCommitted).
answer "OK" "The recalculation process has been completed."
