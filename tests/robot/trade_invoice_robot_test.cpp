// trade_invoice.robot end to end: the robot opens the trade invoice form on a new company.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "support/company_fixture.hpp"
#include "support/environment.hpp"

extern char** environ;

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_trade_invoice_robot_test {


namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TradeInvoiceRobot, OpensTheFormAndLeavesTheNewInvoiceUnsaved) {
  const fs::path root = fs::temp_directory_path() / ("klv_invoice_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klv_test::copy_template_company(root / "company", {.name = "Robot Builders", .id = "RB2"});
  klvdata::USERFILE.clear();
  klvdata::USR.UserID = "ROB";
  ASSERT_EQ(klvdata::USERFILE.add(), 0);
  ASSERT_EQ(klvdata::set_password("ROB", "robot-pass", 1000), 0);
  klvdata::close_company();
  ::setenv("KLV_ROBOT_INVOICE_PASSWORD", "robot-pass", 1);

  std::vector<std::string> args = {klv_test::required_env("KLV_ROBOT_EXE"), "--company", (root / "company").string(), "--user", "rob",
                                   "--password-env", "KLV_ROBOT_INVOICE_PASSWORD", "--run", "UpdateAPInv",
                                   klv_test::required_env("KLV_ROBOT_SCRIPTS") + "/trade_invoice.robot"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = root / "out.txt", err = root / "err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string o = slurp(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err) << o;
  for (const char* line : {"open \"Adding a Trade Invoice in Batch (0)", "open \"Accounts Payable Vendors\"",
                           "close \"Adding a Trade Invoice in Batch (0)"})
    EXPECT_NE(o.find(line), std::string::npos) << line << "\n" << o;
  fs::remove_all(root);
}

}  // namespace

}  // namespace robot_trade_invoice_robot_test
