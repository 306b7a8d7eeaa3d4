# A procedure that opens no window and asks nothing (run with --run CalcAPValues --arg
# <vendor>): the script has no line to play.
