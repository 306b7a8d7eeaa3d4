// The vendor catalogue through klvap-robot on a small demo company: UPDATEINVENDOR adds a
// row (pickers_catalogue.robot), BROWSEINVENDOR finds it in its vendor's catalogue
// (pickers_catalogue_find.robot).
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

TEST(PickersCatalogueRobot, ARowAddedIsFoundInItsVendorsCatalogue) {
  const fs::path root = fs::temp_directory_path() / ("klv_pickers_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  klvdata::demo::DemoOptions options;
  options.vendors = 10;
  options.invoices = 30;
  options.admin_password = "robot-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = 1000;
  klvdata::demo::create_demo_company(root / "demo", options);
  klvdata::close_company();
  ::setenv("KLV_ROBOT_TEST_PASSWORD", "robot-pass", 1);
  const std::vector<std::string> signIn = {"--company", (root / "demo").string(), "--user", "ADM", "--password-env",
                                           "KLV_ROBOT_TEST_PASSWORD"};

  auto run = [&](std::vector<std::string> args) {
    std::vector<std::string> all = signIn;
    all.insert(all.end(), args.begin(), args.end());
    return robot(root, all);
  };
  const Outcome add = run({"--run", "UPDATEINVENDOR", "--arg", "PVC-4-SCH40", std::string(KLV_ROBOT_SCRIPTS) + "/pickers_catalogue.robot"});
  EXPECT_EQ(add.status, 0) << add.err << add.out;
  EXPECT_NE(add.out.find("returned \"1\""), std::string::npos) << add.out;

  const Outcome find = run({"--run", "BROWSEINVENDOR", std::string(KLV_ROBOT_SCRIPTS) + "/pickers_catalogue_find.robot"});
  EXPECT_EQ(find.status, 0) << find.err << find.out;
  EXPECT_NE(find.out.find("returned \"PVC-4-SCH40 / 3 / ROBOT-PVC4\""), std::string::npos) << find.out;
  fs::remove_all(root);
}

}  // namespace
