// Reconciling and un-reconciling purchase orders from the browse: the questions for the
// highlighted order or the tagged ones, and the two directions on one order, each written
// in one transaction (lines, budget lines, items and the order together).
#include "klvap/purchasing/ReconcilePOMaster.hpp"

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "klvap/purchasing/POCommitments.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

namespace klvap {

namespace purchasing {

namespace {

using namespace klvdata;
using klv::rt::clip;

std::string failed(const char* what) { return klv::db::error() + what; }

// The line's open quantity (ordered less invoiced) in the item's stocking unit, units of
// 1/10000. `found` tells whether the item is on file; `keep` is what the line holds when
// the unit has no conversion (Reconcile keeps its value, Un-reconcile the open quantity).
std::int64_t open_stock_units(const PODETAIL_Record& line, bool& found, std::int64_t keep) {
  const std::int64_t open = line.QtyOrdered.units() - line.QtyInvoiced.units();
  INMASTER.clear();
  INM.ItemID = line.ItemID;
  found = INMASTER.get(INMASTER.KeyItemID) == 0;
  if (!found || clip(line.UnitName) == clip(INM.StockUnit)) return open;
  const klv::abc::BufferGuard keep_inc(INC);
  INCNVRT.clear();
  INC.ItemID = line.ItemID;
  INC.UnitName = line.UnitName;
  if (INCNVRT.get(INCNVRT.KeyItemUnit) != 0) return keep;
  return std::llround(static_cast<double>(open) * static_cast<double>(INC.Factor));
}

// The line's ordered quantity in the item's stocking unit (units of 1/10000); unconverted
// when the unit has no conversion. `found` tells whether the item is on file.
std::int64_t ordered_stock_units(const PODETAIL_Record& line, bool& found) {
  PODETAIL_Record whole = line;
  whole.QtyInvoiced.set_units(0);
  return open_stock_units(whole, found, line.QtyOrdered.units());
}

// Moves the item in INM (just read) by `units` on order and writes it.
std::string move_on_order(std::int64_t units) {
  INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() + units);
  if (INMASTER.put() != 0) return failed(" Saving INMaster");
  return {};
}

std::string write_line(const PODETAIL_Record& line) {
  const klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.DetailID = line.DetailID;
  if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return failed(" Saving PODetail");
  POD = line;
  if (PODETAIL.put() != 0) return failed(" Saving PODetail");
  return {};
}

std::string write_order() {
  if (POMASTER.put() != 0) return failed(" Saving POMaster");
  return {};
}

// Runs `work` on the order in POM inside one transaction; a failure leaves the order and
// what it moved as they were (the buffer too).
std::string in_transaction(const std::function<std::string()>& work) {
  const POMASTER_Record before = POM;
  const klv::abc::BufferGuard keepJCC(JCC);
  const klv::abc::BufferGuard keepINM(INM);
  klv::db::Transaction tx;
  const int rc = tx.begin(kWaitSeconds, {&POMASTER, &PODETAIL, &JCCOST, &JCCOD_FILE, &INMASTER});
  if (rc != 0 && rc != klv::db::TransactionActive) return klv::db::error() + " Committing Files";
  std::string e = work();
  if (e.empty() && tx.commit() != 0) e = klv::db::error() + " Committing Files";
  if (!e.empty()) {
    tx.rollback();
    POM = before;
  }
  return e;
}

}  // namespace

std::string ReconcileOrder() {
  return in_transaction([] {
    for (PODETAIL_Record line : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
      if (line.Reconciliation == 2) continue;
      const PODETAIL_Record before = line;
      line.Reconciliation = 2;
      if (IsLineOfType(line, "INVENTORY")) {
        // What the line still holds on order: receipts took their stock off already.
        const std::int64_t on_order = klvmisc::LineOnOrder(before);
        bool found = false;
        line.INVQuantity.set_units(open_stock_units(line, found, line.INVQuantity.units()));
        if (found)
          if (std::string e = move_on_order(-on_order); !e.empty()) return e;
      } else if (IsLineOfType(line, "JOB")) {
        if (std::string e = klvmisc::MoveLineCommitment(before, line); !e.empty()) return klv::db::error() + e;
      }
      if (std::string e = write_line(line); !e.empty()) return e;
    }
    SetReconciled(2);
    return write_order();
  });
}

std::string UnreconcileOrder() {
  return in_transaction([] {
    bool all_full = true, some = false;
    for (PODETAIL_Record line : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
      const PODETAIL_Record before = line;
      if (line.QtyInvoiced.units() == 0)
        line.Reconciliation = 0;
      else
        line.Reconciliation = klvmisc::LineFullyInvoiced(line) ? 2 : 1;
      if (IsLineOfType(line, "JOB")) {
        if (std::string e = klvmisc::MoveLineCommitment(before, line); !e.empty()) return klv::db::error() + e;
      } else if (IsLineOfType(line, "INVENTORY")) {
        // Back on order what reconciling took off: the ordered quantity in stocking units
        // less the stock its receipts brought in (units billed before their slip came are
        // on order until received, as before reconciling).
        bool found = false;
        line.INVQuantity.set_units(ordered_stock_units(line, found));
        if (found)
          if (std::string e = move_on_order(klvmisc::LineOnOrder(line)); !e.empty()) return e;
      }
      if (line.Reconciliation < 2) all_full = false;
      if (line.Reconciliation != 0) some = true;
      if (std::string e = write_line(line); !e.empty()) return e;
    }
    SetReconciled(all_full ? 2 : some ? 1 : 0);
    return write_order();
  });
}

bool HasOpenLine(klv::rt::Long poid) {
  for (const auto& line : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid))
    if (!klvmisc::LineFullyInvoiced(line)) return true;
  return false;
}

}  // namespace purchasing

