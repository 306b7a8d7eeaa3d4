// The guard around a posting: the claim, the alert, the backup, the hand-off and the
// release, whatever the posting controller answers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "klvap/posting/PostingGuard.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/reservation.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "support/company_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

class PostingGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvguardXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
    USERID = "ADM";
    for (const char* id : {"ADM", "BOB"}) {
      NETUSER.clear();
      NET.UserID = id;
      NET.CompanyID = COMPANYID;
      ASSERT_EQ(NETUSER.add(), 0);
    }
    USERFILE.clear();
    USR.UserID = "BOB";
    USR.FirstName = "Robert";
    USR.LastName = "Smith";
    ASSERT_EQ(USERFILE.add(), 0);
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static NETUSER_Record row(const char* user) {
    NETUSER.clear();
    NET.UserID = user;
    NET.CompanyID = COMPANYID;
    EXPECT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
    return NET;
  }
  std::string alert() const {
    return klv::rt::getini(COMPANYID.clipped(), "Posting Alert", "none", (root / "co" / "NetNotify.ini").string());
  }
  fs::path root;
};

TEST_F(PostingGuardTest, HandsOffAndReleasesWhateverTheAnswer) {
  for (const int answer : {99, 0}) {
    klv::ui::ScriptDriver s;
    int calls = 0, completions = 0;
    klv::rt::putini(COMPANYID.clipped(), "Posting Alert", "1", (root / "co" / "NetNotify.ini").string());
    const bool posted = klvap::PostingGuard(
        "posting A/P Invoices", 9, false,
        [&] {
          ++calls;
          EXPECT_EQ(POSTTYPE, 9);
          EXPECT_EQ(row("ADM").Activity.clipped(), "posting A/P Invoices");
          EXPECT_EQ(alert(), "0");
          POSTTYPE = answer;
        },
        [&] { ++completions; });
    s.verify_done();
    EXPECT_EQ(posted, answer == 99);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completions, answer == 99 ? 1 : 0);
    EXPECT_EQ(POSTTYPE, answer == 99 ? 0 : answer);
    const NETUSER_Record mine = row("ADM");
    EXPECT_EQ(mine.Activity.clipped(), "");
    EXPECT_EQ(mine.PostingState, 0);
    EXPECT_EQ(mine.ProcessID, ::getpid());  // the row stays this process's
  }
}

// A posting asked for while the opening's check of the company file still runs (a large
// company's first seconds): it waits with a word past 2 seconds, without the office's
// posting claim, and posts when the check has found the file sound.
TEST_F(PostingGuardTest, APostingDuringTheOpeningsCheckWaitsUnclaimedAndSaysSo) {
  struct ResumeChecks {
    ~ResumeChecks() { klv::db::pause_damage_checks(false); }
  } resume;
  close_company();
  klv::db::pause_damage_checks(true);
  open_company(root / "co");
  USERID = "ADM";
  klv::ui::ScriptDriver s;
  s.expect_window("Checking the Company").then([&](klv::ui::Window& w) {
    EXPECT_EQ(w.control("?Checking").text, "The company's file is being checked before the posting.");
    EXPECT_EQ(row("ADM").Activity.clipped(), "");
    EXPECT_FALSE(klv::db::Database::damage_finding(false).finished);
    klv::db::pause_damage_checks(false);
  });
  bool claimed = false;
  const bool posted = klvap::PostingGuard("posting A/P Invoices", 9, false, [&] {
    claimed = row("ADM").Activity.clipped() == "posting A/P Invoices";
    POSTTYPE = 99;
  });
  s.verify_done();
  EXPECT_TRUE(posted);
  EXPECT_TRUE(claimed);
  EXPECT_EQ(klv::db::Database::damage_finding(false).code, 0);
}

// The same without a window driver (a program's own posting): nobody to tell, and the
// posting waits for the check's finding as it is.
TEST_F(PostingGuardTest, WithoutAWindowDriverThePostingWaitsForTheCheckSilently) {
  struct ResumeChecks {
    ~ResumeChecks() { klv::db::pause_damage_checks(false); }
  } resume;
  close_company();
  klv::db::pause_damage_checks(true);
  open_company(root / "co");
  USERID = "ADM";
  ASSERT_EQ(klv::ui::installed_driver(), nullptr);
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    klv::db::pause_damage_checks(false);
  });
  const bool posted = klvap::PostingGuard("posting A/P Invoices", 9, false, [] { POSTTYPE = 99; });
  later.join();
  EXPECT_TRUE(posted);
  EXPECT_EQ(klv::db::Database::damage_finding(false).code, 0);
}

