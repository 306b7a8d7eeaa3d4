# Posting invoice batches through the posting controller (run with
# --run POSTINGCONTROL --arg 9 --arg <batch> ...). The posting opens no window and asks
# nothing: a refusal (a closed period, an invoice already posted, a missing right) would
# show a message box, which this script does not answer, and fail the run.
