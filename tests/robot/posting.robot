# Posting invoice batches through the posting controller (run with
# --run POSTINGCONTROL --arg 9 --arg <batch> ...). The posting opens no window: it asks
# whether to post the two batches and says afterwards what it posted. A refusal (a closed
# period, an invoice already posted, a missing right) would show a message box that this
# script does not answer, and fail the run.
answer "&Post" "Post 2 invoice batches"
answer "&OK" "Posted invoice batches"
