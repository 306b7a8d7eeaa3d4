// The command-line host's backup commands run as a process of their own beside the test,
// which plays the other station: the listing after a posting's backup, the restore of a
// backup kept inside the server's database, and the refusals (not an administrator, an
// unknown name, another station signed in, no one to ask). The same tests run on a
// company file and, as host_tests.server, on the test database server. The demo company's
// users are tried too: only its administrator lists or restores backups.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "support/company_fixture.hpp"
#include "support/demo_fixture.hpp"
#include "support/environment.hpp"
#include "host_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using klv_test::HostRun;
using klv_test::run_host;

constexpr const char* kPasswordVariable = "KLV_HOST_TEST_PASSWORD";
constexpr const char* kPassword = "host-test-pass";

bool on_server() { return !klv_test::test_server().empty(); }

class HostBackupsTest : public klv_test::CompanyTest {
 protected:
  HostBackupsTest() : CompanyTest("klvhostbk") {}

  void SetUp() override {
    CompanyTest::SetUp();
    add_user("ADM", "11111111111111111111");
    add_user("CLK", "11111111110111111111");
    ::setenv(kPasswordVariable, kPassword, 1);
    for (int i = 1; i <= 3; ++i) add_vendor("Vendor " + std::to_string(i));
  }

  static void add_user(const char* id, const char* flags) {
    USERFILE.clear();
    USR.UserID = id;
    USR.FirstName = id;
    USR.LastName = "Tester";
    USR.AccessFlags = flags;
    const PasswordHash h = hash_password(kPassword, MinPasswordIterations);
    USR.PasswordHash = h.hash;
    USR.PasswordSalt = h.salt;
    USR.PasswordIterations = h.iterations;
    ASSERT_EQ(USERFILE.add(), 0) << klv::db::error();
  }

  static void add_vendor(const std::string& name) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(APVENDOR.records() + 1);
    APV.VendorName = name;
    ASSERT_EQ(APVENDOR.add(), 0) << klv::db::error();
  }

  HostRun host(const std::string& user, std::vector<std::string> args) {
    std::vector<std::string> all{"--company", (root / "co").string(), "--user", user, "--password-env",
                                 kPasswordVariable};
    all.insert(all.end(), args.begin(), args.end());
    return run_host(all);
  }

  // The posting's backup, and the name it goes by in the listing.
  std::string posting_backup() {
    EXPECT_EQ(klvmisc::PREPOSTBACKUP(), 0) << klv::db::error();
    if (on_server()) return klv::db::server_backups("company").back();
    return klv::db::backup_generations(root / "co" / "backups", "company").back().filename().string();
  }
};

