# The batch browse on a demo company: a new batch is added, moved to the top of the
# manual order, tagged and untagged; closing leaves no claim behind.
window "Accounts Payable Invoices"
press ?INSERT:3
window "Adding a Batch"
type ?APB:Description "Robot batch"
choose ?LOC:SECURE "Disallow access to other users"
press ?OK
window "Accounts Payable Invoices"
select ?BROWSEAPBATCH "Robot batch"
press ?MOVEBEGIN
press ?DASTAG
show ?BROWSEAPBATCH
press ?DASUNTAGALL
press ?CLOSE
