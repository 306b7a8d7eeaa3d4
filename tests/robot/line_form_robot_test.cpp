// The distribution line form through klvap-robot on a small demo company: a line added
// to the first unposted invoice (line_form.robot) is on file with its distribution text.
#include <gtest/gtest.h>
#include <stdlib.h>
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
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome robot(const fs::path& root, std::vector<std::string> args) {
  const fs::path out = root / "out.txt", err = root / "err.txt";
  args.insert(args.begin(), KLV_ROBOT_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Outcome o;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return o;
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

TEST(LineFormRobot, ALineAddedToADemoInvoiceIsOnFile) {
  const fs::path root = fs::temp_directory_path() / ("klv_line_form_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klvdata::demo::DemoOptions options;
  options.vendors = 5;
  options.invoices = 10;
  options.admin_password = "robot-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = 1000;
  klvdata::demo::create_demo_company(root / "demo", options);
  klvdata::APINVB.clear();
  ASSERT_EQ(klvdata::APINVB.set(klvdata::APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(klvdata::APINVB.next(), 0);
  const std::string invoice = std::to_string(klvdata::APIB.InvoiceID);
  klvdata::close_company();
  ::setenv("KLV_ROBOT_TEST_PASSWORD", "robot-pass", 1);
  const Outcome add = robot(root, {"--company", (root / "demo").string(), "--user", "ADM", "--password-env",
                                   "KLV_ROBOT_TEST_PASSWORD", "--run", "UpdateAPDetail", "--arg", invoice,
                                   std::string(KLV_ROBOT_SCRIPTS) + "/line_form.robot"});
  EXPECT_EQ(add.status, 0) << add.err << add.out;
  const auto at = add.out.find("returned \"1 line ");
  ASSERT_NE(at, std::string::npos) << add.out;
  EXPECT_NE(add.out.find("total 125.50\""), std::string::npos) << add.out;
  const unsigned long line = std::stoul(add.out.substr(at + 16));

  klvdata::open_company(root / "demo");
  klvdata::APDETB.clear();
  klvdata::APDB.DetailID = static_cast<klv::rt::ULong>(line);
  ASSERT_EQ(klvdata::APDETB.get(klvdata::APDETB.KeyDetailID), 0);
  EXPECT_EQ(std::to_string(klvdata::APDB.InvoiceID), invoice);
  EXPECT_EQ(klvdata::APDB.AccountDisplay, "Account   6200   Utilities");
  EXPECT_EQ(klvdata::APDB.Amount, "125.50");
  klvdata::close_company();
  fs::remove_all(root);
}

}  // namespace