TEST_F(PostingGuardTest, ABusyUserStopsItBeforeAnythingIsWritten) {
  row("BOB");
  NET.Activity = "voiding A/P Invoices";
  // BOB's program, running (here: this test's process).
  NET.Station = klv::db::station_name();
  NET.ProcessID = static_cast<klv::rt::Long>(::getpid());
  NET.ProcessStart = klvdata::process_start(::getpid());
  ASSERT_EQ(NETUSER.put(), 0);
  klv::ui::ScriptDriver s;
  s.answer("&OK", "Right now Robert S. is voiding A/P Invoices.|You may post when they are finished.");
  bool called = false;
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, true, [&] { called = true; }));
  s.verify_done();
  EXPECT_FALSE(called);
  EXPECT_EQ(alert(), "none");
  EXPECT_FALSE(fs::exists(root / "co" / "backups"));
  EXPECT_EQ(row("ADM").Activity.clipped(), "");
}

TEST_F(PostingGuardTest, AWantedBackupIsTakenAndItsFailureStopsThePosting) {
  int calls = 0;
  auto control = [&] {
    ++calls;
    POSTTYPE = 99;
  };
  EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, true, control));
  if (klv::db::is_server_path(klv::db::Database::path())) {
    // On the server the backup is kept inside the company database, and no folder is made.
    EXPECT_EQ(klv::db::server_backups("company").size(), 1u);
    EXPECT_FALSE(fs::exists(root / "co" / "backups"));
    return;
  }
  EXPECT_EQ(klv::db::backup_generations(root / "co" / "backups", "company").size(), 1u);
  fs::remove_all(root / "co" / "backups");
  std::ofstream(root / "co" / "backups") << "in the way";
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The data files could not be backed up.");
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, true, control));
  s.verify_done();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(row("ADM").Activity.clipped(), "");
}

// A damaged page anywhere in the company file: the backup before the posting finds it,
// the posting does not run (it committed beside the damage), no damaged copy takes a
// generation's place, and the message names the damage and the backup to put back.
TEST_F(PostingGuardTest, ADamagedCompanyIsNotPostedAndTheBackupToRestoreIsNamed) {
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a damaged page is the database file's";
  int calls = 0;
  auto control = [&] {
    ++calls;
    POSTTYPE = 99;
  };
  ASSERT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, true, control));
  const auto kept = klv::db::backup_generations(root / "co" / "backups", "company");
  ASSERT_EQ(kept.size(), 1u);
  close_company();
  klv_test::damage_root_page(root / "co" / CompanyDatabaseName, "LBFMT");
  open_company(root / "co");
  USERID = "ADM";
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, true, control));
  s.verify_done();
  ASSERT_EQ(s.messages().size(), 1u);
  // The data layer's sentence, not the engine's finding, and the backup named once.
  const std::string text = s.messages()[0].text;
  const std::string put_back = "|Close the program on every station, keep a copy of the company folder, and put the newest backup, " +
                               kept.front().string() + ", in place of " + CompanyDatabaseName + ". ";
  EXPECT_EQ(text.substr(0, text.find(put_back) + put_back.size()),
            "The company's data is damaged and cannot be written safely. Nothing was posted." + put_back);
  EXPECT_EQ(text.find("malformed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Close the program", text.find(put_back) + put_back.size()), std::string::npos) << text;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(klv::db::backup_generations(root / "co" / "backups", "company"), kept);
  EXPECT_EQ(row("ADM").Activity.clipped(), "");
}

// Without the backup the company is checked all the same: a damaged company is not posted
// into, and the message names the backup to put back; a sound one posts.
TEST_F(PostingGuardTest, ADamagedCompanyIsNotPostedWhenNoBackupIsWantedEither) {
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a damaged page is the database file's";
  int calls = 0;
  auto control = [&] {
    ++calls;
    POSTTYPE = 99;
  };
  ASSERT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, true, control));
  ASSERT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, false, control));
  const auto kept = klv::db::backup_generations(root / "co" / "backups", "company");
  ASSERT_EQ(kept.size(), 1u);
  USERFILE.clear();
  USR.UserID = "ADM";
  USR.MayPostAP = 1;  // the direct posting below is refused for the damage, not for the right
  ASSERT_EQ(USERFILE.add(), 0);
  close_company();
  klv_test::damage_root_page(root / "co" / CompanyDatabaseName, "LBFMT");
  open_company(root / "co");
  USERID = "ADM";
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  EXPECT_FALSE(klvap::PostingGuard("voiding A/P Invoices", 14, false, control));
  s.verify_done();
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_NE(s.messages()[0].text.find(kept.front().string()), std::string::npos) << s.messages()[0].text;
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(row("ADM").Activity.clipped(), "");

  // The posting controller called directly (as the robot calls it) refuses it as well,
  // before it asks anything.
  TAGQUE.free();
  ToggleTag(TAGQUE, klv::rt::Long(1));
  POSTTYPE = 14;
  klv::ui::ScriptDriver direct;
  direct.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  klvmisc::POSTINGCONTROL();
  direct.verify_done();
  EXPECT_EQ(POSTTYPE, 0);
  EXPECT_NE(direct.messages().at(0).text.find("Nothing was posted."), std::string::npos);
}

}  // namespace