namespace {

using namespace klvdata;
using klv::ui::MessageIcon;
namespace pm = purchasing;

void report(const std::string& e) {
  if (!e.empty()) klv::ui::message(e);
}

bool fetch(klv::rt::Long poid) {
  POMASTER.clear();
  POM.POID = poid;
  return POMASTER.get(POMASTER.KeyPOID) == 0;
}

void Highlighted() {
  if (POM.POID == 0 || !fetch(POM.POID)) return;
  if (POM.Reconciled == 2) {
    if (!pm::HasOpenLine(POM.POID)) {
      klv::ui::message(
          "All the line item quantities on this Purchase Order|have already been invoiced.  The Purchase Order cannot "
          "|be unreconciled.",
          "Unable to Un-Reconcile Highlighted Purchase Order?", MessageIcon::Information);
      return;
    }
    if (klv::ui::message("Are you sure you want to mark the highlighted|Purchase Order as unreconciled?",
                         "Un-Reconcile Purchase Order?", MessageIcon::Question, "&Yes|&No", 2) == 1)
      report(pm::UnreconcileOrder());
    return;
  }
  if (klv::ui::message(
          "Marking the highlighted Purchase Order as Fully Reconciled|will PERMANENTLY alter the purchase order so "
          "that it will |no longer be Open and cannot be edited or reconciled with |a Packing Slip or "
          "Invoice.||Are you sure you want to mark the highlighted Purchase Order |as Fully Reconciled",
          "Reconcile Highlighted Purchase Order?", MessageIcon::Question, "&Yes|&No", 2) == 1)
    report(pm::ReconcileOrder());
}

void Tagged() {
  std::vector<klv::rt::Long> ids;
  for (const TagRow* r : TAGQUE.rows()) ids.push_back(r->TAGID);
  bool to_reconcile = false, to_open = false;
  std::set<klv::rt::Long> reconciled;  // fully reconciled when the run began
  for (klv::rt::Long id : ids) {
    if (!fetch(id)) continue;
    if (POM.Reconciled < 2) to_reconcile = true;
    else if (pm::HasOpenLine(id)) to_open = true;
    if (POM.Reconciled == 2) reconciled.insert(id);
  }
  if (to_reconcile &&
      klv::ui::message(
          "Marking the tagged Purchase Orders as Fully Reconciled will|PERMANENTLY alter the purchase orders so that "
          "they will no|longer be Open and cannot be edited or reconciled with a|Packing Slip or Invoice.||Are you "
          "sure you want to mark the tagged Purchase Orders as|Fully Reconciled?",
          "Reconcile Tagged Purchase Orders?", MessageIcon::Question, "&Yes|&No", 2) == 1) {
    for (klv::rt::Long id : ids)
      if (fetch(id) && POM.Reconciled < 2) report(pm::ReconcileOrder());
  }
  if (to_open && klv::ui::message("One or more tagged Purchase Orders will now be marked |as unreconciled.  Do you "
                                  "wish to proceed?",
                                  "Un-Reconcile Purchase Order(s)?", MessageIcon::Question, "&Yes|&No") == 1) {
    for (klv::rt::Long id : ids)
      if (reconciled.count(id) != 0 && fetch(id) && pm::HasOpenLine(id)) report(pm::UnreconcileOrder());
  }
  TAGQUE.free();
}

}  // namespace

void ReconcilePOMaster() {
  if (POM.POID == 0) return;  // the list holds no rows
  int choice = 1;
  if (TAGQUE.records() != 0)
    choice = klv::ui::message(
        "Would you like to Reconcile/Unreconcile the Highlighted|Purchase Order or the Tagged Purchase Orders?",
        "Highlighted or Tagged", MessageIcon::Question, "&Highlighted|&Tagged|&Cancel");
  if (choice == 1)
    Highlighted();
  else if (choice == 2)
    Tagged();
}

}  // namespace klvap
