// The order forms' bookings (a line's own change as it is written, a deleted line's release,
// a new order's lines at its first save), the removal of an unsaved order's rows, the
// order's numbering from the company record and the status fields derived from its lines.
#include "klvap/purchasing/POCommitments.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::purchasing {

using namespace klvdata;
using klv::rt::clip;

namespace {

// Keeps the committed cost of budget lines and the on-order quantity of items in step with an
// order's lines, and looks after the order's number, agent, activity log and status. Bookings are
// worked out as differences between what lines held before and what they hold now, summed per
// budget line or item and then applied to the stored rows. Failures come back mostly as text, with
// an empty string for success, and InTransaction turns such a text into a rollback. The functions
// work through the shared record buffers, so many guard the buffer they reload.
std::vector<PODETAIL_Record> lines_of(klv::rt::Long poid) { return klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid); }

// The text passed in starts with a space because it is appended to the database's own error.
std::string commitments_failed(const char* what) { return klv::db::error() + what; }

// Moves an item's quantity on order by `units` (1/10000); an item not on file is passed over.
std::string move_on_order(const std::string& item, std::int64_t units) {
  // A difference that nets to nothing, or a line without an item code, costs no read or write.
  if (units == 0 || item.empty()) return {};
  INMASTER.clear();
  INM.ItemID = item;
  if (INMASTER.get(INMASTER.KeyItemID) != 0) return {};
  // By the difference on the item as stored: another station's order saved on the same item
  // meanwhile keeps its own move.
  if (klv::db::put_afresh(INMASTER, [units] { INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() + units); }) != 0)
    return commitments_failed(" Saving INMaster");
  return {};
}

// Differences per budget line (job, cost code, change-order line) and per item.
using BudgetMoves = std::map<std::tuple<std::string, std::string, klv::rt::Long>, std::int64_t>;
using ItemMoves = std::map<std::string, std::int64_t>;

// Moves each budget line and item by its difference, on the rows as stored.
std::string move_differences(const BudgetMoves& budget, const ItemMoves& items) {
  // The moves reload these buffers; the guards give the caller its records back on every way out,
  // an early return included.
  const klv::abc::BufferGuard keepJCC(JCC);
  const klv::abc::BufferGuard keepINM(INM);
  for (const auto& [key, delta] : budget) {
    const auto& [job, code, cod] = key;
    // The first failure ends the run with earlier moves already written, so the caller needs a
    // transaction around it to undo them.
    if (std::string e = klvmisc::MoveCommitment(job, code, cod, delta); !e.empty()) return klv::db::error() + e;
  }
  for (const auto& [item, delta] : items)
    if (std::string e = move_on_order(item, delta); !e.empty()) return e;
  return {};
}

}  // namespace

