// retention_invoice.robot end to end on a demo company: a retention payment invoice added
// from the batch browse and spread oldest first is saved with its lines, and the posted
// invoices it releases carry the release as pending.
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_retention_invoice_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::rows;

// On the demo of 20 invoices, whose subcontract 260001 / 16100S holds retention on two.
class RetentionInvoiceRobot : public robot_test::Demo20RobotTest {};

TEST_F(RetentionInvoiceRobot, APaymentSpreadOldestFirstIsSavedAndReleasedOnThePostedInvoices) {
  const fs::path db = root / "demo" / "company.db";
  // The subcontract of the script: two posted invoices holding retention.
  ASSERT_EQ(rows(db, "SELECT InvoiceID, RetentionToBePosted, PayStatusFlag FROM APINV WHERE JobID = '260001' AND "
                     "CostCode = '16100S' AND Retention <> RetentionBillingsApplied ORDER BY InvoiceID"),
            (std::vector<std::string>{"2|0|O", "11|0|O"}));

  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("retention_invoice.robot")});
  const std::string& transcript = o.out;
  EXPECT_EQ(o.status, 0) << o.err << transcript;

  // The invoice as saved (amounts in cents), its lines, and the release on the posted
  // invoices, unchanged by the Cancel of the reopened form.
  EXPECT_EQ(rows(db, "SELECT Type, JobID, CostCode, VendorID, ApprovedAmount, PayStatusFlag FROM APINVB WHERE "
                     "InvoiceNo = 'RET-ROBOT'"),
            (std::vector<std::string>{"R|260001|16100S|1|200000|O"}))
      << transcript;
  EXPECT_EQ(rows(db, "SELECT d.RecInvID, d.AmtRec FROM APDETB d JOIN APINVB i ON i.InvoiceID = d.InvoiceID WHERE "
                     "i.InvoiceNo = 'RET-ROBOT' ORDER BY d.RecInvID"),
            (std::vector<std::string>{"2|28150", "11|171850"}));
  EXPECT_EQ(rows(db, "SELECT InvoiceID, RetentionToBePosted, PayStatusFlag FROM APINV WHERE JobID = '260001' AND "
                     "CostCode = '16100S' AND Retention <> RetentionBillingsApplied ORDER BY InvoiceID"),
            (std::vector<std::string>{"2|28150|U", "11|171850|U"}));
}

}  // namespace

}  // namespace robot_retention_invoice_robot_test
