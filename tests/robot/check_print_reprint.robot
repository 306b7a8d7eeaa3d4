# The reprint window after a printing of 1001-1004 and the voucher 5001: the checks above
# 1002 print again from the blank form 2001; the voucher printed properly.
window "Reprint Checks"
type ?LastGoodCheck "1002"
type ?NextBlankCheck "2001"
press ?ReprintNow