// Makes one entry for each JOB or INVENTORY line and passes over the rest. Lines on the same
// budget line or item are not merged here; BookLinesNow sums them by key.
CommitmentSnapshot TakeSnapshot(klv::rt::Long poid) {
  CommitmentSnapshot out;
  for (const auto& line : lines_of(poid)) {
    LineCommitment c;
    c.DetailID = line.DetailID;
    if (IsLineOfType(line, "JOB")) {
      c.JobID = clip(line.JobID);
      c.CostCode = clip(line.CostCode);
      c.CODID = line.CODID;
      c.Cents = klvmisc::LineCommits(line);
    } else if (IsLineOfType(line, "INVENTORY")) {
      c.Inventory = true;
      c.ItemID = clip(line.ItemID);
      // OnOrder is the line's plain quantity in 1/10000; Held is the part that the bookings count.
      c.OnOrder = static_cast<std::int64_t>(line.INVQuantity.units());
      c.Held = klvmisc::LineOnOrder(line);
    } else {
      continue;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Adds what the lines hold now and takes off what the snapshot held. If 500.00 stood on code A and
// the lines now have 200.00 on A and 300.00 on B, A moves by -30000 cents and B by +30000. An
// empty snapshot books the lines in full. `now` is filled even when a move then fails.
std::string BookLinesNow(const CommitmentSnapshot& snapshot, klv::rt::Long poid, CommitmentSnapshot& now) {
  now = TakeSnapshot(poid);
  // The difference per budget line (with its change-order line) and per item. An item moves
  // by what its lines hold on order, the rule of the receiving, the reconcile and the
  // deletes: a return line (quantity below 0) holds nothing on order.
  BudgetMoves budget;
  ItemMoves items;
  for (const auto& c : now) {
    if (c.Inventory) items[c.ItemID] += c.Held;
    else budget[{c.JobID, c.CostCode, c.CODID}] += c.Cents;
  }
  for (const auto& c : snapshot) {
    if (c.Inventory) items[c.ItemID] -= c.Held;
    else budget[{c.JobID, c.CostCode, c.CODID}] -= c.Cents;
  }
  return move_differences(budget, items);
}

// Reads through the alias file, so the order being edited in POM and the place in POMASTER are
// left alone. An id of 0 is never on file.
bool OrderOnFile(klv::rt::Long poid) {
  if (poid == 0) return false;
  const klv::abc::BufferGuard keep(POM1);
  POMASTERALIAS.clear();
  POM1.POID = poid;
  return POMASTERALIAS.get(POMASTERALIAS.KeyPOID) == 0;
}

// A null `before` books an added line, a null `after` releases a deleted one. With both given, the
// two sides meet under one key: an item going from 10 to 15 on order moves by 5 (50000 units),
// while a changed item or cost code gives one negative and one positive move.
std::string BookLineChange(const PODETAIL_Record* before, const PODETAIL_Record* after) {
  BudgetMoves budget;
  ItemMoves items;
  auto count = [&](const PODETAIL_Record& l, std::int64_t sign) {
    if (IsLineOfType(l, "JOB"))
      budget[{clip(l.JobID), clip(l.CostCode), l.CODID}] += sign * klvmisc::LineCommits(l);
    else if (IsLineOfType(l, "INVENTORY"))
      items[clip(l.ItemID)] += sign * klvmisc::LineOnOrder(l);
  };
  if (before) count(*before, -1);
  if (after) count(*after, 1);
  return move_differences(budget, items);
}

// Has to run before the line is written, because the row still stored is taken as the old state.
// Lines of an order not yet on file are not booked here. A DetailID of 0, or one not found, counts
// as a new line and is booked in full.
std::string BookLineSave() {
  const PODETAIL_Record after = POD;
  if (!OrderOnFile(after.POID)) return {};
  std::optional<PODETAIL_Record> before;
  {
    // The framework writes the line at the file's position and from the buffer: both kept.
    const klv::abc::BufferGuard keep(POD);
    const klv::db::Position at = PODETAIL.position();
    PODETAIL.clear();
    POD.DetailID = after.DetailID;
    if (after.DetailID != 0 && PODETAIL.get(PODETAIL.KeyDetailID) == 0) before = POD;
    // Going back to the old position loads that row into POD; the guard, ending after it, then
    // puts the unsaved edits back on top. The reverse order would lose them.
    if (at.valid()) (void)PODETAIL.get(at);
  }
  return BookLineChange(before ? &*before : nullptr, &after);
}

// Tells whether the stored line still equals the copy the form loaded. `stored` is filled only
// when the row is found, so it must not be read after Gone.
StoredLine CompareStoredLine(const klv::abc::RecordCopy& loaded, PODETAIL_Record* stored) {
  if (loaded.empty()) return StoredLine::Gone;
  const klv::abc::BufferGuard keep(POD);
  const klv::db::Position at = PODETAIL.position();
  // The loaded copy goes into POD only to get at its DetailID; the read below replaces it with the
  // stored row, which same_as_buffer then compares with the copy.
  loaded.restore();
  const klv::rt::Long detail = POD.DetailID;
  PODETAIL.clear();
  POD.DetailID = detail;
  StoredLine found = StoredLine::Gone;
  if (PODETAIL.get(PODETAIL.KeyDetailID) == 0) {
    found = loaded.same_as_buffer() ? StoredLine::AsLoaded : StoredLine::Changed;
    if (stored) *stored = POD;
  }
  if (at.valid()) (void)PODETAIL.get(at);
  return found;
}

// A line that is already gone counts as success. The row is copied out so that POD is back to the
// caller's record before the release and the delete, which both work from the copy.
std::string DeleteOrderLine(klv::rt::Long detail) {
  PODETAIL_Record line{};
  {
    const klv::abc::BufferGuard keep(POD);
    PODETAIL.clear();
    POD.DetailID = detail;
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return {};
    line = POD;
  }
  // Only an order on file has bookings to give back; BookLineSave books nothing for an unsaved
  // one.
  if (OrderOnFile(line.POID))
    if (std::string e = ReleaseOrderLine(line); !e.empty()) return e;
  return DeleteLine(line);
}

// Holds the guards for the two release functions below, which reload these buffers without keeping
// them. Whoever calls those directly must keep the buffers itself.
std::string ReleaseOrderLine(const PODETAIL_Record& line) {
  const klv::abc::BufferGuard keepJCC(JCC);
  const klv::abc::BufferGuard keepINM(INM);
  const klv::abc::BufferGuard keepINI(INI);
  const klv::abc::BufferGuard keepINPU(INPU);
  if (IsLineOfType(line, "JOB"))
    return ReleaseJobCommitment(clip(line.JobID), clip(line.CostCode), line.CODID, klvmisc::LineCommits(line),
                                line.DetailID);
  if (IsLineOfType(line, "INVENTORY")) return ReleaseLineStock(line, klvmisc::LineOnOrder(line));
  return {};
}

std::string ReleaseJobCommitment(const std::string& job, const std::string& code, klv::rt::Long codid,
                                 std::int64_t cents, klv::rt::Long detail) {
  if (std::string e = klvmisc::MoveCommitment(job, code, codid, -cents); !e.empty()) return klv::db::error() + e;
  // The budget line lets go of the line when it names it.
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = code;
  // The set only positions the file, and next may return the row of a later job or code, so both
  // are compared before the row is used.
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 && clip(JCC.JobID) == job &&
      clip(JCC.EntryMask) == code && JCC.PODetailID == detail) {
    if (klv::db::put_afresh(JCCOST, [detail] {
          // Tested again on the row as stored: if it names another line by then, that link stays.
          if (JCC.PODetailID == detail) JCC.PODetailID = 0;
        }) != 0)
      return commitments_failed(" Saving JCCost");
  }
  return {};
}

// Takes `on_order` off the item's quantity on order and the received, not invoiced stock off its
// quantity on hand. With 60000 and 40000 units, on order falls by 6 and on hand by 4. The same 4
// leave the bin's row, and the line's INPURCH rows are removed.
std::string ReleaseLineStock(const PODETAIL_Record& line, std::int64_t on_order) {
  // Stock the line's receipts brought in and no posted invoice billed: the billed goods
  // stay in stock, whichever of the slip and the invoice came first.
  const std::int64_t received = klvmisc::LineStockNotInvoiced(line);
  INMASTER.clear();
  INM.ItemID = line.ItemID;
  if (clip(line.ItemID).empty() || INMASTER.get(INMASTER.KeyItemID) != 0) return {};
  INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() - on_order);
  if (received != 0) {
    INM.QtyOnHand.set_units(INM.QtyOnHand.units() - received);
    // The line's location and bin count only as a pair: a line with a location but no bin uses the
    // item's default for both.
    const bool own = !clip(line.LocationID).empty() && !clip(line.BinID).empty();
    const INMASTER_Record item = INM;
    INITEM.clear();
    INI.ItemID = item.ItemID;
    INI.LocationID = own ? line.LocationID.str() : item.DefaultLocationID.str();
    INI.BinID = own ? line.BinID.str() : item.DefaultBinID.str();
    // Without a row for that location and bin, only the item's own totals move.
    if (INITEM.get(INITEM.KeyItemLocBin) == 0) {
      INI.QtyOnHand.set_units(INI.QtyOnHand.units() - received);
      INI.QtyAvailable.set_units(INI.QtyAvailable.units() - received);
      if (INITEM.put() != 0) return commitments_failed(" Saving INItem");
    }
  }
  if (klv::db::remove_rows(INPURCH, INPURCH.KeyPODetailID, line.DetailID) != 0) return commitments_failed(" Deleting INPurch");
  // Writes the on-order and on-hand changes together. They exist only in INM until here, so
  // nothing in between may reload that buffer.
  if (INMASTER.put() != 0) return commitments_failed(" Saving INMaster");
  return {};
}

// Removes the rows that hang on the line first and the line last. It moves no commitment or stock,
// so a booked line must be released beforehand.
std::string DeleteLine(const PODETAIL_Record& line) {
  if (klv::db::remove_rows(PODETSER, PODETSER.KeyDetailID, line.DetailID) != 0) return commitments_failed(" Deleting PODetSer");
  // Its invoice links go with it, as with a deleted order.
  if (klv::db::remove_rows(POREC, POREC.KeyDetailID, static_cast<klv::rt::ULong>(line.DetailID)) != 0)
    return commitments_failed(" Deleting PORec");
  const klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.DetailID = line.DetailID;
  // A line no longer on file is no error; only a failed removal is.
  if (PODETAIL.get(PODETAIL.KeyDetailID) == 0 && PODETAIL.remove() != 0) return commitments_failed(" Deleting PODetail");
  return {};
}

// Releases nothing, since lines of an order not on file were not booked by BookLineSave. An id of
// 0 returns at once.
std::string RemoveUnsavedOrder(klv::rt::Long poid) {
  if (poid == 0) return {};
  for (const auto& line : lines_of(poid))
    if (std::string e = DeleteLine(line); !e.empty()) return e;
  // Notes are keyed by the order's id as text, images by the id as a number.
  const std::string id = std::to_string(poid);
  if (klv::db::remove_rows(NOTES, NOTES.KeyEntityID, std::string("POMaster"), id) != 0) return commitments_failed(" Deleting Notes");
  if (klv::db::remove_rows(IMAGES, IMAGES.KeyTypeNumericID, std::string("POMaster"), static_cast<klv::rt::ULong>(poid)) != 0)
    return commitments_failed(" Deleting Images");
  return {};
}

std::string InTransaction(double seconds, const std::function<std::string()>& work) {
  klv::db::Transaction tx;
  const int rc = tx.begin_all(seconds);
  // A transaction that is already active does not stop the work; any other failure to begin
  // returns before `work` has run.
  if (rc != 0 && rc != klv::db::TransactionActive) return klv::db::error() + " Committing Files";
  std::string e = work();
  // The error text was built inside `work`, before the rollback, so the rollback cannot change
  // what is reported.
  if (!e.empty()) {
    tx.rollback();
    return e;
  }
  if (tx.commit() != 0) return klv::db::error() + " Committing Files";
  return {};
}

// The number is given back only after the rows are removed and committed; if the removal fails,
// its error is returned and the number stays taken.
std::string CloseUnsavedOrder(double seconds, bool unsaved_new) {
  if (!unsaved_new) return {};
  const klv::rt::Long poid = POM.POID;
  std::string e = InTransaction(seconds, [poid] { return RemoveUnsavedOrder(poid); });
  return e.empty() ? GiveBackPONumber(POM.PONumber.str()) : e;
}

// ---- the purchasing agents -------------------------------------------------------------

namespace {
constexpr const char* kCommitmentAgentList = "POM Purchasing Agent";
}  // namespace

// Rebuilds the list from nothing, each row holding the agent's name and then the record id.
void ReadAgents(klv::ui::RowsSource& rows) {
  rows.rows.clear();
  for (const auto& r : klv::db::rows(DROPLIST, DROPLIST.KeyFieldValue, std::string(kCommitmentAgentList)))
    rows.rows.push_back({klv::rt::Value(r.StringVal), klv::rt::Value(r.RecordID)});
}

// Puts the signed-on user into the order as its agent and adds the name to the agent list if it is
// missing. An unknown user leaves POM as it was. A failed add is only shown as a message, and
// PreparedBy keeps the name.
void PrimeAgent(klv::ui::RowsSource& rows) {
  const klv::abc::BufferGuard keep(USR);
  USERFILE.clear();
  USR.UserID = USERID;
  if (USERFILE.get(USERFILE.KeyUserID) != 0) return;
  // Cut before both the lookup and the add, so they use the same text: names of 12 and 10 letters
  // make 23 with the space and lose the last 3.
  const std::string name = (clip(USR.FirstName) + " " + clip(USR.LastName)).substr(0, 20);
  POM.PreparedBy = name;
  const klv::abc::BufferGuard keepDPL(DPL);
  DROPLIST.clear();
  DPL.FieldName = kCommitmentAgentList;
  DPL.StringVal = name;
  if (DROPLIST.get(DROPLIST.KeyFieldValue) == 0) return;
  DROPLIST.clear();
  DPL.FieldName = kCommitmentAgentList;
  DPL.StringVal = name;
  DPL.UserID = USERID;
  DPL.DateAdded = klv::rt::today();
  if (DROPLIST.add() != 0) klv::ui::message(klv::db::error() + " Adding DropList");
  ReadAgents(rows);
}

// ---- numbering ------------------------------------------------------------------------

namespace {
// Positions at the start of SYSTEMS and reads its first row, which replaces SYS; callers hold a
// guard for that.
bool read_commitments_company() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}
}  // namespace

