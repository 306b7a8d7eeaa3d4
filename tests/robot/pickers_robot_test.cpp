// pickers.robot end to end on a demo company: LOOKUPCHANGEORDER picks a line of a demo
// job and the transcript shows its three results, as the file has them.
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

// The first counted change-order line of the job in the picker's order: id, number, code.
std::vector<std::string> first_line(const fs::path& db, const std::string& job) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT d.CODID, h.ChangeOrderNo, d.CostCode FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID"
        " WHERE d.JobID = ? AND h.Status IN ('Approved', 'Internal') ORDER BY d.CostCode, d._pos LIMIT 1";
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, job.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 3; ++c) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

TEST(PickersRobot, ChangeOrderLookupPicksADemoLineAndShowsItsThreeResults) {
  const fs::path root = fs::temp_directory_path() / ("klv_pickers_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klvdata::demo::DemoOptions o;
  o.vendors = 10;
  o.invoices = 20;
  o.as_of = klv::rt::date(6, 15, 2026);  // the first job is 260001
  o.admin_password = "robot-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = klvdata::MinPasswordIterations;
  klvdata::demo::create_demo_company(root / "demo", o);
  klvdata::close_company();
  const std::vector<std::string> want = first_line(root / "demo" / "company.db", "260001");
  ASSERT_EQ(want.size(), 3u);

  ::setenv("KLV_PICKERS_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_PICKERS_ROBOT_PASSWORD", "--run", "LOOKUPCHANGEORDER",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/pickers.robot"};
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
  const std::string returned = "returned \"TEST " + want[0] + ", JOBFIELD " + want[1] + ", REPORTFILTER " + want[2] + "\"";
  EXPECT_NE(transcript.find("open \"Select a Change Order\""), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(returned), std::string::npos) << returned << "\n" << transcript;
  EXPECT_EQ(transcript.find("Pending"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Rejected"), std::string::npos) << transcript;
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
