// retention_invoice.robot end to end on a demo company: a retention payment invoice added
// from the batch browse and spread oldest first is saved with its lines, and the posted
// invoices it releases carry the release as pending.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "platform/rt/date.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rows of a query, the columns joined by "|".
std::vector<std::string> rows(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          std::string v = text ? text : "";
          while (!v.empty() && v.back() == ' ') v.pop_back();
          row += (c ? "|" : "") + v;
        }
        out.push_back(row);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

fs::path MakeDemo(const std::string& name) {
  const fs::path root = fs::temp_directory_path() / (name + std::to_string(::getpid()));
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
  return root;
}

TEST(RetentionInvoiceRobot, APaymentSpreadOldestFirstIsSavedAndReleasedOnThePostedInvoices) {
  const fs::path root = MakeDemo("klv_retention_robot_");
  const fs::path db = root / "demo" / "company.db";
  // The subcontract of the script: two posted invoices holding retention.
  ASSERT_EQ(rows(db, "SELECT InvoiceID, RetentionToBePosted, PayStatusFlag FROM APINV WHERE JobID = '260001' AND "
                     "CostCode = '16100S' AND Retention <> RetentionBillingsApplied ORDER BY InvoiceID"),
            (std::vector<std::string>{"2|0|O", "11|0|O"}));

  ::setenv("KLV_RETENTION_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_RETENTION_ROBOT_PASSWORD", "--run", "BrowseAPBatch",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/retention_invoice.robot"};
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
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
