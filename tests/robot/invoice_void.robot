# Automatic invoice voiding on the demo company with its posted history. With every open
# invoice listed, a subcontract billing that has been paid is refused with its reasons
# (a click in the tag column tries to tag it); then an open invoice with nothing against
# it, the retention payment invoice RET-137 of May (a closed month), is voided: nothing
# tagged, so the highlighted invoice is the one posted, and its reversal goes into
# the current month: the posting's question says so, and the posting says what it voided.
window "Automatic A/P Invoice Voiding"
expect text ?BROWSE:1 " | 7 | Benson Electric Supply | RET-137 | 137 | 5/19/2026 | 105 | 895.04"
tick ?LOC:ShowAll
select ?BROWSE:1 "PB-124"
answer "&OK" "Invoices with payments applied cannot be auto-voided."
untick ?LOC:ShowAll
select ?BROWSE:1 "RET-137"
press ?POST
window "Voiding Options"
type ?GLTRANSDESC "Released too early"
press ?PROCEED
answer "&Post" "its reversal goes into the current fiscal period"
answer "&OK" "Voided 1 invoice (RET-137)"
window "Automatic A/P Invoice Voiding"
show ?BROWSE:1
press ?CLOSE
