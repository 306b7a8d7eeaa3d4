# A check run on the demo company with its history and no printer (run with --run
# CheckOptions and no --print-to, the print system reaching no printer): the printing
# fails, the run is undone with a word why, and the window stays open on the same
# numbers; nothing is marked or posted.
expect window "Check Printing"
type ?CheckDate "06/15/26"
press ?PrintChecks
# The demo's checking account has less than the checks add up to.
answer "&Yes" "You have selected to print checks totaling"
expect window "Switch to Check Stock!"
press ?Continue
answer "&OK" "The report could not be printed: No printer is set up to print to."
answer "&OK" "The checks could not be printed, so this check run was undone"
expect window "Check Printing"
press ?Cancel
