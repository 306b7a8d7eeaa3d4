#pragma once
// The purchase order browse's "&Delete": removing purchase orders and subcontract
// commitments with what they left in other files. An order that an unposted invoice
// reconciles is refused. Once confirmed, the reversal of its lines (their open commitment
// on the job budgets by the committed-cost rule, their open quantity on order, the goods
// received and not invoiced with their receipt rows), the activity log line and the
// removal of the order (its lines, their serial numbers, its notes and attachments) are
// one transaction; the attachments' stored files are removed after it commits.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvap {

namespace purchasing {

// Whether an invoice not yet posted reconciles the order: one in an invoice batch
// (APIB:POID) or a posted-file invoice of fiscal period 0 (API:POID).
bool ReconciledByUnpostedInvoice(klv::rt::Long poid);

// What the order in POM booked, taken off: per line as above. Joins the caller's
// transaction; "" or the failed operation after the data layer's error.
std::string ReverseOrder();

inline constexpr std::string_view kOrderBeingReconciled =
    "This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be "
    "deleted until the A/P Invoice is either posted or deleted.";

// Inside an order's delete, its transaction open: takes the order's lock (the one an
// invoice's save linking to the order and an attachment's or note's add take) and, under
// it, reads the ids of the attachments that go with the order into `files`. "" or the
// failure after the data layer's error.
std::string HoldOrderAndItsAttachments(klv::rt::Long poid, std::vector<klv::rt::ULong>& files);
// The stored files of the attachments `files` removed, once their rows have gone with
// their order's delete.
void RemoveAttachmentFiles(const std::vector<klv::rt::ULong>& files);

// Deletes the order in POM: the reversal, the log line (when the company logs user
// activity) and `remove` (which deletes the order row with what goes with it, true when
// done) in one transaction, then the stored files of its attachments. "" when done, else
// what failed (nothing is then changed). A `remove` that answers false has reported why
// itself; the answer is then " Deleting POMaster". An order an unposted invoice reconciles
// by the time of the transaction is kept: kOrderBeingReconciled.
std::string DeleteOrder(const std::function<bool()>& remove);

}  // namespace purchasing

// The browse's action (link "DeletePOMaster"): the highlighted order in POM or the tagged
// ones in TAGQUE, with the questions. The highlighted order is removed by the order form's
// delete (UpdatePOMaster with DeleteRecord), a tagged one by the relation manager.
void DeletePOMaster();

}  // namespace klvap
