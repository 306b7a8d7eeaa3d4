#pragma once
// What the purchase order forms book on job budget lines and items. Each write of a line of
// an order on file books that line's own change in the write's transaction, measured
// against the line as stored inside it (BookLineChange, BookLineSave, DeleteOrderLine): what
// another station received, billed or saved on the line meanwhile was booked by its own
// write and is not booked again. A new order's lines are booked whole by its first save
// (BookLinesNow with an empty snapshot). Also the order's numbering from the company record
// and the status fields the save derives from the lines.
//
// Each Job line is counted by the one committed-cost rule (klvmisc::LineCommits), each
// Inventory line by what it holds on order (klvmisc::LineOnOrder); items are matched on all
// 25 characters of their id. The booking functions write inside the caller's transaction and
// answer "" when done, else the failed operation (" Saving JCCost" ...) after the data
// layer's error.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "klvdata/files/PODETAIL.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap::purchasing {

// How long the writing of an order (its copy, deletion or reconciliation) waits
// for its files, in seconds.
inline constexpr double kWaitSeconds = 5;

// One line's commitment as read from its row.
struct LineCommitment {
  klv::rt::Long DetailID = 0;
  bool Inventory = false;    // else a Job line
  std::string JobID;         // Job: the budget line's job and cost code, and change-order line
  std::string CostCode;
  klv::rt::Long CODID = 0;
  std::int64_t Cents = 0;    // Job: what the line commits
  std::string ItemID;        // Inventory: the item and its stocking quantity (units of 1/10000),
  std::int64_t OnOrder = 0;  // signed (a return line's is below 0)
  std::int64_t Held = 0;     // Inventory: what it holds on order (klvmisc::LineOnOrder, never below 0)
};
using CommitmentSnapshot = std::vector<LineCommitment>;

// The lines of the purchase order `poid` that commit something, as they stand on file.
CommitmentSnapshot TakeSnapshot(klv::rt::Long poid);

// Books the lines of `poid` as they stand less `snapshot` (taken inside the same
// transaction, or empty for lines never booked): each budget line (and change-order line)
// and each item moves by the difference only. `now` receives the lines' commitments as
// booked.
std::string BookLinesNow(const CommitmentSnapshot& snapshot, klv::rt::Long poid, CommitmentSnapshot& now);

// Whether the order `poid` is on file (read inside the caller's transaction).
bool OrderOnFile(klv::rt::Long poid);

// A line's own change booked: what `after` commits and holds on order less what `before`
// did (either may be null: a line added, a line removed), per budget line (with its
// change-order line) and per item. Nothing moves where the two are alike.
std::string BookLineChange(const klvdata::PODETAIL_Record* before, const klvdata::PODETAIL_Record* after);

// The save of the line in the POD buffer (a line form's OK), inside its transaction: the
// line as it is about to be written less the line as stored now, when its order is on file.
// The buffer and the file's position are kept.
std::string BookLineSave();

// Whether the line a form loaded is the line on file now, read inside the caller's
// transaction (`loaded`: the form's copy of the PODETAIL buffer as it read the line; its
// DetailID names it). `stored` (when given) receives the line as stored. The buffer and the
// file's position are kept. A line form books nothing unless the line is as it loaded it:
// what another station did to the line meanwhile was booked by that station's write (a
// changed line's save is refused, a deleted line's write fails: "Record No Longer on File").
enum class StoredLine { AsLoaded, Changed, Gone };
StoredLine CompareStoredLine(const klv::abc::RecordCopy& loaded, klvdata::PODETAIL_Record* stored = nullptr);

// The delete of the line `detail` from an order's form, inside the caller's transaction:
// the line as stored now gives back what it books (ReleaseOrderLine) when its order is on
// file, and goes with its serial numbers and invoice links. A line gone meanwhile: nothing.
std::string DeleteOrderLine(klv::rt::Long detail);

// A Job line's commitment given back: `cents` off the budget line `job`/`code` (and the
// change-order line `codid`), which lets go of the line `detail` when it names it.
std::string ReleaseJobCommitment(const std::string& job, const std::string& code, klv::rt::Long codid,
                                 std::int64_t cents, klv::rt::Long detail);

