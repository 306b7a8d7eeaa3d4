#pragma once
// The picker of a job's budget lines (JCCOST of the job in JOBFIELD) in cost code order:
// the cost codes. For the invoice forms, which take a change-order line from it
// (REPORTFILTER "UpdateAPDetail", "UpdateAPDetailFiltered", "UpdateAPSubInv"), each line is
// followed by its change-order lines that count ("Approved", "Internal"), with a blank code
// cell: the locator finds cost codes only. Inactive lines are marked "Inactive".
// REPORTFILTER narrows the lines:
//   "UpdateAPDetailFiltered"  every line but the labor lines (cost type L): the invoice
//                             batch's "Filter out Labor codes" setting;
//   "UpdateAPSubInv"          lines with a subcontractor (JCC:VendorNo not 0);
//   anything else             every line of the job.
// GLOBALREQUEST SelectRecord starts on the first line at or after the caller's
// JCC:EntryMask. A chosen budget line is left in the JCCOST buffer with TEST = 0; a chosen
// change-order line leaves its budget line in the buffer and TEST = its JCCOD:CODID.
// GLOBALRESPONSE is RequestCompleted; closed without a choice, RequestCancelled with the
// buffer and TEST as they were. Other requests show the list to look at. A locator above
// the list finds a cost code as it is typed.
namespace klvjc {
void BROWSEJCCOST();
}
