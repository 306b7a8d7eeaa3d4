#pragma once
// The purchasing modules' values, one set per process: what the purchase order entry
// procedures hand to printing (MOD::AssignPONumber, MOD::AssignedPONumber of the blank
// purchase order window) and the purchase order printing module's values: the company
// heading CreatePOPrint builds for the forms, the e-mail subject, message, vendor and
// recipient list, and the choices of the "Generate POs" run, which keep their last values
// for the process.
//
// The caller sets a value just before a call and reads the result just after it, on the
// same thread, as with the data library's parameter globals.
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::purchasing {

using klv::rt::Byte;
using klv::rt::Long;
using klv::rt::Text;

// ---- the company heading (CreatePOPrint): at most 40 characters a line
extern Text<50> CompanyName;
extern Text<50> CompanyLine1;
extern Text<50> CompanyLine2;
extern Text<50> CompanyLine3;
extern Text<50> CompanyLine4;

// ---- the e-mail of a printed purchase order
extern Text<70> eSubject;        // "Purchase Order #<n> from <company>"
extern Long POEmailVendorID;     // the vendor whose address and contacts are offered

// One candidate recipient (its tag shown by icon 1 "~Checkoff.ico" or 2 "~Checkon.ico").
struct POEmailRow {
  Byte PEQTag = 0;       // 1: the address receives the e-mail
  Long PEQTagIcon = 0;   // 2 when tagged, 1 when not
  Text<50> PEQName;
  Text<60> PEQAddress;  // as long as a vendor's or contact's address
  KLV_QUEUE_FIELDS(&POEmailRow::PEQTag, &POEmailRow::PEQTagIcon, &POEmailRow::PEQName, &POEmailRow::PEQAddress)
};
extern klv::rt::Queue<POEmailRow> POEmailQueue;

// ---- the "Generate POs" run (set by the printing limits window)
extern Text<3> PrintCondition;   // "U" unprinted only, "P" printed only, else all
extern Text<3> AssignPONumber;   // "B" number the blank ones, "A" number all, else none
extern Byte SetPrintedFlag;      // 1: mark the printed purchase orders
extern Long PONumber;            // the next number to assign

// ---- purchase order entry: what the browse, the order forms and the line forms hand over
extern Text<1> POType;               // 'P' purchase order, 'S' subcontract commitment, blank none

namespace MOD {
extern Byte Reinsert;                // the browse's "Repetitive Insert" (also the line forms')
extern Byte ViewOnly;                // 1: the order (and its lines) opened for viewing only
extern Long NextSequenceNo;          // the POD:SequenceNo a new line takes
extern Long NewVendorID;             // a vendor the line form asks the order to adopt, 0 none
extern Long NewVendorDetailID;       // the line whose priority vendor that is, 0 none
extern Text<600> SignatureBlock;     // the e-mail's message
extern Byte AssignPONumber;          // blank purchase order: 0 assign the next, 1 given, 2 none
extern Text<15> AssignedPONumber;    // blank purchase order: its number
// The change-order line (JCCOD:CODID) the next commitment line stands for, 0 an ordinary
// line: set by the commitment form on each Add, read by the commitment line form.
extern Long PendingCODID;
}  // namespace MOD

// ---- the line form's over-budget memory and the priority vendor window
// The committed cost of the budget line under test without the line being edited, and the
// job and cost code of the line whose stored amount was taken out of it when the line form
// opened ("0" and "0" when none was).
extern klv::rt::Decimal<15, 2> CurrentCommitted;
extern Byte OverBudgetAnswer;        // 1 cancel (set before the warning), 0 "Continue"
namespace MOD {
extern Text<10> BudgetJobID;
extern Text<14> BudgetCostCode;
}  // namespace MOD

// The higher-priority vendors BrowsePriorityQ shows (filled by its caller); each shown
// column carries its four colours (normal text, normal background, selected text,
// selected background; -1 the list's own).
struct PriorityRow {
  Long PQPriority = 0;
  Long PQPriority_NFG = -1, PQPriority_NBG = -1, PQPriority_SFG = -1, PQPriority_SBG = -1;
  Long PQVendorID = 0;
  Long PQVendorID_NFG = -1, PQVendorID_NBG = -1, PQVendorID_SFG = -1, PQVendorID_SBG = -1;
  Text<40> PQVendorName;
  Long PQVendorName_NFG = -1, PQVendorName_NBG = -1, PQVendorName_SFG = -1, PQVendorName_SBG = -1;
  Text<35> PQPrice;
  Long PQPrice_NFG = -1, PQPrice_NBG = -1, PQPrice_SFG = -1, PQPrice_SBG = -1;
  Long PQMinimum = 0;
  Long PQMinimum_NFG = -1, PQMinimum_NBG = -1, PQMinimum_SFG = -1, PQMinimum_SBG = -1;
  KLV_QUEUE_FIELDS(&PriorityRow::PQPriority, &PriorityRow::PQPriority_NFG, &PriorityRow::PQPriority_NBG,
                   &PriorityRow::PQPriority_SFG, &PriorityRow::PQPriority_SBG, &PriorityRow::PQVendorID,
                   &PriorityRow::PQVendorID_NFG, &PriorityRow::PQVendorID_NBG, &PriorityRow::PQVendorID_SFG,
                   &PriorityRow::PQVendorID_SBG, &PriorityRow::PQVendorName, &PriorityRow::PQVendorName_NFG,
                   &PriorityRow::PQVendorName_NBG, &PriorityRow::PQVendorName_SFG, &PriorityRow::PQVendorName_SBG,
                   &PriorityRow::PQPrice, &PriorityRow::PQPrice_NFG, &PriorityRow::PQPrice_NBG,
                   &PriorityRow::PQPrice_SFG, &PriorityRow::PQPrice_SBG, &PriorityRow::PQMinimum,
                   &PriorityRow::PQMinimum_NFG, &PriorityRow::PQMinimum_NBG, &PriorityRow::PQMinimum_SFG,
                   &PriorityRow::PQMinimum_SBG)
};
extern klv::rt::Queue<PriorityRow> PriorityQ;

// ---- the browse's search and duplicate windows
// SearchPOMaster: the caller's "Show Fully Reconciled POs" (1 lists every order, else the
// open ones) and the order taken there (0 none; the caller sets 0 first).
// DuplicatePO: the copy's number and dates as proposed, then as the user left them; which
// of the three optional dates it shows; DuplicateConfirmed 1 when the user pressed Proceed
// (the caller sets 0 first).
namespace MOD {
extern Byte SearchShowReconciled;
extern Long SearchPOID;
extern Text<15> PONumber;
extern Long IssueDate;
extern Long DeliverAfterDate;
extern Long DeliveryDate;
extern Long DeadlineDate;
extern Long ShowAcceptDate;
extern Long ShowDeliveryDate;
extern Long ShowDeadlineDate;
extern Byte DuplicateConfirmed;
}  // namespace MOD

// Puts every value back to its starting value (the library's start).
void ResetPurchasingModule();

// Each value put back to its empty state: blanks for a text, zero for a number.
template <class... Value>
void Blank(Value&... values) {
  ((values = Value{}), ...);
}

}  // namespace klvap::purchasing