std::string WriteNextPONumber(klv::rt::ULong next) {
  // The one field, on the settings as stored: what other stations wrote to the rest of the
  // row since it was read stays.
  const klv::abc::BufferGuard keep(SYS);
  // The read comes first because it puts the file on the row to be written; if it fails, nothing
  // is written.
  if (!read_commitments_company() || klv::db::put_afresh(SYSTEMS, [next] { SYS.NextPONumber = next; }) != 0)
    return commitments_failed(" saving Systems");
  return {};
}

// Gives -1 for anything that is not a plain number: " 1042" gives 1042 and "0042" gives 42, but
// "10A" and a blank text give -1. The limit of 15 digits keeps the sum well within 64 bits.
std::int64_t NumericPONumber(const std::string& text) {
  const std::string t = clip(text);
  std::size_t b = 0;
  while (b < t.size() && t[b] == ' ') ++b;
  if (b == t.size() || t.size() - b > 15) return -1;
  std::int64_t v = 0;
  for (std::size_t i = b; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return -1;
    v = v * 10 + (t[i] - '0');
  }
  return v;
}

// Returns 0 with an empty error when automatic numbering is off or no next number is set.
// Otherwise the number also goes into POM.PONumber.
klv::rt::ULong TakeNextPONumber(std::string& error) {
  error.clear();
  {
    const klv::abc::BufferGuard keep(SYS);
    if (!read_commitments_company() || SYS.AutoPONumber == 0 || SYS.NextPONumber == 0) return 0;
  }
  // The number is taken from the next number as stored under the write lock, past the
  // numbers orders already have, and the next number moves on in the same step, so two
  // stations never take one number.
  klv::rt::ULong number = 0;
  {
    const klv::abc::BufferGuard keep(SYS);
    const bool read = read_commitments_company();
    const int rc = !read ? -1 : klv::db::put_afresh(SYSTEMS, [&number] {
      // With 1042 stored as next and orders 1042 and 1043 on file, the order gets 1044 and 1045 is
      // stored.
      number = FirstFreePONumber(SYS.NextPONumber);
      SYS.NextPONumber = number + 1;
    });
    if (rc != 0) {
      error = commitments_failed(" saving Systems");
      // A failure after a number was found still hands that number out with `error` set, so the
      // caller must look at `error` as well as at the result.
      if (number == 0) return 0;
    }
  }
  POM.PONumber = std::to_string(number);
  return number;
}

