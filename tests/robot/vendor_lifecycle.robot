# Adds a vendor, changes its terms, finds it with the search and deletes it. The test
# fills in the demo's vendors as SQL counts them: @VENDORS@ records before the vendor is
# added, @VENDORS_AFTER@ while it is there.
expect text ?LOC:RECORDCOUNTDISPLAY "@VENDORS@ Records"
press ?INSERT:2
type ?APV:VENDORNAME "Robot Test Supply"
type ?APV:City "Salem"
press ?OK
answer "&No" "Federal ID"
press ?Cancel
window "Accounts Payable Vendors"
expect text ?LOC:RECORDCOUNTDISPLAY "@VENDORS_AFTER@ Records"
select ?BROWSE:1 "Robot Test Supply"
press ?CHANGE:2
choose ?CURRENTTAB "Terms"
type ?APV:DueTerms "Net 45"
type ?APV:DueDays "45"
press ?OK
answer "&No" "Federal ID"
window "Accounts Payable Vendors"
press ?SEARCH
type ?SEARCHTEXT "robot test"
press ?SEARCH
press ?OK
window "Accounts Payable Vendors"
expect text ?LOC:RECORDCOUNTDISPLAY "@VENDORS_AFTER@ Records"
press ?CHANGE:2
choose ?CURRENTTAB "Terms"
expect text ?APV:DueTerms "Net 45"
expect text ?APV:DueDays "45"
press ?Cancel
window "Accounts Payable Vendors"
press ?DELETE:2
answer "&Yes" "delete the highlighted vendor"
window "Accounts Payable Vendors"
expect text ?LOC:RECORDCOUNTDISPLAY "@VENDORS@ Records"
press ?SEARCH
type ?SEARCHTEXT "robot test"
press ?SEARCH
expect text ?LIST1 ""
press ?CANCEL
window "Accounts Payable Vendors"
press ?CLOSE
