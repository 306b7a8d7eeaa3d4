// A station's write that waits for a vendor another station is changing (a process with a
// host name of its own, its transaction open over the vendor's row): past 2 seconds the
// window "Waiting for Another Station" says what is waited for, and closes itself when the
// other station lets go or the write's time-out passes, the wait as long as before. On the
// server the window names the vendors' table; a company file's writes wait for the file's
// write lock, whose holder writes somewhere in the file (klvap_vendor_writes runs this on
// the server).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "support/held_station.hpp"

namespace vendors_wait_stations_test {
namespace {

using namespace posting_test;

class VendorWaitStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvvendorwaitXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
  }
  void TearDown() override {
    klvdata_lib::InstallServerSilenceQuestion(false);
    if (!company_is_open()) Reopen();
    ExpectBooksAgree();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Reopen() {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
  }
  static std::string VendorName(klv::rt::ULong id) {
    APVENDOR.clear();
    APV.VendorID = id;
    return APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? APV.VendorName.clipped() : "(not on file)";
  }

  fs::path root;
};

// Station A has changed vendor 100 in its open transaction. This station saves the vendor:
// the window says past 2 seconds what it waits for (on the server a record of the vendors'
// table, on a company file another station's write). Let go while the window shows, the
// save goes through and the window closes first; held on, the window closes at the write's
// time-out (10 seconds) and the save is refused with 32.
TEST_F(VendorWaitStationsTest, AWriteWaitingForAnotherStationsRecordSaysWhatItWaitsFor) {
  const std::string waited_for = klv::db::is_server_path(klv::db::Database::path())
                                     ? "Waiting for a record of APVENDOR that another station is changing."
                                     : "Waiting for another station that is writing to the company's files.";
  const std::string before = VendorName(100);
  close_company();
  for (const bool let_go : {true, false}) {
    SCOPED_TRACE(let_go ? "let go" : "held on");
    klv_test::AnsweringStation a =
        klv_test::StartAnsweringStation("STATION-A", root, [this](const std::function<void()>& hold) {
          Reopen();
          klv::db::Transaction tx;
          if (tx.begin_all(30) != 0) return std::string("no transaction");
          APVENDOR.clear();
          APV.VendorID = 100;
          if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) return std::string("no vendor");
          APV.VendorName = "Changed at A";
          if (APVENDOR.put() != 0) return std::string("not changed");
          hold();
          tx.rollback();
          close_company();
          return std::string("rolled back");
        });
    a.WaitHeld();
    Reopen();
    klvdata_lib::InstallServerSilenceQuestion(true);
    APVENDOR.clear();
    APV.VendorID = 100;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.VendorName = let_go ? "Saved here" : "Saved here later";
    std::string words, goes_on;
    std::chrono::milliseconds shown_after{0};
    const auto started = std::chrono::steady_clock::now();
    klv::ui::ScriptDriver s;
    s.expect_window("Waiting for Another Station").then([&](klv::ui::Window& w) {
      shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      words = w.control("?Waiting").shown();
      goes_on = w.control("?GoesOn").shown();
      if (let_go) a.Go();
    });
    const int rc = APVENDOR.put();
    const auto waited = std::chrono::steady_clock::now() - started;
    s.verify_done();
    klvdata_lib::InstallServerSilenceQuestion(false);
    const std::string seen = s.transcript_text();
    EXPECT_NE(seen.find("close \"Waiting for Another Station\""), std::string::npos) << seen;
    EXPECT_EQ(words, waited_for);
    EXPECT_EQ(goes_on, "This station goes on by itself when that station has finished.");
    EXPECT_GE(shown_after.count(), 1900);
    if (let_go) {
      EXPECT_EQ(rc, 0) << klv::db::error();
      EXPECT_EQ(a.End(), "rolled back");
      EXPECT_EQ(VendorName(100), "Saved here");
    } else {
      EXPECT_EQ(rc, klv::db::FileLocked) << klv::db::error();
      EXPECT_GE(waited, std::chrono::seconds(9));
      EXPECT_LT(waited, std::chrono::seconds(13)) << "the wait is as long as the write's time-out";
      a.Go();
      EXPECT_EQ(a.End(), "rolled back");
      EXPECT_EQ(VendorName(100), "Saved here") << "as the first case saved it";
    }
    close_company();
  }
  Reopen();
  EXPECT_NE(before, "Saved here");
}

}  // namespace
}  // namespace vendors_wait_stations_test
