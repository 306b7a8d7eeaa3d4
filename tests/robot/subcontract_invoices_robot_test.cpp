// subcontract_invoices.robot end to end on a demo company: a subcontract invoice entered
// through the batch browse (job by name, cost code shorthand, subcontractor from the cost
// line, billed to date, retention, backcharge) is on file as the form writes it, and the
// robot reopens it and finds the same figures.
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_subcontract_invoices_robot_test {

namespace {

using namespace robot_test;

class SubcontractInvoicesRobot : public Demo20RobotTest {};

TEST_F(SubcontractInvoicesRobot, AnInvoiceEnteredThroughTheBatchBrowseIsStoredAsTheFormWritesIt) {
  const Outcome run = robot({"--run", "BrowseAPBatch", script("subcontract_invoices.robot")});
  const std::string& transcript = run.out;
  EXPECT_EQ(run.status, 0) << run.err << transcript;

  const fs::path db = root / "demo" / "company.db";
  const auto saved = rows(db,
                          "SELECT Type, JobID, CostCode, VendorID, ApprovedAmount, Retention, BackCharged, "
                          "BackChargeAccountType, PayStatusFlag, InvoiceID FROM APINVB WHERE InvoiceNo = 'ROBOT-S1'");
  ASSERT_EQ(saved.size(), 1u) << transcript;
  EXPECT_EQ(saved[0].substr(0, saved[0].rfind('|')), "S|250002|04200S|6|975000|100000|25000|Job|O") << transcript;
  const std::string id = saved[0].substr(saved[0].rfind('|') + 1);
  EXPECT_TRUE(rows(db, "SELECT DetailID FROM APDETB WHERE InvoiceID = ?1", id).empty());
  EXPECT_TRUE(rows(db, "SELECT RecordID FROM APINVPMB WHERE InvoiceID = ?1", id).empty());
}

}  // namespace

}  // namespace robot_subcontract_invoices_robot_test
