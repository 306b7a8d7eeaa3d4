# A subcontract commitment for the demo's masonry line (run with --run BrowsePOMaster):
# added from the browse, its lines filled from the budget less what the demo's commitment
# SC-CASE-04 already commits, saved without a subcontractor. The test then reads the
# commitment and the budget line's committed cost.
window "Purchase Orders"
untick ?MOD:Reinsert
press ?Insert:3
window "Commitment Type"
press ?SubcontractCommitment
window "Adding a Subcontract Commitment"
type ?POM:DefaultJob "900001"
answer "OK" "Site access"
type ?LOC:CostCode "04200S"
answer "OK" "signed contract form"
type ?POM:PONumber "RB-SC1"
press ?OK
answer "&Yes" "No Vendor has been entered."
window "Purchase Orders"
press ?Close