// A damaged company file is told as the company opens (it opened and browsed without a
// word until a posting refused it), with the newest backup to put in its place.
TEST_F(HostBackupsTest, ADamagedCompanyFileIsToldAsItOpens) {
  if (on_server()) GTEST_SKIP() << "a damaged page is the database file's";
  const HostRun sound = run_host({"--company", (root / "co").string()});
  EXPECT_EQ(sound.output.find("damaged"), std::string::npos) << sound.output;
  const std::string name = posting_backup();
  close_company();
  klv_test::damage_root_page(root / "co" / CompanyDatabaseName, "APVENDOR");
  const HostRun r = run_host({"--company", (root / "co").string()});
  EXPECT_NE(r.output.find("Warning: The company's data is damaged and cannot be written safely. Postings are refused"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("put the newest backup, " + (root / "co" / "backups" / name).string() + ", in place of company.db"),
            std::string::npos)
      << r.output;
}

// After two postings' backups and the batch browse's, the administrator's listing names
// them all, newest first: with the tables each holds on the server, as files on SQLite.
TEST_F(HostBackupsTest, TheListingShowsThePostingsBackupsNewestFirst) {
  const std::string first = posting_backup();
  add_vendor("Later");
  const std::string second = posting_backup();
  ASSERT_NE(first, second);
  ASSERT_EQ(klv::db::backup_files_generation({&klvdata::APVENDOR}, root / "co" / "backups", "APInvBBak", 5), 0);

  const HostRun r = host("ADM", {"--backups"});
  ASSERT_EQ(r.code, 0) << r.output;
  const auto at_first = r.output.find(first), at_second = r.output.find(second);
  ASSERT_NE(at_first, std::string::npos) << r.output;
  ASSERT_NE(at_second, std::string::npos) << r.output;
  EXPECT_LT(at_second, at_first) << r.output;
  EXPECT_LT(r.output.find("APInvBBak-"), at_second) << r.output;  // newest first whatever the names
  // The time it was taken, from the name: company-YYYYMMDD-HHMMSS-mmm.
  const std::string stamp = first.substr(8, 19);
  const std::string when = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                           stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
  EXPECT_NE(r.output.find("taken " + when), std::string::npos) << r.output;
  if (on_server()) {
    EXPECT_NE(r.output.find("1 table: APVENDOR"), std::string::npos) << r.output;
    const std::size_t whole = klv::db::server_backup_tables(first).size();
    EXPECT_GT(whole, 100u);
    EXPECT_NE(r.output.find(std::to_string(whole) + " tables"), std::string::npos) << r.output;
  } else {
    EXPECT_NE(r.output.find(first), std::string::npos);
    EXPECT_NE(r.output.find("bytes"), std::string::npos) << r.output;
  }
}

// A backup kept inside the server brings the rows back; who is signed in is not restored
// (the backup was taken with this station signed in, which has signed out since).
TEST_F(HostBackupsTest, ARestoreBringsTheRowsBackButNotTheSignIns) {
  if (!on_server()) GTEST_SKIP() << "a company file's backups are files, put back by hand";
  ASSERT_TRUE(sign_in("ADM", kPassword).ok);
  const std::string name = posting_backup();
  sign_out();
  ASSERT_EQ(NETUSER.records(), 0);
  add_vendor("Added after the backup");
  APVENDOR.clear();
  APV.VendorID = 1;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.VendorName = "Changed after the backup";
  ASSERT_EQ(APVENDOR.put(), 0);

  const HostRun r = host("ADM", {"--restore-backup", name, "--yes"});
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Restored " + name), std::string::npos) << r.output;
  EXPECT_EQ(APVENDOR.records(), 3);
  APVENDOR.clear();
  APV.VendorID = 1;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(APV.VendorName.clipped(), "Vendor 1");
  EXPECT_EQ(NETUSER.records(), 0);  // neither the row of then nor the restoring station's
}

// Each refusal restores nothing and says why.
TEST_F(HostBackupsTest, ARestoreIsRefusedWithTheReason) {
  const std::string name = posting_backup();
  add_vendor("Added after the backup");
  struct Case {
    const char* what;
    std::string user;
    std::vector<std::string> args;
    bool signed_in_here;
    bool server_only;
    int code;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a user who is not an administrator", "CLK", {"--restore-backup", name, "--yes"}, false, false, 3,
       "Only an administrator"},
      {"a name that is not listed", "ADM", {"--restore-backup", "company-20000101-000000-000", "--yes"}, false, false,
       1, "no backup named \"company-20000101-000000-000\""},
      {"a name of the listing's form but quoted", "ADM", {"--restore-backup", name + "\" CASCADE", "--yes"}, false,
       false, 1, "no backup named"},
      {"another station signed in", "ADM", {"--restore-backup", name, "--yes"}, true, true, 1,
       "other stations are signed in to the company: ADM at station"},
      {"no terminal to ask on and no --yes", "ADM", {"--restore-backup", name}, false, true, 1, "give --yes"},
      {"no administrator signed in", "", {"--restore-backup", name, "--yes"}, false, false, 2,
       "needs an administrator signed in"},
      {"an empty name", "ADM", {"--restore-backup", "", "--yes"}, false, false, 2,
       "--restore-backup needs the name of a backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.server_only && !on_server()) continue;
    if (c.signed_in_here) {
      ASSERT_TRUE(sign_in("ADM", kPassword).ok);
    }
    const HostRun r = c.user.empty() ? run_host({"--company", (root / "co").string(), "--restore-backup", name, "--yes"})
                                     : host(c.user, c.args);
    if (c.signed_in_here) sign_out();
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(APVENDOR.records(), 4) << r.output;
  }
  if (on_server()) {
    // A table whose copy no longer checks against the company's: nothing is put back.
    klv::db::connection().exec("ALTER TABLE \"_klv_backup_" + name + "\".\"APVENDOR\" ADD COLUMN \"extra\" BIGINT");
    const HostRun r = host("ADM", {"--restore-backup", name, "--yes"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("other columns"), std::string::npos) << r.output;
    EXPECT_EQ(APVENDOR.records(), 4);
  } else {
    // A backup file is not put back by the program: where it is is told.
    const HostRun r = host("ADM", {"--restore-backup", name, "--yes"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find((root / "co" / "backups" / name).string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("copy it over"), std::string::npos) << r.output;
    EXPECT_EQ(APVENDOR.records(), 4);
  }
}

// The demo company's users have the rights their names say: only the administrator lists
// or restores backups, may clear another user's activity and posts; the clerk, the project
// manager and the report user are refused each of these.
class DemoUsersTest : public klv_test::CompanyTest {
 protected:
  DemoUsersTest() : CompanyTest("klvhostdemo") {}
};

TEST_F(DemoUsersTest, OnlyTheAdministratorRestoresClearsActivityOrPosts) {
  klvdata::close_company();
  const fs::path demo = root / "demo";
  klv_test::copy_demo_company(demo);
  ::setenv("KLV_DEMO_ADMIN", klv_test::DemoAdminPassword, 1);
  ::setenv("KLV_DEMO_CLERK", klv_test::DemoClerkPassword, 1);
  klvdata::open_company(demo);
  ASSERT_EQ(klvmisc::PREPOSTBACKUP(), 0) << klv::db::error();
  // The demo company is a file, on the test server too.
  const std::vector<fs::path> files = klv::db::backup_generations(demo / "backups", "company");
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files.back().filename().string();
  struct User {
    const char* id;
    const char* password_env;
    bool administrator;
  };
  for (const User& u : {User{"ADM", "KLV_DEMO_ADMIN", true}, User{"CLK", "KLV_DEMO_CLERK", false},
                        User{"PMG", "KLV_DEMO_CLERK", false}, User{"RPT", "KLV_DEMO_CLERK", false}}) {
    SCOPED_TRACE(u.id);
    const std::vector<std::string> as{"--company", demo.string(), "--user", u.id, "--password-env", u.password_env};
    auto with = [&](std::vector<std::string> more) {
      std::vector<std::string> all = as;
      all.insert(all.end(), more.begin(), more.end());
      return all;
    };
    const HostRun listed = run_host(with({"--backups"}));
    EXPECT_EQ(listed.code, u.administrator ? 0 : 3) << listed.output;
    if (!u.administrator) {
      const HostRun restored = run_host(with({"--restore-backup", name, "--yes"}));
      EXPECT_EQ(restored.code, 3) << restored.output;
      EXPECT_NE(restored.output.find("Only an administrator"), std::string::npos) << restored.output;
    }

    ASSERT_TRUE(sign_in(u.id, u.administrator ? klv_test::DemoAdminPassword : klv_test::DemoClerkPassword).ok);
    // "&Clear Activity" is offered to administrators only.
    EXPECT_EQ(is_administrator(signed_in_user()), u.administrator);
    if (!u.administrator) {
      // A posting asked for by this user is refused before anything is read or written.
      klv::ui::ScriptDriver refused;
      refused.answer("OK", "This user is not allowed to post Accounts Payable invoices.");
      POSTTYPE = 9;
      klvmisc::PostUnasked();
      refused.verify_done();
      EXPECT_EQ(POSTTYPE, 0);
    } else {
      EXPECT_NE(signed_in_user().MayPostAP, 0);
    }
    sign_out();
  }
  // The administrator is told where the backup file is and how to put it back by hand.
  const HostRun r = run_host({"--company", demo.string(), "--user", "ADM", "--password-env", "KLV_DEMO_ADMIN",
                              "--restore-backup", name, "--yes"});
  EXPECT_NE(r.output.find("copy it over"), std::string::npos) << r.output;
  klvdata::close_company();
}

}  // namespace
