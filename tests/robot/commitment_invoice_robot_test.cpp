// commitment_invoice.robot end to end on a demo company: a subcontract invoice billing a
// commitment, entered through the batch browse with one of the commitment's lines left out,
// is on file with one distribution line and one link row per billed line, adding up to the
// invoice, and the robot reopens it in the commitment form.
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_commitment_invoice_robot_test {

namespace {

using namespace robot_test;

class CommitmentInvoiceRobot : public Demo20RobotTest {};

TEST_F(CommitmentInvoiceRobot, AnInvoiceBillingACommitmentIsStoredWithItsLinesAndLinks) {
  const Outcome run = robot({"--run", "BrowseAPBatch", script("commitment_invoice.robot")});
  const std::string& transcript = run.out;
  EXPECT_EQ(run.status, 0) << run.err << transcript;

  const fs::path db = root / "demo" / "company.db";
  const auto saved = rows(db,
                          "SELECT Type, JobID, CostCode, PurchaseOrderID, ApprovedAmount, InvoiceID, POID "
                          "FROM APINVB WHERE InvoiceNo = 'ROBOT-C1'");
  ASSERT_EQ(saved.size(), 1u) << transcript;
  EXPECT_EQ(saved[0].substr(0, saved[0].find("|1450000|") + 8), "S|900001|03300S|SC-CASE-01|1450000") << transcript;
  const std::string tail = saved[0].substr(saved[0].find("|1450000|") + 9);
  const std::string id = tail.substr(0, tail.find('|')), poid = tail.substr(tail.find('|') + 1);
  EXPECT_EQ(rows(db, "SELECT PONumber FROM POMASTER WHERE POID = ?1", poid),
            std::vector<std::string>{"SC-CASE-01"});
  // One distribution line and one link row per billed line, the same amounts.
  EXPECT_EQ(rows(db, "SELECT DetailType, JobID, CostCode, Amount FROM APDETB WHERE InvoiceID = ?1 ORDER BY Amount", id),
            (std::vector<std::string>{"Job|900001|03300S|550000", "Job|900001|03300S|900000"}));
  EXPECT_EQ(rows(db, "SELECT LinkType, TotalThisInvoice FROM POREC WHERE InvoiceID = ?1 ORDER BY TotalThisInvoice", id),
            (std::vector<std::string>{"I|550000", "I|900000"}));
}

}  // namespace

}  // namespace robot_commitment_invoice_robot_test
