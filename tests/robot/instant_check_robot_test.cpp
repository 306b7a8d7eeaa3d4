// instant_check.robot end to end on a demo company: a hand-check trade invoice entered
// through the batch browse has its check printed from the invoice form onto a file printer;
// the invoice is saved counting one print with its payment, the audit line names the
// check, and the checking account remembers the next check number.
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_instant_check_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::rows;

class InstantCheckRobot : public robot_test::DemoRobotTest {};

TEST_F(InstantCheckRobot, AHandCheckInvoicePrintsItsCheckFromTheInvoiceForm) {
  const fs::path db = root / "demo" / "company.db";
  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", "--print-to", (root / "printed").string(),
                                       script("instant_check.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_TRUE(fs::exists(root / "printed" / "job-1.pdf")) << "the check went to the file printer\n" << o.out;

  const auto invoice = rows(db, "SELECT InvoiceID, ChecksPrinted, Prepaid, CheckNo FROM APINVB WHERE InvoiceNo = ?1",
                            "RB-IC1");
  ASSERT_EQ(invoice.size(), 1u) << o.out;
  const std::string id = invoice[0].substr(0, invoice[0].find('|'));
  EXPECT_EQ(invoice[0].substr(id.size() + 1), "1|1|88001");
  EXPECT_EQ(rows(db, "SELECT AmountPaid FROM APINVPMB WHERE InvoiceID = ?1", id),
            (std::vector<std::string>{"25000"}));
  const auto audit = rows(db, "SELECT Text FROM POSTLOG WHERE Kind = ?1", "C");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_NE(audit[0].find("InstantCheck(AP)  Amt: $250.00  Payee: (1)"), std::string::npos) << audit[0];
  EXPECT_NE(audit[0].find("Check#: 88001"), std::string::npos) << audit[0];
  EXPECT_NE(audit[0].find("Inv #: RB-IC1"), std::string::npos) << audit[0];
  const std::string account = audit[0].substr(audit[0].find("Account: ") + 9, audit[0].find("  Inv #") -
                                                                                  audit[0].find("Account: ") - 9);
  EXPECT_EQ(rows(db, "SELECT NextCheckNo FROM GLMASTER WHERE trim(Account) = ?1", account),
            (std::vector<std::string>{"88002"}));
}

}  // namespace

}  // namespace robot_instant_check_robot_test