// Counts up until the key lookup finds no order. Numbers are compared as plain decimal text, so an
// order typed as "0042" does not occupy 42.
klv::rt::ULong FirstFreePONumber(klv::rt::ULong from) {
  const klv::abc::BufferGuard keep(POM1);
  for (klv::rt::ULong n = from;; ++n) {
    POMASTERALIAS.clear();
    POM1.PONumber = std::to_string(n);
    if (POMASTERALIAS.get(POMASTERALIAS.KeyPONumber) != 0) return n;
  }
}

bool PONumberTaken(const std::string& number, klv::rt::Long poid) {
  const klv::abc::BufferGuard keep(POM1);
  // Goes through all orders with the number, since the order's own row may come first and must not
  // hide or count as a clash.
  for (const auto& o : klv::db::rows(POMASTERALIAS, POMASTERALIAS.KeyPONumber, number))
    if (o.POID != poid) return true;
  return false;
}

// The lock is taken before the look; the other way round, another station could save the same
// number between the two.
std::string PONumberStillFree(const std::string& number, klv::rt::Long poid, std::string_view not_done) {
  // A write that goes on without its transaction (not had in time) looks all the same.
  if (const int rc = klvmisc::HoldOrderNumbersLock(); rc != 0 && rc != klv::db::NoTransaction)
    return klv::db::error() + " Locking POMaster";
  if (!PONumberTaken(number, poid)) return {};
  return "Purchase Order Alredy Exists: " + number + "|It was saved at another station meanwhile.|" +
         std::string(not_done);
}

