// payment_limits.robot end to end on a demo company: the company's payment selection
// limits record holds the choices the script made; the payment dialogs run as well.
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

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The "Payment Selection" record's choices: vendors, EFT only, job/non-job, type.
std::vector<std::string> limits(const fs::path& db) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT SelectedVendors, Overpayments, JobNonJob, InvoiceType FROM APLIMITS WHERE Report = ?1",
                           -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, "Payment Selection", -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(std::to_string(sqlite3_column_int(st, 0)) + "|" + std::to_string(sqlite3_column_int(st, 1)) + "|" +
                      trimmed(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) + "|" +
                      trimmed(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

// Runs the robot on the demo company under `root` with a script of this folder; the
// transcript. A run that fails is reported.
std::string run_robot(const fs::path& root, const std::string& procedure, const std::string& script,
                      std::vector<std::string> extra = {}) {
  ::setenv("KLV_PAYLIMITS_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_PAYLIMITS_ROBOT_PASSWORD", "--run", procedure};
  for (auto& e : extra) args.push_back(e);
  args.push_back(std::string(KLV_ROBOT_SCRIPTS) + "/" + script);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = root / "out.txt", err = root / "err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string transcript = slurp(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << procedure << ": " << slurp(err) << transcript;
  return transcript;
}

TEST(PaymentSelectionRobot, LimitsAreSavedAndTheDialogsRun) {
  const fs::path root = fs::temp_directory_path() / ("klv_paylimits_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klvdata::demo::DemoOptions o;
  o.vendors = 5;
  o.invoices = 10;
  o.as_of = klv::rt::date(6, 15, 2026);
  o.admin_password = "robot-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = klvdata::MinPasswordIterations;
  klvdata::demo::create_demo_company(root / "demo", o);
  klvdata::close_company();

  const std::string transcript = run_robot(root, "UpdateAPPaymentLimits", "payment_limits.robot");
  EXPECT_EQ(limits(root / "demo" / "company.db"), std::vector<std::string>{"2|1|B|T"}) << transcript;
  // The dialogs of payment selection run under the robot too.
  run_robot(root, "PlacePaymentHold", "payment_dialogs_hold.robot");
  run_robot(root, "VendorPreNotification", "payment_dialogs_prenote.robot");
  run_robot(root, "GetCoPayee", "payment_dialogs_copayee.robot");
  run_robot(root, "GetHandcheckInfo", "payment_dialogs_hand.robot");
  const std::string legend = run_robot(root, "ViewPaymentIconLegend", "payment_dialogs_legend.robot", {"--arg", "10", "--arg", "20", "--arg", "300"});
  EXPECT_NE(legend.find("Multiple partial payments will be made"), std::string::npos) << legend;
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
