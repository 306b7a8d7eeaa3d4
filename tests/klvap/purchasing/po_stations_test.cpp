// Two stations (processes) saving purchase orders on one budget line and one item at the
// same moment, again and again: every save books its change, none is refused, and the
// budget line's committed cost and the item's quantity on order end as the open lines hold.

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/Receiving.hpp"
#include "klvdata/company.hpp"
#include "support/stations_fixture.hpp"
#include "po_actions_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_stations_test {
using namespace ::po_test;

namespace po_test {
namespace {

class StationsSavingTest : public POActionsTest {};

// Raises the line `detail` by `change` (in PODETAIL's buffer) and writes it.
std::string raise_line(klv::rt::Long detail, const std::function<void()>& change) {
  PODETAIL.clear();
  POD.DetailID = detail;
  if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return "line not read";
  change();
  if (PODETAIL.put() != 0) return klv::db::error() + " Saving PODetail";
  return {};
}

// One station's saves of its order `poid` (a Job line `detail` and an Inventory line
// `detail` + 100): each raises the Job line's total by 10.00 and the Inventory line by one
// unit and books the order as the form's OK does, in one transaction. Writes "S" for a
// save and "R <why>" for a refused one.
void SaveAsAStation(klv::rt::Long poid, klv::rt::Long detail, int saves, std::ostream& out) {
  namespace pm = klvap::purchasing;
  pm::CommitmentSnapshot booked = pm::TakeSnapshot(poid);
  for (int i = 0; i < saves; ++i) {
    pm::CommitmentSnapshot now;
    const std::string e = pm::InTransaction(30, [&]() -> std::string {
      if (std::string e = raise_line(detail, [] { POD.TotalAmount.set_units(POD.TotalAmount.units() + 1000); });
          !e.empty())
        return e;
      if (std::string e = raise_line(detail + 100, [] {
            POD.QtyOrdered.set_units(POD.QtyOrdered.units() + 10000);
            POD.INVQuantity.set_units(POD.INVQuantity.units() + 10000);
          });
          !e.empty())
        return e;
      return pm::BookLinesNow(booked, poid, now);
    });
    if (e.empty()) {
      booked = std::move(now);
      out << "S\n";
    } else {
      out << "R " << e << '\n';
    }
  }
}

TEST_F(StationsSavingTest, TwoStationsSavingOrdersOnOneBudgetLineBothBookTheirChanges) {
  constexpr int kStations = 2, kSaves = 40;
  budget("J100", "0100M", "0.00");
  item("BOLT", "EA", "0");
  for (int s = 0; s < kStations; ++s) {
    po(10 + s, ("P-" + std::to_string(10 + s)).c_str());
    add_po();
    job_line(100 + s, 10 + s, 1, "0100M", "1", "0", 100.0, "100.00", "0.00");
    inventory_line(200 + s, 10 + s, 2, "BOLT", "EA", "10", "0", "10");
  }
  // Both orders booked as saved once.
  for (int s = 0; s < kStations; ++s) {
    klvap::purchasing::CommitmentSnapshot now;
    ASSERT_EQ(klvap::purchasing::BookLinesNow({}, 10 + s, now), "");
  }
  ASSERT_EQ(committed("J100", "0100M"), 200.00);
  ASSERT_EQ(read_item("BOLT").QtyOnOrder.to_double(), 20);

  const std::filesystem::path folder = root / "co";
  std::string said;
  for (const std::string& text : klv_test::RunStations(folder, kStations, "TST", [](int s, std::ostream& out) {
         SaveAsAStation(10 + s, 100 + s, kSaves, out);
       }))
    said += text;
  klvdata::open_company(folder);
  USERID = "TST";
  // Every save went through without a word to the clerk.
  std::string refused;
  int saved = 0;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line == "S") ++saved;
    else refused += line + '\n';
  }
  EXPECT_EQ(refused, "");
  EXPECT_EQ(saved, kStations * kSaves);
  // Each line stands at what it began with and its saves' raises; the budget line and the
  // item hold them all.
  EXPECT_EQ(committed("J100", "0100M"), 200.00 + 10.0 * saved);
  EXPECT_EQ(read_item("BOLT").QtyOnOrder.to_double(), 20.0 + saved);
  posting_test::ExpectCommittedIsOpenLines();
}

// Two stations receiving the same item at the same moment, again and again, each a unit of
// its own order's line in a transaction of its own as the packing slip's line form saves it
// (the stock moves, the receipt row, the line): every receipt is saved, none refused as a
// record changed by the other station, and the item's stock holds them all.
TEST_F(StationsSavingTest, TwoStationsReceivingOneItemBothSaveTheirReceipts) {
  constexpr int kStations = 2, kReceipts = 30;
  item("BOLT", "EA", "200");
  for (int s = 0; s < kStations; ++s) {
    po(10 + s, ("P-" + std::to_string(10 + s)).c_str());
    add_po();
    inventory_line(200 + s, 10 + s, 1, "BOLT", "EA", "100", "0", "100");
  }
  const std::filesystem::path folder = root / "co";
  std::string said;
  for (const std::string& text : klv_test::RunStations(folder, kStations, "TST", [](int s, std::ostream& out) {
         for (int i = 0; i < kReceipts; ++i) {
           const std::string e = klvap::purchasing::InTransaction(30, [s]() -> std::string {
             PODETAIL.clear();
             POD.DetailID = 200 + s;
             if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return "line not read";
             POD.QtyThisPackSlip = klv::rt::Dec(POD.QtyThisPackSlip) + klv::rt::Dec(1);
             if (std::string e = klvap::purchasing::receiving::ReceiveLine(POD, klv::rt::Dec(1), false, ""); !e.empty())
               return e;
             return PODETAIL.put() == 0 ? std::string() : klv::db::error() + " Saving PODetail";
           });
           out << (e.empty() ? "S" : "R " + e) << '\n';
         }
       }, true))
    said += text;
  klvdata::open_company(folder);
  USERID = "TST";
  EXPECT_EQ(said.find('R'), std::string::npos) << said;
  const auto bolt = read_item("BOLT");
  EXPECT_EQ(bolt.QtyOnHand.to_double(), kStations * kReceipts);
  EXPECT_EQ(bolt.QtyReceivedToDate.to_double(), kStations * kReceipts);
  EXPECT_EQ(bolt.QtyOnOrder.to_double(), 200 - kStations * kReceipts);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_stations_test
