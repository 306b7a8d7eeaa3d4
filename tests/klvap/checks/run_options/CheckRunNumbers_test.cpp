// The check and voucher numbers of check runs: runs in a row give new numbers, a number the
// account has used is refused before anything prints, and what a run could not open or
// reserve is named with its reason. Every run leaves no work row and no reserved number.
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "demo/demo_history.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvdata/company_move.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "platform/db/database.hpp"
#include "platform/db/server_admin.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {
namespace {

// The numbers of the checking account's cash rows, in order.
std::vector<std::string> CheckNumbersPosted() {
  std::vector<std::string> out;
  GLTRANS.clear();
  if (GLTRANS.set() == 0)
    while (GLTRANS.next() == 0)
      if (GLT.AccountNumber == "1000" && !GLT.CheckNo.clipped().empty()) out.push_back(GLT.CheckNo.clipped());
  std::sort(out.begin(), out.end());
  return out;
}

long long NextCheckNumber() {
  GLMASTER.clear();
  GLM.Account = "1000";
  EXPECT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  return klv::rt::Dec(GLM.NextCheckNo).to_int64();
}

// A new posted invoice of `vendor` with a pending payment of all of it.
void AnotherPayment(klv::rt::Long batch, klv::rt::ULong invoice, klv::rt::ULong vendor, Cents amount) {
  AddBatch(batch);
  AddInvoice(batch, {.id = invoice, .vendor = vendor, .lines = {{.amount = amount}}});
  ASSERT_EQ(Post({batch}), 99);
  PendingPayment(static_cast<klv::rt::Long>(invoice), amount);
}

// The second run of the day starts where the first one's checks ended: the posting moved
// the account's next check number past them.
TEST_F(RunOptionsTest, TwoRunsInARowGiveDistinctNumbers) {
  {
    ScriptDriver s;
    PrintAndConfirm(s);
    klvap::CheckOptions();
    s.verify_done();
  }
  EXPECT_EQ(NextCheckNumber(), 1004);
  ExpectNoPrintRunLeft();
  AnotherPayment(2, 4, 100, 15000);
  AnotherPayment(3, 5, 200, 8000);
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1004"); });
  PrintAndConfirm(s);
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(CheckNumbersPosted(), (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005"}));
  EXPECT_EQ(NextCheckNumber(), 1006);
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

// A vendor still waiting for its pre-notification is paid by a check of the run: the check
// takes its number like the others, the posting names it and moves the account's next
// number past it, and the next run starts after it instead of being refused.
TEST_F(RunOptionsTest, APreNoteVendorsCheckTakesItsNumberAndTheNextRunGoesOn) {
  APINVPMT.clear();
  APINVPMT.set();
  klv::rt::Long prenote = 0;
  while (APINVPMT.next() == 0)
    if (APIP.InvoiceID == 3) {  // vendor 300, the last by name: the run's highest number
      APIP.CheckNo = "PreNote";
      ASSERT_EQ(APINVPMT.put(), 0);
      prenote = APIP.RecordID;
      break;
    }
  ASSERT_NE(prenote, 0);
  {
    ScriptDriver s;
    PrintAndConfirm(s, "Posted 3 checks (1001 to 1003) from account 1000");
    klvap::CheckOptions();
    s.verify_done();
  }
  APINVPMT.clear();
  APIP.RecordID = prenote;
  ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
  EXPECT_EQ(APIP.HandCheck, 4);
  EXPECT_EQ(APIP.CheckNo.clipped(), "1003");
  EXPECT_EQ(APIP.Posted, 1);
  EXPECT_EQ(NextCheckNumber(), 1004);
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
  AnotherPayment(2, 4, 100, 15000);
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1004"); });
  PrintAndConfirm(s, "Posted 1 check (1004) from account 1000");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(CheckNumbersPosted(), (std::vector<std::string>{"1001", "1002", "1003", "1004"}));
  EXPECT_EQ(NextCheckNumber(), 1005);
  EXPECT_EQ(States(), (PaymentStates{.posted = 4}));
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

// A first check number the account has used (the window warns; the clerk keeps it) is
// refused when the run starts: nothing prints, nothing is written.
TEST_F(RunOptionsTest, ACheckNumberUsedOnTheAccountRefusesTheRun) {
  {
    ScriptDriver s;
    PrintAndConfirm(s);
    klvap::CheckOptions();
    s.verify_done();
  }
  AnotherPayment(2, 4, 100, 15000);
  const long jobs = PrintedJobs();
  const std::string before = Snapshot();
  ScriptDriver s;
  s.type("?FirstCheck", "1003")
      .answer("&Yes",
              "Check Number 1003 for account 1000 has already been posted.  Are you sure you want to use this check "
              "number?")
      .press("?PrintChecks")
      .answer("&OK",
              "Check number 1003 has already been used on account 1000, so this check run would print it a second "
              "time.|Enter the next unused number as the Number of First Check and print the checks again.")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Check Printing") << "the window stays open";
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?FirstCheck");
        EXPECT_FALSE(klv::db::in_transaction());
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(s.messages().back().title, "Check Number Already Used");
  EXPECT_EQ(PrintedJobs(), jobs);
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before));
  EXPECT_EQ(States(), (PaymentStates{.pending = 1, .posted = 3}));
  ExpectNoPrintRunLeft();
}

// Two checks (1001, 1002) and vendor 300's EFT voucher, which on check stock takes 1003,
// the number of a hand check saved with an invoice not posted yet: the run is refused
// before anything prints (before: the voucher printed as EFT1003 beside hand check 1003 of
// the same account).
TEST_F(RunOptionsTest, AVoucherNumberAHandCheckOfTheAccountCarriesRefusesTheRun) {
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.InvoiceID == 3) {
      APIP.HandCheck = 3;
      ASSERT_EQ(APINVPMT.put(), 0);
      break;
    }
  APINVPMB.clear();
  APIPB.InvoiceID = 90;
  APIPB.CheckNo = "1003";
  APIPB.CheckingAccount = "1000";
  ASSERT_EQ(APINVPMB.add(), 0);
  const long jobs = PrintedJobs();
  ScriptDriver s;
  s.press("?PrintChecks")
      .answer("&OK", "Check number 1003 has already been used on account 1000, so this check run would print it a "
                     "second time.")
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(PrintedJobs(), jobs);
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  ExpectNoPrintRunLeft();
}

// A file the run cannot open is named, with the reason, in the clerk's words.
TEST_F(RunOptionsTest, AFileTheRunCannotOpenIsNamedWithItsReason) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the file's table is dropped on the embedded database";
  ScriptDriver s;
  s.then([&](Window&) {
     sqlite3* h = nullptr;
     ASSERT_EQ(sqlite3_open(company_database_path(root / "co").c_str(), &h), SQLITE_OK);
     ASSERT_EQ(sqlite3_exec(h, "DROP TABLE \"PLDDEP\"", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
     sqlite3_close(h);
   })
      .press("?PrintChecks")
      .answer("&OK")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_FALSE(klv::db::in_transaction());
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  ASSERT_FALSE(s.messages().empty());
  const auto& m = s.messages().back();
  EXPECT_EQ(m.title, "Check Run Not Started");
  EXPECT_EQ(m.text.rfind("The check run could not open the file PLDDep: ", 0), 0u) << m.text;
  EXPECT_NE(m.text.find("(2)|Nothing was printed or posted."), std::string::npos) << m.text;
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
}

// The run looks at the company before it prints, as every posting does: a backup the user
// wants that fails, or a damaged company when no backup is wanted, ends the run with nothing
// printed or posted and the window still open.
TEST_F(RunOptionsTest, AFailedBackupOrADamagedCompanyEndsTheRunBeforeItPrints) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the backup folder and a damaged page are the file's";
  struct Case {
    const char* what;
    bool backup_wanted;
    const char* told;
  };
  for (const Case& c : {Case{"the wanted backup fails", true, "The data files could not be backed up."},
                        Case{"no backup, a damaged company", false, "The company's data is damaged"}}) {
    SCOPED_TRACE(c.what);
    if (!c.backup_wanted) {
      fs::remove(root / "co" / "backups");
      close_company();
      klv_test::damage_root_page(root / "co" / CompanyDatabaseName, "INSERIAL");
      open_company(root / "co");
      USERID = "ADM";
    } else {
      std::ofstream(root / "co" / "backups") << "in the way";
    }
    UpdateUser([&] { USR.BackupBeforePosting = c.backup_wanted ? 1 : 0; });
    const long jobs = PrintedJobs();
    ScriptDriver s;
    s.press("?PrintChecks")
        .answer("&OK", c.told)
        .then([](Window& w) {
          EXPECT_EQ(w.title, "Check Printing") << "the window stays open";
          EXPECT_FALSE(klv::db::in_transaction());
        })
        .press("?Cancel");
    klvap::CheckOptions();
    s.verify_done();
    EXPECT_EQ(s.messages().size(), 1u) << s.transcript_text();
    EXPECT_EQ(PrintedJobs(), jobs) << "nothing printed";
    EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
    ExpectNoPrintRunLeft();
  }
}

// A printing that cannot reserve its print run (another station holds the company's write
// lock past the wait) says why and prints nothing; the alignment check and its work row
// go as any printing's.
TEST_F(RunOptionsTest, APrintingWithoutAPrintRunSaysWhy) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the write lock is the embedded database's";
  {
    ScriptDriver s;
    s.press("?Alignment")
        .expect_window("Switch to Check Stock!")
        .press("?Continue")
        .expect_window("Switch to Plain Paper?")
        .press("?Continue")
        .answer("&No", "Do you wish to increase the Next Available Check Number by 1?")
        .then([&](Window&) { ExpectNoPrintRunLeft(); })
        .press("?Cancel");
    klvap::CheckOptions();
    s.verify_done();
  }
  const long jobs = PrintedJobs();
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(klv::db::Database::path().c_str(), &h), SQLITE_OK);
  ScriptDriver s;
  s.then([&](Window&) {
     klv::db::connection().set_busy_timeout(200);
     ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);  // another station writing
   })
      .press("?Alignment")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .answer("&OK")
      .then([&](Window&) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        klv::db::connection().set_busy_timeout(10000);
      })
      .expect_window("Switch to Plain Paper?")
      .press("?Continue")
      .answer("&No", "Do you wish to increase the Next Available Check Number by 1?")
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  sqlite3_close(h);
  bool told = false;
  for (const auto& m : s.messages()) {
    if (m.title != "Checks Not Printed") continue;
    told = true;
    const std::string head =
        "The checks could not be prepared for printing: no print run could be reserved in the check print file "
        "(APCPrint).|";
    EXPECT_EQ(m.text.rfind(head, 0), 0u) << m.text;
    EXPECT_GT(m.text.size(), head.size()) << "the reason is given";
  }
  EXPECT_TRUE(told);
  EXPECT_EQ(PrintedJobs(), jobs) << "nothing printed";
  ExpectNoPrintRunLeft();
}

}  // namespace
}  // namespace run_options_test

