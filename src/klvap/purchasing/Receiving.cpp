// Receiving against packing slips: the order's status from its lines, the checks and the
// writes of one line's receipt (serial units, stock, receipt rows), the serial rows kept
// when a packing slip drops to one unit, Fully Reconcile All and the close step.
#include "klvap/purchasing/Receiving.hpp"

#include <cmath>

#include "klvap/shared/StockMoves.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::purchasing::receiving {

namespace {
using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;

std::string failed(const char* what) { return klv::db::error() + what; }
Dec magnitude(const Dec& d) { return d.sign() < 0 ? -d : d; }
Dec received(const PODETAIL_Record& l) { return Dec(l.QtyRcvdNotInvoiced) + Dec(l.QtyThisPackSlip); }

// A receipt row of the line added: the unit `serial` (0: none), `quantity` stocking units
// costing `cost` in all.
std::string add_receipt(const PODETAIL_Record& line, klv::rt::Long serial, const Dec& quantity, const Dec& cost) {
  INPURCH.clear();
  INPU.ItemID = line.ItemID;
  INPU.UnitName = line.UnitName.str();
  INPU.UnitCost = line.UnitPrice;
  INPU.SerialID = serial;
  INPU.LocationID = line.LocationID;
  INPU.BinID = line.BinID;
  INPU.Quantity = quantity;
  INPU.TotalCost = cost;
  INPU.PODetailID = line.DetailID;
  return INPURCH.add() != 0 ? failed(" Inserting INPurch") : std::string();
}

// One receipt row per serial unit of the line, each costing the unit price.
std::string unit_receipts(const PODETAIL_Record& line) {
  const klv::abc::BufferGuard keep(INPU);
  const Dec price = Dec::from_double(line.UnitPrice);
  const auto receipts = klv::db::rows(INPURCH, INPURCH.KeyPODetailID, line.DetailID);
  for (const auto& serial : klv::db::rows(PODETSER, PODETSER.KeyDetailID, line.DetailID)) {
    bool found = false;
    for (const auto& r : receipts) {
      if (r.SerialID != serial.SerialID) continue;
      found = true;
      INPURCH.clear();
      INPU.RecordID = r.RecordID;
      if (INPURCH.get(INPURCH.KeyRecordID) != 0) return failed(" Saving INPurch");
      INPU.TotalCost = price;
      if (INPURCH.put() != 0) return failed(" Saving INPurch");
    }
    if (found) continue;
    if (std::string e = add_receipt(line, serial.SerialID, Dec(1), price); !e.empty()) return e;
  }
  return {};
}

// The line's one receipt row, holding its received total in stocking units.
std::string line_receipt(const PODETAIL_Record& line, const Dec& total, double factor) {
  const klv::abc::BufferGuard keep(INPU);
  const Dec quantity = total * Dec::from_double(factor);
  const Dec cost = total * Dec::from_double(line.UnitPrice);
  INPURCH.clear();
  INPU.PODetailID = line.DetailID;
  const bool found = INPURCH.set(INPURCH.KeyPODetailID, INPURCH.KeyPODetailID) == 0 && INPURCH.next() == 0 &&
                     INPU.PODetailID == line.DetailID;
  if (!found) {
    if (total.is_zero()) return {};
    return add_receipt(line, line.SerialID, quantity, cost);
  }
  if (total.is_zero()) {
    if (INPURCH.remove() != 0) return failed(" Deleting INPurch");
    return {};
  }
  INPU.Quantity = quantity;
  INPU.TotalCost = cost;
  if (INPURCH.put() != 0) return failed(" Saving INPurch");
  return {};
}
}  // namespace

int PackSlipStatus(int current, bool commitment, const std::vector<PODETAIL_Record>& lines) {
  if (current == 1 || current == 2 || commitment) return current;
  double orderedUp = 0, receivedUp = 0, orderedBack = 0, receivedBack = 0;
  for (const auto& l : lines) {
    const double ordered = l.QtyOrdered.to_double(), got = received(l).to_double();
    if (ordered >= 0) {
      orderedUp += ordered;
      receivedUp += got;
    } else {
      orderedBack += ordered;
      receivedBack += got;
    }
  }
  if (receivedUp == 0 && receivedBack == 0) return current;
  return orderedUp > receivedUp || orderedBack < receivedBack ? 3 : 4;
}

bool CheckReceipt(const PODETAIL_Record& line, bool serialized, long serialRows, const std::string& singleSerial,
                  Refusal& refusal) {
  const Dec total = received(line);
  if (magnitude(total) > magnitude(line.QtyOrdered)) {
    refusal = {"The total reconciled quantity is more than the ordered quantity.", "PO Over Reconciled",
               "?POD:QTYTHISPACKSLIP"};
    return false;
  }
  if (!serialized) return true;
  if (total > 1) {
    if (Dec(serialRows) > total) {
      refusal = {"You must supply only one serial number for each of the " + total.to_string() + " units received.",
                 "Too Many Serial Numbers", ""};
      return false;
    }
    if (Dec(serialRows) < total) {
      refusal = {"You must supply one serial number for each of the " + total.to_string() + " units received.",
                 "Not Enough Serial Numbers", ""};
      return false;
    }
  } else if (total == 1 && clip(singleSerial).empty()) {
    refusal = {"You must supply a serial number for serialized inventory.", "No Serial Number", "?LOC:SERIALNO"};
    return false;
  }
  return true;
}

