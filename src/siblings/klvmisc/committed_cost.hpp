// Committed cost: what an open purchase order line commits to its job's budget line, and
// moving a budget line's commitment (with its change-order line's) by an amount; and what
// an Inventory line holds on order for its item. The one
// rule that the posting, the committed-cost recalculation and the purchase order forms
// count by, so that each finds the figure the others leave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "klvdata/files/PODETAIL.hpp"
#include "platform/rt/value.hpp"

namespace klvmisc {

// What the line commits, in cents: POD:TotalAmount - POD:AmountInvoiced while it is a
// "Job" line, not reconciled 2 and not fully invoiced (POD:QtyOrdered differs from
// POD:QtyInvoiced); otherwise 0. Whether its job and cost code have a budget line is not
// asked here: a line without one commits nothing anywhere (MoveCommitment finds none).
std::int64_t LineCommits(const klvdata::PODETAIL_Record& line);

// Moves the commitment on the budget line of `job` and `cost_code` (JCC:JobID and
// JCC:EntryMask) by `delta` cents: JCC:CommittedCost always; when `change_order_line`
// names a JCCOD row, JCC:ChangeOrderCommitted and that row's JCCOD:CommittedCost too (a
// missing change-order line adds nothing to either). No budget line: nothing moves.
// Answers "" when done, else the failed operation (" Saving JCCost", " Saving JCCOD");
// the data layer's error says why. Joins the caller's transaction. The figures move on the
// rows as stored, so that another station's move made meanwhile stays.
std::string MoveCommitment(std::string_view job, std::string_view cost_code, klv::rt::Long change_order_line,
                           std::int64_t delta);

// The line's commitment moved from what `before` committed to what `after` commits (both
// on `after`'s job, cost code and change-order line). Answers as MoveCommitment.
std::string MoveLineCommitment(const klvdata::PODETAIL_Record& before, const klvdata::PODETAIL_Record& after);

// ---- what an Inventory line holds on order --------------------------------------------

// The stock an Inventory line's receipts brought in (stocking units, 1/10000): the
// quantities of its receipt rows (INPURCH), which receiving writes as it moves the stock.
// Quantities only recorded as received ("Fully Reconcile All Line Items") have none.
std::int64_t LineReceivedStock(klv::rt::Long detail);

// What an Inventory line holds on its item's INM:QtyOnOrder (stocking units, 1/10000): its
// stocking quantity (POD:INVQuantity) less the stock its receipts brought in, never below
// 0; nothing once it is reconciled 2 (by hand or fully invoiced), nor for lines of other
// types.
std::int64_t LineOnOrder(const klvdata::PODETAIL_Record& line);

// Stocking units per unit `unit` of `item`: the INCNVRT factor when the unit is not the
// item's stocking unit and such a row exists, else 1 (also for an item not on file).
double StockFactor(std::string_view item, std::string_view unit);

// The stock an Inventory line's receipts brought in that no posted invoice has billed yet
// (stocking units, 1/10000): what its receipt rows hold less what it has invoiced
// (POD:QtyInvoiced by the factor of its unit), never below 0. An invoice billing the line
// takes these units as the ones it bills first, so their stock is not counted again. What
// deleting the line (or its order) takes off stock: the billed goods stay. A return line
// (quantity ordered below 0) signed the other way: the stock its receipts sent back and no
// posted credit has billed, never above 0, which its deletion puts back.
std::int64_t LineStockNotInvoiced(const klvdata::PODETAIL_Record& line);

// Whether the line is invoiced in full: its invoiced quantity at least its ordered quantity,
// by magnitude (a return line orders and is credited below 0).
bool LineFullyInvoiced(const klvdata::PODETAIL_Record& line);

// Of `units` stocking units (1/10000) a packing slip receives on an Inventory line (taken
// back when negative), those that come into stock now. Units a posted invoice billed before
// any slip received them came into stock with the invoice's posting, so the
// slip receiving them brings only what it receives beyond those. A return line the same
// way round: units a posted credit took off stock before the slip sent them back are not
// taken off again. Read before the slip's receipt rows are written. Lines of other types:
// all of `units`.
std::int64_t SlipStockArriving(const klvdata::PODETAIL_Record& line, std::int64_t units);

// The item's quantity on order moved from what `before` held to what `after` holds (an
// item not on file: nothing). Answers "" or " Saving INMaster" (the data layer's error
// says why). Joins the caller's transaction.
std::string MoveLineOnOrder(const klvdata::PODETAIL_Record& before, const klvdata::PODETAIL_Record& after);

}  // namespace klvmisc
