// proof.robot end to end on a demo company: the first batch tagged in the batch browse, a
// proof format added from "Proof List Tagged Batches" with both duplicate checks, and the
// batch printed with it to a PDF the script names; the test reads the PDF's text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

std::string pdf_text(const fs::path& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

TEST(ProofRobot, TaggedBatchProofListedToAPdf) {
  const fs::path root = fs::temp_directory_path() / ("klv_proof_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "run");
  klvdata::demo::DemoOptions o;
  o.vendors = 10;
  o.invoices = 20;
  o.as_of = klv::rt::date(6, 15, 2026);
  o.admin_password = "robot-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = klvdata::MinPasswordIterations;
  klvdata::demo::create_demo_company(root / "demo", o);
  klvdata::close_company();

  ::setenv("KLV_PROOF_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {KLV_ROBOT_EXE, "--company", (root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_PROOF_ROBOT_PASSWORD", "--run", "BrowseAPBatch",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/proof.robot"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = root / "out.txt", err = root / "err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, (root / "run").c_str());
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string transcript = slurp(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err) << transcript;
  const fs::path pdf = root / "run" / "Robot Proof.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << transcript;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Payables Pre-Post Proof Report"), std::string::npos) << text;
  EXPECT_NE(text.find("Total Amount of this Invoice:"), std::string::npos) << text;
  EXPECT_NE(text.find("Hash Totals"), std::string::npos) << text;
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(root, ec);
}

}  // namespace