std::string OrderStillOnFile(klv::rt::Long poid) {
  if (const int rc = klvmisc::HoldPurchaseOrderLock(static_cast<long>(poid)); rc != 0 && rc != klv::db::NoTransaction)
    return failed(" Locking POMaster");
  const klv::abc::BufferGuard keep(POM);
  POMASTER.clear();
  POM.POID = poid;
  if (POMASTER.get(POMASTER.KeyPOID) == 0) return {};
  if (POMASTER.errorcode() != klv::db::RecordNotFound) return failed(" Getting POMaster");
  return "The purchase order of this packing slip is no longer on file: it was deleted at another station.|Nothing "
         "of this packing slip line was saved.";
}

std::string ReceiveLine(PODETAIL_Record& line, const Dec& change, bool serialized, const std::string& singleSerial) {
  const Dec total = received(line);
  if (serialized) {
    if (total > 1) {
      if (std::string e = stock::RecordSerialRows(line.DetailID); !e.empty()) return e;
    } else if (total == 1) {
      klv::rt::Long unit = 0;
      if (std::string e = stock::SerialUnitFor(clip(singleSerial), unit); !e.empty()) return e;
      line.SerialID = unit;
    } else {
      line.SerialID = 0;
    }
  }
  const bool perUnit = serialized && change > 1;
  if (clip(line.DetailType) == "Inventory") {
    const double factor = stock::ConversionFactor(line.ItemID.str(), line.UnitName.str());
    const Dec f = Dec::from_double(factor);
    // Units a posted invoice billed before this slip received them are in stock already:
    // only the rest arrives. What the slip receives leaves the order (the invoice's posting
    // left its units on order), never more than the line holds on order.
    const Dec units = change * f;
    const Dec arriving = Dec::from_parts(klvmisc::SlipStockArriving(line, static_cast<std::int64_t>(units.units(4))), 4);
    const std::int64_t held = klvmisc::LineOnOrder(line);
    // The bin gets what arrives now, as the item does: a new row holds the change only, so
    // that the bins of the item add up to its stock whatever earlier slips brought.
    if (std::string e = stock::MoveBinStock(line.ItemID.str(), line.LocationID.str(), line.BinID.str(), arriving,
                                            arriving);
        !e.empty())
      return e;
    if (std::string e = stock::MoveItemStock(line.ItemID.str(), arriving, Dec()); !e.empty()) return e;
    // The receipt row holds all the line received, this slip as it now stands included (a
    // line opened again before the slip closes is counted once).
    if (std::string e = perUnit ? unit_receipts(line) : line_receipt(line, total, factor); !e.empty()) return e;
    return stock::MoveItemStock(line.ItemID.str(), Dec(), Dec::from_parts(held - klvmisc::LineOnOrder(line), 4));
  }
  return perUnit ? unit_receipts(line) : std::string();
}

std::string KeepEarlierSerials(const PODETAIL_Record& line, klv::rt::Long& link) {
  const klv::abc::BufferGuard keep(PODS);
  const auto rows = klv::db::rows(PODETSER, PODETSER.KeyDetailID, line.DetailID);
  const Dec earlier = magnitude(line.QtyRcvdNotInvoiced);
  link = received(line) == 1 && !rows.empty() ? rows.front().SerialID : 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (Dec(static_cast<long>(i)) < earlier) continue;
    PODETSER.clear();
    PODS.RecordID = rows[i].RecordID;
    if (PODETSER.get(PODETSER.KeyRecordID) != 0 || PODETSER.remove() != 0) return failed(" Deleting PODetSer");
  }
  return {};
}

std::vector<std::string> ReceiveAllLines(klv::rt::Long poid) {
  std::vector<std::string> failures;
  const klv::abc::BufferGuard keep(POD);
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid)) {
    if (l.TextFlag == 1) continue;
    const Dec ordered = l.QtyOrdered, prior = l.QtyRcvdNotInvoiced;
    if (!(magnitude(prior) < magnitude(ordered))) continue;
    PODETAIL.clear();
    POD.DetailID = l.DetailID;
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) {
      failures.push_back(clip(klv::db::error()) + " Saving PODetail");
      continue;
    }
    POD.QtyThisPackSlip = ordered - prior;
    if (PODETAIL.put() != 0) failures.push_back(clip(klv::db::error()) + " Saving PODetail");
  }
  return failures;
}

std::string ClosePackSlip(klv::rt::Long poid) {
  const klv::abc::BufferGuard keep(POD);
  klv::db::Transaction tx;
  if (int rc = tx.begin(5, {&PODETAIL}); rc != 0 && rc != klv::db::TransactionActive)
    return failed(" Saving PODetail");
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid)) {
    if (l.QtyThisPackSlip.is_zero()) continue;
    PODETAIL.clear();
    POD.DetailID = l.DetailID;
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return failed(" Saving PODetail");
    POD.QtyRcvdNotInvoiced = Dec(POD.QtyRcvdNotInvoiced) + Dec(POD.QtyThisPackSlip);
    POD.QtyThisPackSlip = 0;
    if (PODETAIL.put() != 0) return failed(" Saving PODetail");
  }
  if (tx.commit() != 0) return failed(" Saving PODetail");
  return {};
}

}  // namespace klvap::purchasing::receiving
