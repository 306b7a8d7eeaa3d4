// A station's write that waits for a vendor another station is changing (a process with a
// host name of its own, its transaction open over the vendor's row): past 2 seconds the
// window "Waiting for Another Station" says what is waited for, and closes itself when the
// other station lets go or the write's time-out passes, the wait as long as before. On the
// server the window names the vendors' table; a company file's writes wait for the file's
// write lock, whose holder writes somewhere in the file (klvap_vendor_writes runs this on
// the server). The vendor form's save waits for another station as long as its window says,
// and past the company's wait asks the clerk whether to keep waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "support/held_station.hpp"
#include "support/own_connection.hpp"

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

  // Vendor 100's fax as a connection of the test's own reads it: what every station sees.
  static std::string RawFax() {
    const std::unique_ptr<klv::db::Connection> c = klv_test::OwnConnection();
    if (!c) return "(no connection)";
    klv::db::Statement& st = c->prepare("SELECT \"Fax\" FROM \"APVENDOR\" WHERE \"VendorID\" = ?");
    st.bind_int(1, 100);
    std::string fax = st.step() ? klv::rt::clip(std::string(st.column_text(0))) : "(not on file)";
    st.reset();
    return fax;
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
                                     ? "Waiting for one of the vendors, which another station is changing."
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

// The office's case: vendor 100's fax changed on its form, F10, while another station (a
// process with a host name of its own) holds its write on the vendor for 6, 9 or 12 seconds.
// The form's save waits as long as the window says: it goes on by itself once that station
// has finished, within the company's wait of 10 seconds. Past it the window says so and the
// clerk keeps waiting (the save then goes on when the other station finishes) or stops (the
// form stays open with the fax as typed, nothing written). Checked against the vendor's row
// as another station reads it. (Before, the save's own wait was 5 seconds: "Company Files in
// Use ... The changes were not saved.", or on the server the record's update refused.)
TEST_F(VendorWaitStationsTest, AVendorsChangeSavedWhileAnotherStationWritesWaitsAsItsWindowSays) {
  using Clock = std::chrono::steady_clock;
  const std::string waited_for = klv::db::is_server_path(klv::db::Database::path())
                                     ? "Waiting for one of the vendors, which another station is changing."
                                     : "Waiting for another station that is writing to the company's files.";
  struct Case {
    int hold_ms;
    const char* answer;  // past the wait: the clerk's answer ("" when the wait ends first)
    std::string typed;   // a fax of its own: the same fax again would be no change to save
  };
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayChangeVendors = 1;
  ASSERT_EQ(USERFILE.put(), 0);
  for (const Case& c : {Case{6000, "", "5550106"}, Case{9000, "", "5550109"}, Case{12000, "&Keep Waiting", "5550112"},
                        Case{12000, "&Stop Waiting", "5550113"}}) {
    SCOPED_TRACE(std::to_string(c.hold_ms) + " ms " + c.answer);
    const std::string before = RawFax();
    const std::string& typed = c.typed;
    close_company();
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      klv::db::Transaction tx;
      if (tx.begin_all(30) != 0) return 2;
      APVENDOR.clear();
      APV.VendorID = 100;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) return 3;
      APV.Phone = "(303) 555-0000";
      if (APVENDOR.put() != 0) return 4;
      p.Say('w');  // its write held
      p.WaitGo();
      tx.rollback();
      close_company();
      return 0;
    });
    Reopen();
    ASSERT_EQ(b.Next(), 'r');
    klvdata_lib::InstallServerSilenceQuestion(true);
    klv_test::LaterGo go;
    Clock::time_point pressed{};
    std::vector<int> windows_at;  // ms after F10 at which "Waiting for Another Station" showed
    std::string words, goes_on, fax_kept;
    bool b_held_on = false;
    const auto look = [&](klv::ui::Window& w) {
      windows_at.push_back(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count()));
      words = w.control("?Waiting").shown();
      goes_on = w.control("?GoesOn").shown();
    };
    klv::ui::ScriptDriver s;
    s.type("?APV:Fax", typed)
        .then([&](klv::ui::Window&) {
          b.Go();
          ASSERT_EQ(b.Next(), 'w');
          go.After(b, c.hold_ms);
          pressed = Clock::now();
        })
        .key(klv::ui::Key::F10)
        .expect_window("Waiting for Another Station")
        .then(look);
    if (*c.answer != 0) {
      s.answer(c.answer, "has waited 10 seconds");
      if (std::string(c.answer) == "&Keep Waiting") {
        s.expect_window("Waiting for Another Station").then(look);
      } else {
        s.then([&](klv::ui::Window& w) {
           fax_kept = w.control("?APV:Fax").shown();
           b_held_on = RawFax() == before;
         })
            .press("?Cancel");
      }
    }
    GLOBALREQUEST = ChangeRecord;
    APVENDOR.clear();
    APV.VendorID = 100;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    klvap::UpdateAPVendor();
    const int ended_ms =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count());
    go.Join();
    klvdata_lib::InstallServerSilenceQuestion(false);
    s.verify_done();
    EXPECT_EQ(b.End(), 0);
    const std::string seen = s.transcript_text();
    EXPECT_EQ(seen.find("Company Files in Use"), std::string::npos) << seen;
    ASSERT_FALSE(windows_at.empty()) << seen;
    EXPECT_GE(windows_at.front(), 1900) << seen;
    EXPECT_EQ(words, waited_for);
    EXPECT_EQ(goes_on, "This station goes on by itself when that station has finished.");
    if (*c.answer == 0) {
      EXPECT_EQ(windows_at.size(), 1u) << seen;
      EXPECT_GE(ended_ms, c.hold_ms - 100) << "saved once the other station had finished";
      EXPECT_LT(ended_ms, c.hold_ms + 3000);
      EXPECT_EQ(RawFax(), "555-" + typed.substr(3));
    } else {
      const klv::ui::MessageBox* past = nullptr;
      for (const klv::ui::MessageBox& m : s.messages())
        if (m.title == "Waiting for Another Station") past = &m;
      ASSERT_NE(past, nullptr) << seen;
      EXPECT_EQ(past->text,
                "Another station is still writing to the company's files: this station has waited 10 seconds for it "
                "to finish.|Keep waiting until it has finished, or stop waiting? Stopping saves nothing of this record "
                "and leaves what you typed on the form.");
      EXPECT_EQ(past->buttons, (std::vector<std::string>{"&Keep Waiting", "&Stop Waiting"}));
      if (std::string(c.answer) == "&Keep Waiting") {
        ASSERT_EQ(windows_at.size(), 2u) << seen;
        EXPECT_GE(windows_at.back(), 9500) << "asked once the company's wait of 10 seconds had passed";
        EXPECT_LT(windows_at.back(), c.hold_ms - 500) << "told again at once, while the other station still wrote";
        EXPECT_GE(ended_ms, c.hold_ms - 100);
        EXPECT_EQ(RawFax(), "555-0112");
      } else {
        EXPECT_EQ(fax_kept, "555-0113") << "the form keeps what was typed";
        EXPECT_TRUE(b_held_on) << "nothing written while the form stayed open";
        EXPECT_EQ(RawFax(), before);
      }
    }
    close_company();
    Reopen();
  }
}

}  // namespace
}  // namespace vendors_wait_stations_test
