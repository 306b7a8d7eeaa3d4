// The inventory moves of purchase order lines when goods arrive: conversion factor,
// serial units of a typed number or of the line's serial rows, and the item's and one
// location-and-bin row's stock moved by a quantity in stocking units.
#include "klvap/shared/StockMoves.hpp"

#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

namespace klvap::stock {

namespace {
using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;

std::string failed(const char* what) { return klv::db::error() + what; }
}  // namespace

double ConversionFactor(const std::string& item, const std::string& unit) { return klvmisc::StockFactor(item, unit); }

std::string SerialUnitFor(const std::string& number, klv::rt::Long& id) {
  const klv::abc::BufferGuard keep(INS);
  INSERIAL.clear();
  INS.SerialNo = number;
  if (INSERIAL.get(INSERIAL.KeySerialNo) == 0) {
    id = INS.SerialID;
    return {};
  }
  INSERIAL.clear();
  INS.SerialNo = number;
  if (INSERIAL.add() != 0) return failed(" Inserting INSerial");
  id = INS.SerialID;
  return {};
}

std::string RecordSerialRows(klv::rt::Long detail) {
  const klv::abc::BufferGuard keepINS(INS);
  const klv::abc::BufferGuard keepPODS(PODS);
  for (const auto& row : klv::db::rows(PODETSER, PODETSER.KeyDetailID, detail)) {
    INSERIAL.clear();
    INS.SerialID = row.SerialID;
    if (row.SerialID == 0 || INSERIAL.get(INSERIAL.KeySerialID) != 0) {
      INSERIAL.clear();
      INS.SerialNo = row.SerialNo;
      if (INSERIAL.add() != 0) return "Error Adding INSerial";
    } else {
      INS.SerialNo = row.SerialNo;
      if (INSERIAL.put() != 0) return failed(" Saving INSerial");
    }
    if (INS.SerialID != row.SerialID) {
      PODETSER.clear();
      PODS.RecordID = row.RecordID;
      if (PODETSER.get(PODETSER.KeyRecordID) != 0) return failed(" Saving PODetSer");
      PODS.SerialID = INS.SerialID;
      if (PODETSER.put() != 0) return failed(" Saving PODetSer");
    }
  }
  return {};
}

std::string MoveItemStock(const std::string& item, const Dec& units) { return MoveItemStock(item, units, units); }

std::string MoveItemStock(const std::string& item, const Dec& units, const Dec& off_order) {
  if (units.is_zero() && off_order.is_zero()) return {};
  const klv::abc::BufferGuard keep(INM);
  INMASTER.clear();
  INM.ItemID = item;
  if (clip(item).empty() || INMASTER.get(INMASTER.KeyItemID) != 0) return {};
  // The move is added to the stock as stored when it is written: another station's receipt
  // of the same item in between is kept, not refused as a changed record.
  if (klv::db::put_afresh(INMASTER, [&] {
        INM.QtyOnHand = Dec(INM.QtyOnHand) + units;
        INM.QtyOnOrder = Dec(INM.QtyOnOrder) - off_order;
        INM.QtyReceivedToDate = Dec(INM.QtyReceivedToDate) + units;
      }) != 0)
    return failed(" Saving INMaster");
  return {};
}

std::string MoveBinStock(const std::string& item, const std::string& location, const std::string& bin,
                         const Dec& units, const Dec& fresh) {
  const klv::abc::BufferGuard keep(INI);
  auto read = [&] {
    INITEM.clear();
    INI.ItemID = item;
    INI.LocationID = location;
    INI.BinID = bin;
    return INITEM.get(INITEM.KeyItemLocBin);
  };
  auto move = [&]() -> std::string {
    if (units.is_zero()) return {};
    if (klv::db::put_afresh(INITEM, [&] {
          INI.QtyOnHand = Dec(INI.QtyOnHand) + units;
          INI.QtyAvailable = Dec(INI.QtyAvailable) + units;
        }) != 0)
      return failed(" Saving INItem");
    return {};
  };
  if (read() == 0) return move();
  if (fresh.is_zero()) return {};
  INITEM.clear();
  INI.ItemID = item;
  INI.LocationID = location;
  INI.BinID = bin;
  INI.QtyOnHand = fresh;
  INI.QtyAvailable = fresh;
  if (INITEM.add() == 0) return {};
  // Another station made the row since it was looked for: the move goes onto that row.
  if (klv::db::errorcode() != klv::db::DuplicateKey || read() != 0) return failed(" Inserting INItem");
  return move();
}

}  // namespace klvap::stock