namespace run_options_test {
namespace {

// The demo company (with its history) on its file, or on the test server when there is one.
class DemoCheckRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = klv_test::make_temp_folder("klvckdemo");
    klv::ui::ScriptDriver quiet;
    klvdata::demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 200;
    o.seed = 1;
    o.as_of = klv::rt::date(6, 25, 2026);
    o.admin_password = "demo-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = 1000;
    klvap::create_demo_company_with_history(root / "co", o);
    if (const std::string socket = klv_test::test_server(); !socket.empty()) {
      // The office's way to the server: the demo made on its file, then moved.
      klvdata::ServerDatabase server;
      server.host = socket;
      server.user = "postgres";
      server.database = "klvckdemo_" + std::to_string(::getpid());
      uri = klvdata::server_database_path(server);
      close_company();
      klvdata::move_company(root / "co", server);
      ASSERT_EQ(klv::db::Database::path(), uri);
    }
    klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);
    USERID = "ADM";
    klvap::InstallReportFrameServices();
    for (const char* f : {"appdata", "ini", "control"}) fs::create_directories(root / f);
    print.install(root);
    APPDATAFOLDER = (root / "appdata").string();
    INIPATH = (root / "ini").string();
    CONTROLPATH = (root / "control").string();
    PREVIEWCHECKS = 0;
    USERFILE.clear();
    USR.UserID = USERID;
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.BackupBeforePosting = 0;
    USR.ViewBankBalance = 0;
    ASSERT_EQ(USERFILE.put(), 0);
    // The runs ask nothing about lien waivers.
    std::vector<klv::rt::ULong> vendors;
    APVENDOR.clear();
    ASSERT_EQ(APVENDOR.set(), 0);
    while (APVENDOR.next() == 0)
      if (APV.PrintLienWaiver != 0) vendors.push_back(APV.VendorID);
    for (const klv::rt::ULong id : vendors) {
      APVENDOR.clear();
      APV.VendorID = id;
      ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
      APV.PrintLienWaiver = 0;
      ASSERT_EQ(APVENDOR.put(), 0);
    }
  }
  void TearDown() override {
    print.restore();
    if (company_is_open()) close_company();
    if (!uri.empty()) klv::db::drop_server_database(uri);
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The checking account's cash rows of check numbers (not card payments).
  static std::set<std::string> ChecksOf(const std::string& account) {
    std::set<std::string> out;
    GLTRANS.clear();
    if (GLTRANS.set() == 0)
      while (GLTRANS.next() == 0)
        if (GLT.AccountNumber.clipped() == account && !GLT.CheckNo.clipped().empty() && GLT.CheckNo.clipped() != "Card")
          out.insert(GLT.CheckNo.clipped());
    return out;
  }
  fs::path root;
  std::string uri;
  klv_test::PrintedToFiles print;
};

