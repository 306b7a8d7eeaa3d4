// The klvap-robot command end to end: a temporary company made through the company API,
// a user with a password in the environment, and a script from this folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "robot_fixture.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_klvap_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::Outcome;

class KlvapRobot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("klvap_robot_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    klv_test::copy_template_company(root_ / "company", {.name = "Robot Builders", .id = "RB1"});
    klvdata::USERFILE.clear();
    klvdata::USR.UserID = "ROB";
    ASSERT_EQ(klvdata::USERFILE.add(), 0);
    ASSERT_EQ(klvdata::set_password("ROB", "robot-pass", 1000), 0);
    klvdata::close_company();
    ::setenv("KLV_ROBOT_TEST_PASSWORD", "robot-pass", 1);
    ::setenv("KLV_ROBOT_TEST_WRONG", "not-the-pass", 1);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs klvap-robot with the arguments in the suite's folder.
  static Outcome robot(std::vector<std::string> args) { return robot_test::run_robot(root_, std::move(args)); }

  static std::vector<std::string> warning_run(std::string script, std::string password_env = "KLV_ROBOT_TEST_PASSWORD") {
    return {"--company", (root_ / "company").string(), "--user", "rob", "--password-env", password_env,
            "--run", "ShowStandardWarning", "--arg", "6", "--arg", "BrowseAPVendor", std::move(script)};
  }

  static fs::path write_script(const std::string& name, const std::string& text) {
    const fs::path p = root_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  static inline fs::path root_;
};

TEST_F(KlvapRobot, RunsAProcedureFromAScriptAndPrintsTheTranscript) {
  const Outcome o = robot(warning_run(robot_test::robot_scripts() + "/standard_warning.robot"));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "set REPORTFILTER \"ROBOT\"\n"
            "message \"Procedure not defined\" [exclamation] \"The Procedure BrowseAPVendor has not been defined.\" "
            "buttons \"&OK\" -> 1 \"&OK\"\n"
            "returned \"1\"\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(KlvapRobot, ScriptsArgumentsAndOutputAreUtf8) {
  // "Café" in the script and as an argument reaches the program as one Windows-1252
  // character and comes back out as UTF-8.
  const fs::path script =
      write_script("cafe.robot", "set REPORTFILTER \"Caf\xC3\xA9\"\nanswer \"&OK\" \"Procedure Caf\xC3\xA9 has\"\n");
  std::vector<std::string> args = warning_run(script.string());
  args[args.size() - 2] = "Caf\xC3\xA9";  // the procedure's name
  const Outcome o = robot(args);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "set REPORTFILTER \"Caf\xC3\xA9\"\n"
            "message \"Procedure not defined\" [exclamation] \"The Procedure Caf\xC3\xA9 has not been defined.\" "
            "buttons \"&OK\" -> 1 \"&OK\"\n"
            "returned \"1\"\n");
}

TEST_F(KlvapRobot, ExitsNonZeroWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string good = robot_test::robot_scripts() + "/standard_warning.robot";
  const fs::path unanswered = write_script("unanswered.robot", "# no answer\n");
  const fs::path bad = write_script("bad.robot", "answer \"&OK\"\npress OK\n");
  const fs::path no_global = write_script("no_global.robot", "set NOSUCH 1\nanswer \"&OK\"\n");
  std::vector<std::string> unknown = warning_run(good);
  unknown[7] = "NoSuchProcedure";
  std::vector<std::string> too_many = warning_run(good);
  too_many.insert(too_many.end() - 1, {"--arg", "a", "--arg", "b"});
  // Warning 1 ends the application once it is answered.
  const fs::path ok = write_script("ok.robot", "answer \"&OK\"\n");
  std::vector<std::string> halting = warning_run(ok.string());
  halting[9] = "1";
  std::vector<std::string> no_company = warning_run(good);
  no_company[1] = (root_ / "missing").string();
  const Case cases[] = {
      {warning_run(unanswered.string()), 1,
       "klvap-robot: unexpected message box \"Procedure not defined\": \"The Procedure BrowseAPVendor has not been "
       "defined.\": the script has no answer for it\n"},
      {warning_run(bad.string()), 2, "klvap-robot: " + bad.string() + " line 2: press needs a control (?name)\n"},
      {warning_run(no_global.string()), 2, "klvap-robot: " + no_global.string() + " line 1: there is no global NOSUCH\n"},
      {warning_run(good, "KLV_ROBOT_TEST_WRONG"), 3, "klvap-robot: The user name or password is not correct.\n"},
      {warning_run(good, "KLV_ROBOT_TEST_UNSET"), 2,
       "klvap-robot: the environment variable KLV_ROBOT_TEST_UNSET is not set\n"},
      {halting, 1, "klvap-robot: the procedure failed: the application was ended: Invalid File!\n"},
      {unknown, 2, "klvap-robot: there is no procedure NoSuchProcedure\n"},
      {too_many, 2, "klvap-robot: ShowStandardWarning: usage: ShowStandardWarning number [Text1 [Text2]]\n"},
      {warning_run((root_ / "nothing.robot").string()), 2,
       "klvap-robot: cannot read the script " + (root_ / "nothing.robot").string() + "\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = robot(c.args);
    EXPECT_EQ(o.status, c.status) << c.err << o.err;
    // The first line says why; a script driver error adds the transcript so far.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.err);
  }
  const Outcome o = robot(no_company);
  EXPECT_EQ(o.status, 3);
  EXPECT_NE(o.err.find((root_ / "missing").string()), std::string::npos) << o.err;
}

// The vendor browse and form end to end on a small demo company: a vendor is added, its
// terms changed, found again through the search, and deleted.
class KlvapRobotDemo : public robot_test::DemoRobotTest {};

TEST_F(KlvapRobotDemo, AddsChangesFindsAndDeletesAVendor) {
  // The script's counts are the demo's vendors as SQL counts them; the new vendor takes the
  // id after the highest.
  const fs::path db = root / "demo" / "company.db";
  const std::string vendors = robot_test::first(db, "SELECT count(*) FROM APVENDOR", "");
  const std::string next = robot_test::first(db, "SELECT max(VendorID) + 1 FROM APVENDOR", "");
  ASSERT_FALSE(vendors.empty());
  std::ifstream in(script("vendor_lifecycle.robot"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto fill = [&text](const std::string& name, const std::string& value) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  };
  fill("@VENDORS_AFTER@", std::to_string(std::stoll(vendors) + 1));
  fill("@VENDORS@", vendors);
  const fs::path filled = root / "vendor_lifecycle.robot";
  std::ofstream(filled) << text;
  const Outcome o = robot({"--run", "BrowseAPVendor", filled.string()});
  EXPECT_EQ(o.status, 0) << o.err << o.out;
  const std::string changing = "open \"Changing a Vendor  (" + next + "  Robot Test Supply)\"";
  for (const std::string& line : {std::string("open \"Adding a Vendor  (New)\""), changing,
                                  std::string("open \"Search the Vendor File\""), std::string("-> 1 \"&Yes\""),
                                  std::string("close \"Accounts Payable Vendors\"")})
    EXPECT_NE(o.out.find(line), std::string::npos) << line << "\n" << o.out;
}

}  // namespace

}  // namespace robot_klvap_robot_test
