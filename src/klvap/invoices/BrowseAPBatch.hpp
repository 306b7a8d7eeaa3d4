#pragma once
// The batch browse "Accounts Payable Invoices": the unposted invoice batches in their
// manual order and the invoices of the highlighted batch. From it batches and invoices
// are added, changed and deleted, batches are tagged, proof-listed and posted, and moved
// in the manual order. Takes GLOBALREQUEST (SelectRecord: Close answers RequestCancelled;
// ViewRecord: no form opens); answers in GLOBALRESPONSE.
#include <functional>

namespace klvap {

void BrowseAPBatch();

// The posting controller the Post button hands the tagged batches to (POSTTYPE 9 in,
// 99 out when the posting was committed). Empty: the suite's POSTINGCONTROL, which the
// posting guard runs when given none; tests put a stand-in here.
std::function<void()>& PostingControllerForBatches();

}  // namespace klvap
