// po_receiving.robot end to end: the robot receives part of the demo stock order's lumber
// line into an area where the item had no stock, from the receiving browse. The order is
// then partly received by packing slip (3), the line holds the 2 dozen on earlier slips,
// and the item's stock, its new location-and-bin row and the line's receipt row moved by 24.
#include <cstdio>
#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_po_receiving_robot_test {

namespace {

using robot_test::first;
using robot_test::Outcome;

class ReceivingRobot : public robot_test::DemoRobotTest {};

constexpr const char* kItem = "SELECT printf('%d %d %d', QtyOnHand / 10000, QtyOnOrder / 10000, QtyReceivedToDate / 10000) "
                              "FROM INMASTER WHERE ItemID = ?1";

TEST_F(ReceivingRobot, PartOfAnInventoryLineIntoANewBinMovesTheStockAndSetsStatusThree) {
  const auto db = root / "demo" / "company.db";
  const std::string order = first(db, "SELECT POID FROM POMASTER WHERE PONumber = ?1", "24010");
  ASSERT_FALSE(order.empty());
  const std::string line =
      first(db, "SELECT DetailID FROM PODETAIL WHERE POID = ?1 AND ItemID = 'LUMBER-2X4-8'", order);
  ASSERT_FALSE(line.empty());
  const std::string before = first(db, kItem, "LUMBER-2X4-8");
  EXPECT_EQ(first(db, "SELECT count(*) FROM INITEM WHERE ItemID = 'LUMBER-2X4-8' AND BinID = 'A-01'", ""), "0");

  const Outcome o = robot({"--run", "BrowsePOReconcile", script("po_receiving.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_EQ(first(db, "SELECT Reconciled FROM POMASTER WHERE POID = ?1", order), "3");
  EXPECT_EQ(first(db,
                  "SELECT printf('%d %d %s %s', QtyRcvdNotInvoiced / 10000, QtyThisPackSlip / 10000, LocationID, BinID) "
                  "FROM PODETAIL WHERE DetailID = ?1",
                  line),
            "2 0 MAIN A-01");
  int onHand = 0, onOrder = 0, toDate = 0;
  ASSERT_EQ(std::sscanf(before.c_str(), "%d %d %d", &onHand, &onOrder, &toDate), 3);
  EXPECT_EQ(first(db, kItem, "LUMBER-2X4-8"),
            std::to_string(onHand + 24) + " " + std::to_string(onOrder - 24) + " " + std::to_string(toDate + 24));
  EXPECT_EQ(first(db,
                  "SELECT printf('%d %d', QtyOnHand / 10000, QtyAvailable / 10000) FROM INITEM "
                  "WHERE ItemID = 'LUMBER-2X4-8' AND LocationID = 'MAIN' AND BinID = 'A-01'",
                  ""),
            "24 24");
  EXPECT_EQ(first(db, "SELECT printf('%d', Quantity / 10000) FROM INPURCH WHERE PODetailID = ?1", line), "24");
}

}  // namespace

}  // namespace robot_po_receiving_robot_test
