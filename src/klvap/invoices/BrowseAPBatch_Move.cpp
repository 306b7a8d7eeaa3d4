// The manual order of the batches (APB:SortID): moves by the four buttons and by dragging
// a batch row, each in one transaction on APBATCH.
#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoices {

using namespace klvdata;
using klv::rt::ULong;

namespace {

struct MoveState {
  int move_type = 0;
  bool out_of_range = false;
  ULong orig = 0;
  ULong target = 0;
  ULong swap = 0;
  ULong drop = 0;
  bool do_not_commit = false;

  bool backwards() const { return move_type == 1 || move_type == 3 || move_type == 7; }

  void report(const std::string& section, int code) {
    do_not_commit = true;
    std::string error = code == 40 && APBATCH.duplicate_key() != &APBATCH.KeySortID && section == "Put Swap Out"
                            ? "Put Swap Out (NKD)"
                            : section;
    klv::ui::message("Record swap error: |" + klv::db::error() + "|APBatch, APB:KeySortID|Key Field APB:SortID = " +
                         std::to_string(APB.SortID) + "|Section = " + error + "|",
                     "Error!");
  }

  // Positions at `sort` and reads the batch there, or the next one in the move's direction.
  bool read_from(ULong sort) {
    APBATCH.clear();
    APB.SortID = sort;
    APBATCH.set(APBATCH.KeySortID, APBATCH.KeySortID);
    return step();
  }
  bool step() {
    const int rc = backwards() ? APBATCH.previous() : APBATCH.next();
    if (rc != 0) {
      out_of_range = true;
      return false;
    }
    if (move_type == 7 && APB.SortID <= drop) out_of_range = true;
    if (move_type == 8 && APB.SortID > drop) out_of_range = true;
    return !out_of_range;
  }
  bool get(ULong sort) {
    APBATCH.clear();
    APB.SortID = sort;
    return APBATCH.get(APBATCH.KeySortID) == 0;
  }
};

}  // namespace

bool MoveBatchInSortOrder(int move_type, ULong orig, ULong drop) {
  MoveState m;
  m.move_type = move_type;
  m.orig = orig;
  m.drop = drop;
  klv::db::Transaction tx;
  // Without its transaction a move could stop half-way (a batch left at the parking place):
  // when another station holds the file past the wait, the move is refused and says why.
  if (const int rc = tx.begin(1, {&APBATCH}); rc != 0 && rc != klv::db::TransactionActive) {
    APB.SortID = orig;
    m.report("Start Transaction", rc);
    return false;
  }
  // The batch that moves; the parking place above every SortID.
  if (!m.get(m.orig)) return true;
  m.target = m.orig;
  APBATCH.clear();
  APBATCH.set(APBATCH.KeySortID);
  if (APBATCH.previous() != 0) return true;
  m.swap = APB.SortID + 1;
  if (!m.get(m.orig)) return true;
  APB.SortID = m.swap;
  if (int rc = APBATCH.put(); rc != 0) {
    m.report("Put Swap Out", rc);
    tx.rollback();
    return false;
  }
  // Every batch between the moving one and its new place takes the place before it.
  m.read_from(m.orig);
  bool parked_read = false;
  while (!m.out_of_range) {
    if (APB.SortID == m.swap) {
      parked_read = true;
      break;
    }
    m.target = APB.SortID;
    APB.SortID = m.orig;
    if (int rc = APBATCH.put(); rc != 0) {
      m.report("Shift Stage", rc);
      break;
    }
    if (move_type == 1 || move_type == 2) break;
    m.orig = m.target;
    m.read_from(m.orig);
  }
  if (!m.do_not_commit) {
    if (!parked_read && !m.get(m.swap)) {
      m.report("Prepare for Final Move", APBATCH.errorcode());
    } else {
      APB.SortID = m.target;
      if (int rc = APBATCH.put(); rc != 0) m.report("Final Move", rc);
    }
  }
  if (m.do_not_commit) {
    tx.rollback();
    return false;
  }
  if (tx.owns() && tx.commit() != 0) return false;
  return true;
}

void BatchBrowse::MoveBatch(int move_type, ULong drop_sort) {
  if (BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return;
  const unsigned batch = APB.BatchID;
  MoveBatchInSortOrder(move_type, APB.SortID, drop_sort);
  if (ReadBatch(batch)) BRW3.ResetFromFile();
  win.select("?BROWSEAPBATCH");
  ShowBatchSecurity();
}

// A batch row dropped on another: it comes to stand right after the batch it was dropped
// on (the drop row's batch, whatever SortIDs the batches have).
void BatchBrowse::TakeBatchDrop(long drop_row) {
  const long drag_row = DragRow != 0 ? DragRow : BRW3.Selected();
  if (drag_row == 0 || drop_row == 0 || drag_row == drop_row) return;
  const klv::abc::BrowseRow* row = BRW3.Row(drop_row);
  if (!row || row->values.size() < 2) return;
  const unsigned drop_batch = static_cast<unsigned>(row->values[1].as_real());
  ULong drop_sort = 0;
  {
    klv::abc::BufferGuard keep(APB);
    if (!ReadBatch(drop_batch)) return;
    drop_sort = APB.SortID;
  }
  BRW3.SelectRow(drag_row);
  MoveBatch(drop_row < drag_row ? 7 : 8, drop_sort);
}

}  // namespace klvap::invoices
