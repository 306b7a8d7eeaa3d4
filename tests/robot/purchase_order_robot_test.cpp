// purchase_order.robot end to end: the robot adds a purchase order for a demo job from
// the purchase order browse (a Job line and a text line), saves it, reopens it and raises
// the Job line. The order and its lines are then on file, the budget line's committed cost
// moved by the line's final amount, and the recalculation from the menu leaves it there.
#include <sqlite3.h>

#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_purchase_order_robot_test {

namespace {

using robot_test::first;
using robot_test::Outcome;

class PurchaseOrderRobot : public robot_test::DemoRobotTest {};

constexpr const char* kCommitted =
    "SELECT CommittedCost FROM JCCOST WHERE JobID = '260001' AND CostCode = '01000' AND CostType = ?1";

TEST_F(PurchaseOrderRobot, AnOrderAddedAndRaisedMovesItsBudgetLineAndTheRecalculationKeepsIt) {
  const auto db = root / "demo" / "company.db";
  const std::string before = first(db, kCommitted, "M");
  ASSERT_FALSE(before.empty());
  const std::string other_before = first(db, kCommitted, "L");

  const Outcome o = robot({"--run", "BrowsePOMaster", script("purchase_order.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const std::string order = first(db, "SELECT POID FROM POMASTER WHERE PONumber = ?1", "RB-PO1");
  ASSERT_FALSE(order.empty()) << o.out;
  EXPECT_EQ(first(db, "SELECT count(*) FROM PODETAIL WHERE POID = ?1", order), "2");
  EXPECT_EQ(first(db, "SELECT Text FROM PODETAIL WHERE POID = ?1 AND TextFlag = 1", order),
            "Deliver to the north gate");
  EXPECT_EQ(first(db,
                  "SELECT printf('%d %.2f', QtyOrdered / 10000, TotalAmount / 100.0) FROM PODETAIL "
                  "WHERE POID = ?1 AND TextFlag = 0",
                  order),
            "2 160.00");
  // The budget line moved by the line as it was saved last, the labour line beside it not.
  const std::string after = first(db, kCommitted, "M");
  EXPECT_EQ(std::stoll(after) - std::stoll(before), 16000) << o.out;
  EXPECT_EQ(first(db, kCommitted, "L"), other_before);

  const Outcome r = robot({"--run", "RecalcCommitted", script("recalc_committed.robot")});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(first(db, kCommitted, "M"), after);
}

// po_print_repeat.robot: printing an order from its form saves it once and leaves the form
// on it; the one F10 after the preview ends that order, and the blank order the repeated
// insert opens next is not saved (the script fails if it is asked about saving it).
TEST_F(PurchaseOrderRobot, PrintingFromTheFormThenOneF10SavesOneOrder) {
  const auto db = root / "demo" / "company.db";
  const std::string orders_before = first(db, "SELECT COUNT(*) FROM POMASTER WHERE VendorID = ?1", "7");
  const char* empty = "SELECT COUNT(*) FROM POMASTER WHERE VendorID = ?1 AND POAmount = 0";
  const std::string empty_before = first(db, empty, "7");
  const Outcome o = robot({"--run", "BrowsePOMaster", "--print-to", (root / "printed").string(),
                           script("po_print_repeat.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_EQ(std::stoi(first(db, "SELECT COUNT(*) FROM POMASTER WHERE VendorID = ?1", "7")),
            std::stoi(orders_before) + 1);
  // The one order saved is the one printed: its job, its line and its amount.
  EXPECT_EQ(robot_test::rows(db,
                             "SELECT m.DefaultJob, m.POAmount, COUNT(d.DetailID) FROM POMASTER m "
                             "JOIN PODETAIL d ON d.POID = m.POID WHERE m.VendorID = ?1 AND m.POAmount = 10725 "
                             "GROUP BY m.POID",
                             std::string("7")),
            (std::vector<std::string>{"250005|10725|1"}));
  EXPECT_EQ(first(db, empty, "7"), empty_before);
}

}  // namespace

}  // namespace robot_purchase_order_robot_test
