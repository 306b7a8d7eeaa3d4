#pragma once
// The invariant "stock on order and committed cost equal what the open lines say", read
// from the open company's rows: each budget line's committed cost (JCC:CommittedCost, and
// JCC:ChangeOrderCommitted with each change-order line's JCCOD:CommittedCost) is what the
// lines of the purchase orders on file commit to it, counted as the committed-cost
// recalculation counts them (a line to the first budget line of its job and cost code in
// key order; its change-order line's share where that line is on file), and each item's
// quantity on order (INM:QtyOnOrder) is what those lines hold on order for it.
//
// The rules per line come from the caller (the library's committed-cost rule and what an
// Inventory line holds on order: tests above the data layer pass klvmisc::LineCommits and
// klvmisc::LineOnOrder), so this check sits with the data layer's fixtures. For a company
// whose committed cost and quantities on order all come from its orders.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"

namespace klv_test {

struct OpenLineRules {
  // What the line commits to its budget line, in cents.
  std::function<std::int64_t(const klvdata::PODETAIL_Record&)> commits;
  // What the line holds on its item's order, in stocking units of 1/10000.
  std::function<std::int64_t(const klvdata::PODETAIL_Record&)> on_order;
};

// Every figure that differs from what the open lines say, one a line ("budget line J1
// 01-100M: committed 1200.00, its lines 1000.00"); "" when they all agree.
inline std::string OpenLinesDisagreements(const OpenLineRules& rules) {
  using namespace klvdata;
  const klv::abc::BufferGuard keepPOM(POM);
  const klv::abc::BufferGuard keepPOD(POD);
  const klv::abc::BufferGuard keepJCC(JCC);
  const klv::abc::BufferGuard keepJCCOD(JCCOD);
  const klv::abc::BufferGuard keepINM(INM);
  auto money = [](std::int64_t cents) {
    const std::int64_t m = cents < 0 ? -cents : cents;
    std::ostringstream o;
    o << (cents < 0 ? "-" : "") << m / 100 << '.' << (m % 100 < 10 ? "0" : "") << m % 100;
    return o.str();
  };
  std::set<klv::rt::Long> orders;
  POMASTER.clear();
  if (POMASTER.set() == 0)
    while (POMASTER.next() == 0) orders.insert(POM.POID);
  std::map<std::pair<std::string, std::string>, std::int64_t> budget;
  std::map<klv::rt::Long, std::int64_t> change_orders;
  std::map<std::string, std::int64_t> items;
  PODETAIL.clear();
  if (PODETAIL.set() == 0)
    while (PODETAIL.next() == 0) {
      if (!orders.count(POD.POID)) continue;
      const std::int64_t c = rules.commits(POD);
      if (c != 0) {
        budget[{POD.JobID.clipped(), POD.CostCode.clipped()}] += c;
        if (POD.CODID != 0) change_orders[POD.CODID] += c;
      }
      const std::int64_t units = rules.on_order(POD);
      if (units != 0) items[POD.ItemID.clipped()] += units;
    }
  std::ostringstream out;
  // The change-order lines on file, and what their lines commit on each budget line.
  std::set<klv::rt::Long> cod_on_file;
  std::map<std::pair<std::string, std::string>, std::int64_t> change_order_budget;
  JCCOD_FILE.clear();
  if (JCCOD_FILE.set() == 0)
    while (JCCOD_FILE.next() == 0) {
      cod_on_file.insert(JCCOD.CODID);
      const std::int64_t expected = change_orders.count(JCCOD.CODID) ? change_orders[JCCOD.CODID] : 0;
      if (static_cast<std::int64_t>(JCCOD.CommittedCost.units()) != expected)
        out << "change-order line " << JCCOD.CODID << ": committed " << money(JCCOD.CommittedCost.units())
            << ", its lines " << money(expected) << '\n';
    }
  PODETAIL.clear();
  if (PODETAIL.set() == 0)
    while (PODETAIL.next() == 0)
      if (orders.count(POD.POID) && POD.CODID != 0 && cod_on_file.count(POD.CODID))
        change_order_budget[{POD.JobID.clipped(), POD.CostCode.clipped()}] += rules.commits(POD);
  std::set<std::pair<std::string, std::string>> seen;
  JCCOST.clear();
  if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
    while (JCCOST.next() == 0) {
      const std::pair<std::string, std::string> key{JCC.JobID.clipped(), JCC.EntryMask.clipped()};
      const bool first = seen.insert(key).second;
      const std::int64_t expected = first ? budget[key] : 0;
      const std::int64_t expected_co = first ? change_order_budget[key] : 0;
      if (static_cast<std::int64_t>(JCC.CommittedCost.units()) != expected)
        out << "budget line " << key.first << " " << key.second << ": committed " << money(JCC.CommittedCost.units())
            << ", its lines " << money(expected) << '\n';
      if (static_cast<std::int64_t>(JCC.ChangeOrderCommitted.units()) != expected_co)
        out << "budget line " << key.first << " " << key.second << ": change orders committed "
            << money(JCC.ChangeOrderCommitted.units()) << ", its lines " << money(expected_co) << '\n';
    }
  INMASTER.clear();
  if (INMASTER.set() == 0)
    while (INMASTER.next() == 0) {
      const std::string id = INM.ItemID.clipped();
      const std::int64_t expected = items.count(id) ? items[id] : 0;
      if (static_cast<std::int64_t>(INM.QtyOnOrder.units()) != expected)
        out << "item " << id << ": on order " << INM.QtyOnOrder.to_double() << ", its lines "
            << static_cast<double>(expected) / 10000 << '\n';
    }
  return out.str();
}

}  // namespace klv_test
