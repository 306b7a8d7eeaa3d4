// The committed-cost rule of a purchase order line and the move of a budget line's (and
// its change-order line's) committed cost; what an Inventory line holds on order.
#include "siblings/klvmisc/committed_cost.hpp"

#include <algorithm>
#include <cmath>

#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc {

using namespace klvdata;

std::int64_t LineCommits(const PODETAIL_Record& line) {
  if (line.Reconciliation == 2 || line.QtyOrdered.units() == line.QtyInvoiced.units()) return 0;
  if (klv::rt::upper(line.DetailType.clipped()) != "JOB") return 0;
  return line.TotalAmount.units() - line.AmountInvoiced.units();
}

std::string MoveCommitment(std::string_view job, std::string_view cost_code, klv::rt::Long change_order_line,
                           std::int64_t delta) {
  if (delta == 0 || klv::rt::clip(job).empty()) return {};
  JCCOST.clear();
  JCC.JobID = std::string(job);
  JCC.EntryMask = std::string(cost_code);
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0 ||
      JCC.JobID.clipped() != klv::rt::clip(job) || JCC.EntryMask.clipped() != klv::rt::clip(cost_code))
    return {};
  bool change_order = false;
  if (change_order_line != 0) {
    JCCOD_FILE.clear();
    JCCOD.CODID = change_order_line;
    change_order = JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0;
  }
  // Moved by the difference on the rows as stored: another station's order saved on the same
  // budget line meanwhile keeps its own move.
  if (klv::db::put_afresh(JCCOST, [&] {
        JCC.CommittedCost.set_units(JCC.CommittedCost.units() + delta);
        if (change_order) JCC.ChangeOrderCommitted.set_units(JCC.ChangeOrderCommitted.units() + delta);
      }) != 0)
    return " Saving JCCost";
  if (change_order &&
      klv::db::put_afresh(JCCOD_FILE, [&] { JCCOD.CommittedCost.set_units(JCCOD.CommittedCost.units() + delta); }) != 0)
    return " Saving JCCOD";
  return {};
}

std::string MoveLineCommitment(const PODETAIL_Record& before, const PODETAIL_Record& after) {
  return MoveCommitment(after.JobID.clipped(), after.CostCode.clipped(), after.CODID,
                        LineCommits(after) - LineCommits(before));
}

std::int64_t LineReceivedStock(klv::rt::Long detail) {
  std::int64_t units = 0;
  for (const auto& r : klv::db::rows(INPURCH, INPURCH.KeyPODetailID, detail)) units += r.Quantity.units();
  return units;
}

double StockFactor(std::string_view item, std::string_view unit) {
  if (klv::rt::clip(item).empty()) return 1.0;
  const klv::abc::BufferGuard keepINM(INM);
  const klv::abc::BufferGuard keepINC(INC);
  INMASTER.clear();
  INM.ItemID = std::string(item);
  if (INMASTER.get(INMASTER.KeyItemID) != 0) return 1.0;
  if (klv::rt::clip(unit) == INM.StockUnit.clipped()) return 1.0;
  INCNVRT.clear();
  INC.ItemID = std::string(item);
  INC.UnitName = std::string(unit);
  if (INCNVRT.get(INCNVRT.KeyItemUnit) != 0) return 1.0;
  return static_cast<double>(INC.Factor);
}

std::int64_t LineStockNotInvoiced(const PODETAIL_Record& line) {
  if (line.TextFlag == 1 || klv::rt::upper(line.DetailType.clipped()) != "INVENTORY") return 0;
  const double factor = StockFactor(line.ItemID.clipped(), line.UnitName.clipped());
  const std::int64_t invoiced = std::llround(static_cast<double>(line.QtyInvoiced.units()) * factor);
  const std::int64_t left = LineReceivedStock(line.DetailID) - invoiced;
  // A return line's receipts took stock off: what no posted credit has billed is below 0.
  if (line.QtyOrdered.units() < 0) return std::min<std::int64_t>(0, left);
  return std::max<std::int64_t>(0, left);
}

bool LineFullyInvoiced(const PODETAIL_Record& line) {
  const auto size = [](std::int64_t v) { return v < 0 ? -v : v; };
  return size(line.QtyInvoiced.units()) >= size(line.QtyOrdered.units());
}

std::int64_t SlipStockArriving(const PODETAIL_Record& line, std::int64_t units) {
  if (line.TextFlag == 1 || klv::rt::upper(line.DetailType.clipped()) != "INVENTORY") return units;
  const double factor = StockFactor(line.ItemID.clipped(), line.UnitName.clipped());
  const std::int64_t invoiced = std::llround(static_cast<double>(line.QtyInvoiced.units()) * factor);
  // The units invoiced and not yet received when the line's receipts hold `received`; for a
  // return line, the units credited and not yet sent back (below 0).
  const bool back = line.QtyOrdered.units() < 0;
  const auto ahead = [invoiced, back](std::int64_t received) {
    if (back) return std::min<std::int64_t>(0, invoiced - std::min<std::int64_t>(0, received));
    return std::max<std::int64_t>(0, invoiced - std::max<std::int64_t>(0, received));
  };
  const std::int64_t received = LineReceivedStock(line.DetailID);
  return units - (ahead(received) - ahead(received + units));
}

std::int64_t LineOnOrder(const PODETAIL_Record& line) {
  if (line.Reconciliation == 2 || line.TextFlag == 1 || klv::rt::upper(line.DetailType.clipped()) != "INVENTORY")
    return 0;
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(line.INVQuantity.units()) - LineReceivedStock(line.DetailID));
}

std::string MoveLineOnOrder(const PODETAIL_Record& before, const PODETAIL_Record& after) {
  const std::int64_t delta = LineOnOrder(after) - LineOnOrder(before);
  if (delta == 0 || after.ItemID.clipped().empty()) return {};
  const klv::abc::BufferGuard keep(INM);
  INMASTER.clear();
  INM.ItemID = after.ItemID;
  if (INMASTER.get(INMASTER.KeyItemID) != 0) return {};
  if (klv::db::put_afresh(INMASTER, [delta] { INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() + delta); }) != 0)
    return " Saving INMaster";
  return {};
}

}  // namespace klvmisc
