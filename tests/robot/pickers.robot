# Picks the first change-order line of the demo's first job; the transcript's last line
# shows the three results: the line's id (TEST), its change order number (JOBFIELD) and
# its cost code (REPORTFILTER).
set JOBFIELD "260001"
set TEST 0
set ACCOUNTFIELD ""
window "Select a Change Order"
show ?List
select ?List #1
press ?Select