// What every delete of an Inventory line (with its order or alone) gives back: `on_order`
// units (stocking units, 1/10000) off its item's quantity on order, and the stock it
// received and no posted invoice billed (klvmisc::LineStockNotInvoiced) off the item's
// stock and its location-and-bin row (the line's own, else the item's default), with the
// line's receipt rows removed. Goods a posted invoice billed stay in stock. An item not on
// file: nothing. Writes the item.
std::string ReleaseLineStock(const klvdata::PODETAIL_Record& line, std::int64_t on_order);

// What a line gives back when its order is deleted (from the browse, tagged or
// highlighted, or from the pick list): a Job line its open commitment (klvmisc::LineCommits)
// off its budget line, which lets go of it; an Inventory line what it holds on order
// (klvmisc::LineOnOrder) and its stock as ReleaseLineStock says; other lines nothing. The
// record buffers are kept.
std::string ReleaseOrderLine(const klvdata::PODETAIL_Record& line);

// Deletes `line` with its serial numbers and invoice links.
std::string DeleteLine(const klvdata::PODETAIL_Record& line);

// Removes what a new purchase order that was never saved left: its lines, their serial
// numbers, its notes and its attachments.
std::string RemoveUnsavedOrder(klv::rt::Long poid);

// Runs `work` in one transaction over every file (waiting `seconds` for it); "" when it
// was all written, else what failed (nothing of it then stands).
std::string InTransaction(double seconds, const std::function<std::string()>& work);

// What closing an order form without a save leaves, in one transaction: a new order never
// saved (`unsaved_new`) loses its lines, notes and attachments and gives its number back. A
// changed order leaves nothing to write: its lines were booked as each was written.
// Answers "" or the failure to report.
std::string CloseUnsavedOrder(double seconds, bool unsaved_new);

// ---- the purchasing agents -------------------------------------------------------------
// The drop list "POM Purchasing Agent" as rows (value, record id).
void ReadAgents(klv::ui::RowsSource& rows);
// A new order's agent: the user's name, added to the drop list when missing (the rows read
// again then).
void PrimeAgent(klv::ui::RowsSource& rows);

// ---- numbering ------------------------------------------------------------------------
// Writes SYS:NextPONumber (only that field) and answers "" or the error with " saving
// Systems".
std::string WriteNextPONumber(klv::rt::ULong next);

// Assigning the number of a new order: with automatic numbering and a next number, the
// first number from it that no purchase order has goes into POM:PONumber and the next
// number moves past it at once. Answers the number assigned, 0 when none; `error` gets a
// failed write.
klv::rt::ULong TakeNextPONumber(std::string& error);

// The first number from `from` on that no purchase order has.
klv::rt::ULong FirstFreePONumber(klv::rt::ULong from);

// Whether an order other than `poid` (0: any order) has the number `number`.
bool PONumberTaken(const std::string& number, klv::rt::Long poid);

// Inside a save's open transaction: the company's purchase order numbers lock taken (held
// to the commit, so that two stations saving one number save one after the other), then
// the number looked for again. "" when no order other than `poid` has it; else the
// refusal, whose last line is `not_done`.
std::string PONumberStillFree(const std::string& number, klv::rt::Long poid, std::string_view not_done);

// Giving back the number of a new order that was not saved: when automatic numbering is on
// and no order took a number since (the next number is still this one + 1), the next
// number goes back to it. Answers "" or the failed write.
std::string GiveBackPONumber(const std::string& number);

// The value of a number made only of digits (blanks around it ignored); -1 otherwise.
std::int64_t NumericPONumber(const std::string& text);

// ---- status --------------------------------------------------------------------------
// The USERLOG line of a save of the order in POM (area "PO Enter Purchase Orders"):
// `action` ("Added Purchase Order", "Changed Purchase Order"), the number and the vendor.
// Answers "" or the failed insert.
std::string AddActivityLine(const std::string& action);

// POM:Reconciled, POM:RecTF and the sort fields of POM from its lines.
void SetStatusFields();
// The same fields for a reconciliation state (0 none, 1 partly, 2 fully reconciled): a
// fully reconciled order leaves the open orders' sort (vendor 0, no number).
void SetReconciled(int reconciled);

// Whether a line (not a text line) is of the detail type `type` ("JOB", "INVENTORY"),
// whatever its case.
bool IsLineOfType(const klvdata::PODETAIL_Record& line, const char* type);

}  // namespace klvap::purchasing