// Steps the next number back only if it is still one past this one. With 1045 as next, giving back
// 1044 makes 1044 next again; with 1046, a later number has gone out and nothing changes. A number
// that is not numeric is ignored.
std::string GiveBackPONumber(const std::string& number) {
  const std::int64_t n = NumericPONumber(number);
  {
    const klv::abc::BufferGuard keep(SYS);
    if (!read_commitments_company() || SYS.AutoPONumber == 0 || n < 0 || static_cast<std::int64_t>(SYS.NextPONumber) != n + 1)
      return {};
  }
  return WriteNextPONumber(static_cast<klv::rt::ULong>(n));
}

// ---- status --------------------------------------------------------------------------

std::string AddActivityLine(const std::string& action) {
  // Builds the action, " #" and the number if there is one, then the vendor's id and name. A
  // vendor not on file leaves the name blank, and the whole is cut to 100 characters when stored.
  std::string text = action;
  if (!clip(POM.PONumber).empty()) text += " #" + clip(POM.PONumber);
  std::string name;
  {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) name = clip(APV.VendorName);
  }
  text += " for Vendor (" + std::to_string(POM.VendorID) + ") " + name;
  const klv::abc::BufferGuard keep(USL);
  USERLOG.clear();
  USL.UserID = USERID;
  USL.Date = klv::rt::today();
  USL.Time = klv::rt::clock();
  USL.Area = "PO Enter Purchase Orders";
  USL.Text = text.substr(0, 100);
  if (USERLOG.add() != 0) return commitments_failed(" Adding UserLog");
  return {};
}

