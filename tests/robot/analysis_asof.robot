# An open-as-of format with aging viewed on screen (run with --run BrowseAPAsOfLimits): the
# demo's listing of what was open three periods back, aged, viewed from the formats
# window; the view's count and aged rows shown; the view and the window then closed.
window "Accounts Payable Open AS OF Listing"
select ?List "Three Periods Back (aged)"
press ?View
window "Posted Invoice Analysis Report View"
show ?LOC:RECORDCOUNTDISPLAY2
show ?AGINGLIST
press ?CLOSE
window "Accounts Payable Open AS OF Listing"
press ?Close
