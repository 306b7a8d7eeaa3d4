// commitment.robot end to end: the robot adds a subcontract commitment on the demo's
// masonry subcontract line from the purchase order browse. Its lines are the contract's
// part and the internal change order that the demo's commitment leaves (the pending and
// rejected change orders give none), and the budget line's committed cost rose by the
// commitment's total.
#include <sqlite3.h>

#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_commitment_robot_test {

namespace {

using robot_test::first;
using robot_test::Outcome;

class CommitmentRobot : public robot_test::DemoRobotTest {};

constexpr const char* kCommitted =
    "SELECT CommittedCost FROM JCCOST WHERE JobID = '900001' AND EntryMask = ?1";

TEST_F(CommitmentRobot, ACommitmentAddedOnASubcontractLineRaisesItsCommittedCostByItsTotal) {
  const auto db = root / "demo" / "company.db";
  const std::string before = first(db, kCommitted, "04200S");
  ASSERT_FALSE(before.empty());

  const Outcome o = robot({"--run", "BrowsePOMaster", script("commitment.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const std::string id = first(db, "SELECT POID FROM POMASTER WHERE PONumber = ?1", "RB-SC1");
  ASSERT_FALSE(id.empty()) << o.out;
  EXPECT_EQ(first(db, "SELECT printf('%d %s %s', SubCommitment, DefaultJob, InvoiceNumber) FROM POMASTER WHERE POID = ?1",
                  id),
            "1 900001 04200S");
  EXPECT_EQ(first(db,
                  "SELECT group_concat(printf('%s %.2f %.2f %.2f', Description, PreTaxAmount / 100.0, "
                  "CommittedPrice / 100.0, TotalAmount / 100.0), '; ') FROM (SELECT * FROM PODETAIL WHERE POID = ?1 "
                  "ORDER BY SequenceNo)",
                  id),
            "Contract 60000.00 45000.00 15000.00; CO-011 - Mortar colour change 1500.00 0.00 1500.00");
  const std::string total = first(db, "SELECT POAmount FROM POMASTER WHERE POID = ?1", id);
  EXPECT_EQ(total, "1650000");
  EXPECT_EQ(std::stoll(first(db, kCommitted, "04200S")) - std::stoll(before), std::stoll(total)) << o.out;
}

}  // namespace

}  // namespace robot_commitment_robot_test
