// invoice_misc.robot end to end on a demo company: the first invoice of the first batch
// moves to the second batch, whose invoice dates then move on by a month.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Invoice {
  std::string batch;
  long date = 0;
};

// The unposted invoices by id: batch and invoice date.
std::map<long, Invoice> invoices(const fs::path& db) {
  sqlite3* h = nullptr;
  std::map<long, Invoice> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT InvoiceID, BatchNo, InvoiceDate FROM APINVB", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string b = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        while (!b.empty() && b.back() == ' ') b.pop_back();
        out[sqlite3_column_int(st, 0)] = {b, sqlite3_column_int(st, 2)};
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

// The batch ids in their manual order.
std::vector<std::string> batch_order(const fs::path& db) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT BatchID FROM APBATCH ORDER BY SortID", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out.push_back(std::to_string(sqlite3_column_int(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

TEST(InvoiceMiscRobot, AnInvoiceMovesToTheSecondBatchWhoseDatesMoveOnByAMonth) {
  const fs::path root = fs::temp_directory_path() / ("klv_invmisc_robot_" + std::to_string(::getpid()));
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
  const auto order = batch_order(db);
  ASSERT_GE(order.size(), 2u);
  const auto before = invoices(db);
  long moved = -1;
  for (const auto& [id, inv] : before)
    if (inv.batch == order[0]) {
      moved = id;
      break;
    }
  ASSERT_NE(moved, -1);

  ::setenv("KLV_INVMISC_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_INVMISC_ROBOT_PASSWORD", "--run", "BrowseAPBatch",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/invoice_misc.robot"};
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

  const auto after = invoices(db);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.at(moved).batch, order[1]) << transcript;
  for (const auto& [id, inv] : after) {
    const auto& was = before.at(id);
    const bool shifted = inv.batch == order[1] && was.date > 0;
    const long expect = shifted ? klv::rt::date(klv::rt::month(was.date) + 1, klv::rt::day(was.date),
                                                klv::rt::year(was.date))
                                : was.date;
    EXPECT_EQ(inv.date, expect) << "invoice " << id << " of batch " << inv.batch;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
