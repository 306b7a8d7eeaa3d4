#pragma once
// The picker of a job's change-order lines that count ("Approved", "Internal"; never
// "Pending" or "Rejected"). In: JOBFIELD the job, TEST the current line's JCCOD:CODID (the
// list starts on it; 0 none), ACCOUNTFIELD "SubOnly" for subcontract cost codes only
// (cost type S). Out after a choice: TEST = the line's JCCOD:CODID, JOBFIELD = its change
// order number, REPORTFILTER = its cost code with type, the line and its change order in
// the JCCOD and JCCOH buffers, GLOBALRESPONSE RequestCompleted. Closed without a choice:
// TEST = 0, the rest as it was, RequestCancelled.
namespace klvjc {
void LOOKUPCHANGEORDER();
}