// Sets 2 when every line stands at 2 or more, 1 when at least one line is above 0, else 0: lines
// at 2 and 0 give 1. An order amount of zero gives 0 without looking at the lines.
void SetStatusFields() {
  if (POM.POAmount.units() == 0) {
    SetReconciled(0);
    return;
  }
  bool all = true, some = false;
  for (const auto& line : lines_of(POM.POID)) {
    if (line.Reconciliation < 2) all = false;
    if (line.Reconciliation > 0) some = true;
  }
  SetReconciled(all ? 2 : some ? 1 : 0);
}

// The sort fields are copies of the vendor and number, blank at status 2, so this must run again
// after either changes.
void SetReconciled(int reconciled) {
  POM.Reconciled = static_cast<klv::rt::Byte>(reconciled);
  POM.RecTF = POM.Reconciled == 2 ? 1 : 0;
  if (POM.Reconciled == 2) {
    POM.SortVendorID = 0;
    POM.SortPONumber = "";
  } else {
    POM.SortVendorID = POM.VendorID;
    POM.SortPONumber = POM.PONumber;
  }
}

bool IsLineOfType(const PODETAIL_Record& line, const char* type) {
  // `type` must be passed in upper case, as only the stored type is converted. A line with
  // TextFlag 1 matches no type, which keeps it out of the bookings.
  return line.TextFlag != 1 && klv::rt::upper(line.DetailType.clipped()) == type;
}

}  // namespace klvap::purchasing
