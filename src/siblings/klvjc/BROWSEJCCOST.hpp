#pragma once
// The picker of a job's budget lines (JCCOST of the job in JOBFIELD) in cost code order:
// the cost codes, and nothing else (a change-order line is chosen in LOOKUPCHANGEORDER).
// Inactive lines are marked "Inactive". REPORTFILTER narrows the lines:
//   "UpdateAPDetailFiltered"  every line but the labor lines (cost type L): the invoice
//                             batch's "Filter out Labor codes" setting;
//   "UpdateAPSubInv"          lines with a subcontractor (JCC:VendorNo not 0);
//   anything else             every line of the job.
// GLOBALREQUEST SelectRecord starts on the first line at or after the caller's
// JCC:EntryMask. A chosen line is left in the JCCOST buffer with TEST = 0 (no change-order
// line comes with it). GLOBALRESPONSE is RequestCompleted; closed without a choice,
// RequestCancelled with the buffer and TEST as they were. Other requests show the list to
// look at. A locator above the list finds a cost code as it is typed.
namespace klvjc {
void BROWSEJCCOST();
}
