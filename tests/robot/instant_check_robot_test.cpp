// instant_check.robot end to end on a demo company: a hand-check trade invoice entered
// through the batch browse has its check printed from the invoice form onto a file printer;
// the invoice is saved counting one print with its payment, the audit line names the
// check, and the checking account remembers the next check number.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "robot_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Rows of a read-only query with one bound text, each row's columns joined by "|".
std::vector<std::string> rows(const fs::path& db, const char* sql, const std::string& arg) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string r;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          if (i) r += "|";
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          std::string v = t ? t : "";
          while (!v.empty() && v.back() == ' ') v.pop_back();
          r += v;
        }
        out.push_back(r);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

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
