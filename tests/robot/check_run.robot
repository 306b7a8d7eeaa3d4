# A check run on the demo company with its history (run with --run CheckOptions
# --print-to <folder>): the checks waiting since payment selection print to the file
# printer on the checking account's format, the clerk says they printed properly, the run
# is posted and each check's PDF file attached to its ledger entries. The run pays the
# check taking a discount and the joint check.
expect window "Check Printing"
show ?AvailableList
# The demo's today, in its current period.
type ?CheckDate "06/15/26"
# This run pays the check taking its discount and the joint check.
tick ?SelectVendor
select ?AvailableList "Frontier Electric Co."
press ?AddOne
select ?AvailableList "Oakmont Steel Erectors, Inc."
press ?AddOne
expect text ?TotalChecks "     2"
press ?PrintChecks
# The demo's checking account has less than the checks add up to.
answer "&Yes" "You have selected to print checks totaling"
expect window "Switch to Check Stock!"
press ?Continue
answer "&Yes" "Did all checks print properly?"
expect window "Switch to Plain Paper!"
press ?Continue
# The posting says what it posted.
answer "&OK" "Posted 2 checks"
# The joint check pays a job of a vendor who signs lien waivers.
answer "&No" "Do you wish to print lien waivers at this time?"
