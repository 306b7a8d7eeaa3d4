// commitment_invoice.robot end to end on a demo company: a subcontract invoice billing a
// commitment, entered through the batch browse with one of the commitment's lines left out,
// is on file with one distribution line and one link row per billed line, adding up to the
// invoice, and the robot reopens it in the commitment form.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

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

std::string trimmed(const unsigned char* text) {
  std::string s = text ? reinterpret_cast<const char*>(text) : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows of a query, their columns joined by "|".
std::vector<std::string> rows(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string r;
        for (int c = 0; c < sqlite3_column_count(st); ++c) r += (c ? "|" : "") + trimmed(sqlite3_column_text(st, c));
        out.push_back(r);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

TEST(CommitmentInvoiceRobot, AnInvoiceBillingACommitmentIsStoredWithItsLinesAndLinks) {
  const fs::path root = fs::temp_directory_path() / ("klv_commit_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klvdata::demo::DemoOptions o;
  o.vendors = 10;
  o.invoices = 20;
  o.as_of = klv::rt::date(6, 15, 2026);
  o.admin_password = "robot-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = klvdata::MinPasswordIterations;
  klvdata::demo::create_demo_company(root / "demo", o);
  klvdata::close_company();
  const fs::path db = root / "demo" / "company.db";

  ::setenv("KLV_COMMIT_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_COMMIT_ROBOT_PASSWORD", "--run", "BrowseAPBatch",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/commitment_invoice.robot"};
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err) << transcript;

  const auto saved = rows(db,
                          "SELECT Type, JobID, CostCode, PurchaseOrderID, ApprovedAmount, InvoiceID, POID "
                          "FROM APINVB WHERE InvoiceNo = 'ROBOT-C1'");
  ASSERT_EQ(saved.size(), 1u) << transcript;
  EXPECT_EQ(saved[0].substr(0, saved[0].find("|1450000|") + 8), "S|900001|03300S|SC-CASE-01|1450000") << transcript;
  const std::string tail = saved[0].substr(saved[0].find("|1450000|") + 9);
  const std::string id = tail.substr(0, tail.find('|')), poid = tail.substr(tail.find('|') + 1);
  EXPECT_EQ(rows(db, ("SELECT PONumber FROM POMASTER WHERE POID = " + poid).c_str()),
            std::vector<std::string>{"SC-CASE-01"});
  // One distribution line and one link row per billed line, the same amounts.
  EXPECT_EQ(rows(db, ("SELECT DetailType, JobID, CostCode, Amount FROM APDETB WHERE InvoiceID = " + id +
                      " ORDER BY Amount").c_str()),
            (std::vector<std::string>{"Job|900001|03300S|550000", "Job|900001|03300S|900000"}));
  EXPECT_EQ(rows(db, ("SELECT LinkType, TotalThisInvoice FROM POREC WHERE InvoiceID = " + id +
                      " ORDER BY TotalThisInvoice").c_str()),
            (std::vector<std::string>{"I|550000", "I|900000"}));
  if (!std::getenv("KLV_COMMIT_ROBOT_KEEP")) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
}

}  // namespace
