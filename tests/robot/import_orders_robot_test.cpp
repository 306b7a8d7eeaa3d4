// import_orders.robot end to end: the demo's built-in purchase order source previewed and
// imported from the purchase order browse. The error list showed the bad line's number;
// the two good orders of the file are in the company with their lines as the file gives
// them, their totals, and the committed cost of their Job lines on the budget lines; none
// of the orders with a bad line is.
#include <filesystem>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_import_orders_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::first;
using robot_test::Outcome;
using robot_test::rows;

class ImportOrdersRobot : public robot_test::DemoRobotTest {};

constexpr const char* kCommitted = "SELECT CommittedCost FROM JCCOST WHERE JobID = '900001' AND EntryMask = ?1";

TEST_F(ImportOrdersRobot, TheBuiltInSourcesGoodOrdersAreImportedWithTheirCommittedCost) {
  const auto db = root / "demo" / "company.db";
  ASSERT_TRUE(fs::is_regular_file(root / "demo" / "import" / "Purchase Orders.csv"));
  const std::string forms = first(db, kCommitted, "03300M");
  const std::string signage = first(db, kCommitted, "01000L");
  ASSERT_FALSE(forms.empty());
  ASSERT_FALSE(signage.empty());

  const Outcome o = robot({"--run", "BrowsePOMaster", script("import_orders.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  // The error list's selected row: the line number and its text.
  EXPECT_NE(o.out.find("?List list = \"7 | Bad Date (Issue Date): 02/30/2026\""), std::string::npos) << o.out;

  // The orders of the file's good lines, as the file gives them (a job line with the account
  // of its cost code: labor 5000, material 5100; the lines numbered on from
  // one order to the next, as the import numbers them).
  EXPECT_EQ(rows(db, "SELECT PONumber, PreTaxAmount, TaxAmount, POAmount FROM POMASTER WHERE PONumber LIKE 'IMP-%' "
                     "ORDER BY PONumber"),
            (std::vector<std::string>{"IMP-2001|65000|0|65000", "IMP-2002|10000|825|10825"}));
  EXPECT_EQ(rows(db, "SELECT m.PONumber, l.SequenceNo, l.TextFlag, l.Description, l.QtyOrdered, l.TotalAmount, "
                     "l.DetailType, l.Account, l.JobID, l.CostCode FROM PODETAIL l JOIN POMASTER m ON m.POID = l.POID "
                     "WHERE m.PONumber LIKE 'IMP-%' ORDER BY m.PONumber, l.SequenceNo"),
            (std::vector<std::string>{
                "IMP-2001|1|0|Concrete forms, 2x10 x 12 ft|400000|50000|Job|5100|900001|03300M",
                "IMP-2001|2|0|Safety signage|100000|15000|Job|5000|900001|01000L",
                "IMP-2001|3|1||0|0||||",
                "IMP-2002|4|0|Shop rags, 25 lb box|50000|10000|G/L Account|5100||",
            }));
  // The Job lines' committed cost, booked as a saved order's.
  EXPECT_EQ(std::stoll(first(db, kCommitted, "03300M")), std::stoll(forms) + 50000);
  EXPECT_EQ(std::stoll(first(db, kCommitted, "01000L")), std::stoll(signage) + 15000);
}

}  // namespace

}  // namespace robot_import_orders_robot_test
