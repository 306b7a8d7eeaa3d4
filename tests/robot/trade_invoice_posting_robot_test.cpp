// trade_invoice_posting.robot end to end on a demo company: the invoice entered through the
// batch browse, the trade invoice form and its line form is posted with its batch; the
// test finds it in the vendor's posted invoices, its lines with the spread tax, and a
// balanced journal.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "platform/rt/date.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

TEST(TradeInvoicePostingRobot, ABatchOfOneTradeInvoiceIsEnteredTaggedAndPostedToABalancedJournal) {
  const fs::path root = fs::temp_directory_path() / ("klv_trade_post_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klvdata::demo::DemoOptions o;
  o.vendors = 10;
  o.invoices = 20;
  o.as_of = klv::rt::today();  // the new invoice is dated today: the demo's open period
  o.admin_password = "robot-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = klvdata::MinPasswordIterations;
  klvdata::demo::create_demo_company(root / "demo", o);
  klvdata::close_company();
  const fs::path db = root / "demo" / "company.db";
  ASSERT_TRUE(rows(db, "SELECT InvoiceID FROM APINV WHERE InvoiceNo = ?1", "RB-3LINE").empty());

  ::setenv("KLV_TRADE_POST_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_TRADE_POST_ROBOT_PASSWORD", "--run", "BrowseAPBatch",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/trade_invoice_posting.robot"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = root / "out.txt", err = root / "err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string transcript = slurp(out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err) << transcript;

  // The posted invoice: vendor 1, 300.00 of lines and 10.00 of tax, with its journal.
  const auto invoice = rows(db,
                            "SELECT InvoiceID, VendorID, ApprovedAmount, Tax, PostedJournalNo FROM APINV "
                            "WHERE InvoiceNo = ?1",
                            "RB-3LINE");
  ASSERT_EQ(invoice.size(), 1u) << transcript;
  const std::string id = invoice[0].substr(0, invoice[0].find('|'));
  std::string rest = invoice[0].substr(id.size() + 1);
  EXPECT_EQ(rest.substr(0, rest.rfind('|')), "1|31000|1000");
  const std::string journal = rest.substr(rest.rfind('|') + 1);
  EXPECT_NE(journal, "0");
  auto lines = rows(db, "SELECT Amount, TaxAmount FROM APDETAIL WHERE InvoiceID = ?1", id);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"10000|333", "10000|333", "10000|334"}));
  // Nothing of it is left unposted.
  EXPECT_TRUE(rows(db, "SELECT InvoiceID FROM APINVB WHERE InvoiceNo = ?1", "RB-3LINE").empty());
  EXPECT_TRUE(rows(db, "SELECT BatchID FROM APBATCH WHERE Description = ?1", "Robot trade batch").empty());

  // The journal: the three lines with their tax debited, the payables account credited.
  const auto entries = rows(db,
                            "SELECT DebitCredit, Amount, AccountNumber FROM GLTRANS "
                            "WHERE JournalCode = 'A/P' AND JournalNo = ?1",
                            journal);
  std::int64_t debit = 0, credit = 0;
  std::vector<std::string> debits;
  for (const std::string& e : entries) {
    const auto a = e.find('|'), b = e.rfind('|');
    const std::int64_t amount = std::stoll(e.substr(a + 1, b - a - 1));
    if (e[0] == 'D') {
      debit += amount;
      debits.push_back(e.substr(a + 1));
    } else {
      credit += amount;
    }
  }
  std::sort(debits.begin(), debits.end());
  EXPECT_EQ(debit, credit) << transcript;
  EXPECT_EQ(credit, 31000);
  EXPECT_EQ(debits, (std::vector<std::string>{"10333|5200", "10333|5200", "10334|5200"}));
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