// Two runs of two checks each, one after the other: the second prints the two numbers
// after the first's, and the account's next number follows both.
TEST_F(DemoCheckRunTest, TwoRunsInARowOnTheDemoGiveDistinctNumbers) {
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  const std::string account = klv::rt::clip(SYS.CheckingAccount.view());
  std::vector<long long> firsts;
  std::set<std::string> seen = ChecksOf(account);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    long long first = 0;
    ScriptDriver s;
    s.then([&](Window& w) {
       first = klv::rt::Dec(ck::FirstCheck).to_int64();
       ASSERT_GE(ck::AvailableQueue.records(), 2);
       ASSERT_NE(ck::AvailableQueue.at(2).AVEFT, 3) << "two checks to print";
       (void)w;
     })
        .tick("?SelectVendor")
        .double_click("?AvailableList", 1)
        .double_click("?AvailableList", 1)
        .press("?PrintChecks")
        .answer("&OK", "Some invoices which were selected for payment will not be paid");  // the demo's credit
    ConfirmPrinting(s);
    klvap::CheckOptions();
    s.verify_done();
    firsts.push_back(first);
    const std::set<std::string> now = ChecksOf(account);
    for (const long long n : {first, first + 1}) {
      EXPECT_EQ(now.count(std::to_string(n)), 1u) << n << " posted";
      EXPECT_EQ(seen.count(std::to_string(n)), 0u) << n << " was new";
    }
    seen = now;
    GLMASTER.clear();
    GLM.Account = account;
    ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
    EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_int64(), first + 2);
    ExpectNoPrintRunLeft();
  }
  ASSERT_EQ(firsts.size(), 2u);
  EXPECT_EQ(firsts[1], firsts[0] + 2);
  ExpectBooksAgree();
}

}  // namespace
}  // namespace run_options_test
