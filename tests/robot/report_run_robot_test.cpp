// report_run.robot end to end on a company of one vendor: a vendor's note tagged and printed through
// the report frame to a PDF the script names; the test reads the PDF's text.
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
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "support/company_fixture.hpp"
#include "support/environment.hpp"

extern char** environ;

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_report_run_robot_test {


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

TEST(ReportRunRobot, TaggedNotePreviewedAndWrittenToTheChosenPdf) {
  const fs::path root = fs::temp_directory_path() / ("klv_report_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "run");
  klv_test::copy_template_company(root / "demo", {.name = "Robot Builders", .id = "RB2"});
  klvdata::USERFILE.clear();
  klvdata::USR.UserID = "ROB";
  klvdata::USR.MayChangeVendors = 1;
  ASSERT_EQ(klvdata::USERFILE.add(), 0);
  ASSERT_EQ(klvdata::set_password("ROB", "robot-pass", 1000), 0);
  klvdata::APVENDOR.clear();
  klvdata::APV.VendorID = 1;
  klvdata::APV.VendorName = "Robot Supply";
  klvdata::APV.Type = "V";
  ASSERT_EQ(klvdata::APVENDOR.add(), 0);
  klvdata::close_company();

  ::setenv("KLV_REPORT_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {klv_test::required_env("KLV_ROBOT_EXE"), "--company", (root / "demo").string(), "--user", "ROB",
                                   "--password-env", "KLV_REPORT_ROBOT_PASSWORD", "--run", "BrowseAPVendor",
                                   klv_test::required_env("KLV_ROBOT_SCRIPTS") + "/report_run.robot"};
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
  EXPECT_NE(transcript.find("save dialog \"PDF File Name and Location\""), std::string::npos) << transcript;
  // Named without its folder: written in the company's PDF folder.
  const fs::path pdf = root / "demo" / "pdf" / "Robot Notes.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << transcript;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Notes for Robot Supply"), std::string::npos) << text;
  EXPECT_NE(text.find("Robot call"), std::string::npos) << text;
  EXPECT_NE(text.find("Asked for the W-9 by robot"), std::string::npos) << text;
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(root, ec);
}

}  // namespace

}  // namespace robot_report_run_robot_test
