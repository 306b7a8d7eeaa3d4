// A write that waits past its busy time-out for another station's transaction is told,
// in words, which user and station hold the company's files.
#include <atomic>
#include <chrono>
#include <thread>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "siblings_fixture.hpp"

namespace siblings_test {
namespace {

using namespace klvdata;
using namespace std::chrono_literals;

class LockNoticeTest : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    USERID = "ADM";
    COMPANYID = "001";
    // The blanks before "smith" are deliberate: the notice must skip them to reach the initial,
    // giving "Robert s." with the letter's case kept.
    for (auto [id, first, last] : {std::tuple{"ADM", "Ada", "Admin"}, std::tuple{"BOB", "Robert", "  smith"}}) {
      USERFILE.clear();
      USR.UserID = id;
      USR.FirstName = first;
      USR.LastName = last;
      ASSERT_EQ(USERFILE.add(), 0) << klv::db::error();
    }
    // BOB is busy in two companies. Only the row for 001, the current COMPANYID, may be reported;
    // ADM's blank activity means idle.
    for (auto [user, company, activity] : {std::tuple{"ADM", "001", ""}, std::tuple{"BOB", "002", "voiding A/P Invoices"},
                                           std::tuple{"BOB", "001", "posting A/P Checks"}}) {
      NETUSER.clear();
      NET.UserID = user;
      NET.CompanyID = company;
      NET.Activity = activity;
      // The test looks at the first character, so an empty activity also gets an empty station.
      NET.Station = *activity ? "ws-02" : "";
      ASSERT_EQ(NETUSER.add(), 0) << klv::db::error();
    }
    klvmisc::InstallLockNotice();
  }
  void TearDown() override {
    // The explainer is taken out before the company is torn down, so that it does not carry over
    // into later tests.
    klv::db::set_lock_explainer({});
    CompanyTest::TearDown();
  }
};

TEST_F(LockNoticeTest, ABlockedWriteNamesTheUserAndStationHoldingTheFiles) {
  // The two threads take turns through stage: 1 means the holder has the lock, 2 tells it to let
  // go.
  std::atomic<int> stage{0};
  std::thread holder([&] {
    // The check run's transaction: the company's write lock while its clerk answers.
    EXPECT_EQ(klv::db::logout(1, APVENDOR), 0);
    APVENDOR.clear();
    APV.VendorID = 900;
    EXPECT_EQ(APVENDOR.add(), 0);
    stage = 1;
    while (stage != 2) std::this_thread::sleep_for(5ms);
    // Rolling back drops vendor 900 along with the lock.
    klv::db::rollback();
    klv::db::release_thread();
  });
  while (stage != 1) std::this_thread::sleep_for(5ms);
  // A wait of 300 ms keeps the test short; the check below asks for 250 ms to leave some slack.
  klv::db::connection().set_busy_timeout(300);

  APVENDOR.clear();
  APV.VendorID = 901;
  APV.VendorName = "Waiting Supply";
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(APVENDOR.add(), klv::db::FileLocked);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 250ms) << "the write waited its busy time-out";
  EXPECT_EQ(klv::db::errorcode(), klv::db::FileLocked);
  EXPECT_EQ(klv::db::error(),
            "The company's files are in use: Robert s. at station ws-02 is posting A/P Checks.|Please try again when "
            "they are finished.");
  // Finding the holder kept the caller's record buffers.
  EXPECT_EQ(APV.VendorID, 901u);
  EXPECT_EQ(APV.VendorName.clipped(), "Waiting Supply");
  EXPECT_EQ(NET.UserID.clipped(), "BOB");  // the last row this thread added

  // Without the explainer the run time's own text stays.
  klv::db::set_lock_explainer({});
  EXPECT_EQ(APVENDOR.add(), klv::db::FileLocked);
  EXPECT_EQ(klv::db::error(), "File Is Locked (32)");

  // This must come before join, since the holder loops until it sees 2.
  stage = 2;
  holder.join();
  klv::db::connection().set_busy_timeout(10000);
  // The buffer still holds vendor 901, so the very write that was refused twice now goes through.
  EXPECT_EQ(APVENDOR.add(), 0) << "written once the holder let go";
}

TEST_F(LockNoticeTest, NobodyBusyGivesNoNotice) {
  NETUSER.clear();
  NET.UserID = "BOB";
  NET.CompanyID = "001";
  // Reading the whole row first means put changes nothing but the activity.
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  NET.Activity = "";
  ASSERT_EQ(NETUSER.put(), 0);
  // BOB is still voiding invoices in 002, so a blank notice shows that the company is compared.
  EXPECT_EQ(klvmisc::LockHolderNotice(), "") << "another company's activity does not count";
}

}  // namespace
}  // namespace siblings_test
