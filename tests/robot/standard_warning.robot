# klvap-robot end to end: the warning shown when a procedure is missing.
#   klvap-robot --company DIR --user ROB --password-env VAR \
#               --run ShowStandardWarning --arg 6 --arg BrowseAPVendor standard_warning.robot
set REPORTFILTER "ROBOT"
answer "&OK" "has not been defined"
