// Two stations running the check run of one company (one checking account) at once, each
// a process of its own paying its own vendor: started together, and a moment apart with
// the first held at "Did all checks print properly?" while the second opens the check
// window (and waits for the first, or closes). Afterwards every printed check is posted
// once with its invoice paid once, no payment is left at a printed or run mark, no run is
// left unfinished, and the ledger's invariants hold; and a run whose printed check lost
// its payments meanwhile, undone with a word; a hand check typed on the invoice form with
// the number a held run prints, warned of. On the database server too
// (klvap_check_run_postings).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/reservation.hpp"
#include "platform/ui/driver.hpp"
#include "support/held_station.hpp"
#include "support/own_station.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {
namespace {

// A station's script driver: the word that another station's check run is open is
// answered "&Wait" (or "&Close") and reported; everything else goes by the script.
class StationDriver : public ScriptDriver {
 public:
  bool close_when_told = false;
  std::function<void(const std::string&)> told;
  std::function<void(const klv::ui::MessageBox&)> before_answer;  // called as each box shows
  int message(const klv::ui::MessageBox& box) override {
    if (before_answer) before_answer(box);
    if (box.title == "Check Run in Progress") {
      if (told) told(box.text);
      return close_when_told ? 2 : 1;
    }
    return ScriptDriver::message(box);
  }
};

// The word to a station whose run station B took while it slept through a restart.
constexpr const char* kRunTakenAtStationB =
    "The connection to the database server was lost meanwhile, and another station began a check run: A check run "
    "is in progress at station-b by ";

// What a station does, and where it stops.
struct StationPlan {
  std::string user;
  std::string vendor;          // the name of the vendor whose check it prints ("" none)
  bool hold = false;           // waits after its checks printed, before the question
  bool close_when_told = false;
};

class CheckRunStationsTest : public RunOptionsTest {
 public:
  // A station (klv_test::HeldStation): it says 'h' when held (after its checks printed),
  // 't' when told of another station's run (then the text's first line), and exits 0 when
  // its script ran whole.
  using Station = klv_test::HeldStation;
  Station Start(const StationPlan& plan) {
    return klv_test::StartHeldStation("", [&](const klv_test::StationPipes& pipes) {
      int status = 1;
      try {
        open_company(root / "co");
        klv::rt::fix_clock(kToday, 1);
        USERID = plan.user;
        COMPANYID = "001";
        if (plan.hold) {
          const auto print = ck::PrintingRoutines().PrintAPChecks;
          ck::PrintingRoutines().PrintAPChecks = [print, &pipes](int mode) {
            const int printed = print(mode);
            pipes.Say('h');
            pipes.WaitGo();
            return printed;
          };
        }
        StationDriver s;
        s.close_when_told = plan.close_when_told;
        s.told = [&pipes](const std::string& text) {
          pipes.Say('t');
          pipes.SayLine(text.substr(0, text.find('|')));
        };
        if (!plan.vendor.empty()) {
          s.expect_window("Check Printing")
              .tick("?SelectVendor")
              .select_row("?AvailableList", plan.vendor)
              .press("?AddOne")
              .then([](Window&) { EXPECT_EQ(ck::PayQueue.records(), 1); });
          PrintAndConfirm(s);
        }
        pipes.WaitGo();  // started together: the test lets every station go at once
        klvap::CheckOptions();
        s.verify_done();
        status = ::testing::Test::HasFailure() ? 2 : 0;
        close_company();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "station %s: %s\n", plan.user.c_str(), e.what());
      }
      return status;
    });
  }

  // A station of its own host name whose window follows `script` (given a way to say a
  // word and to wait for the test's go); it exits 0 when the script ran whole.
  using Script = std::function<void(StationDriver& s, const std::function<void(char)>& say,
                                    const std::function<void()>& wait_go)>;
  Station StartAt(const std::string& host, const std::string& user, const Script& script) {
    return klv_test::StartHeldStation(host, [&](const klv_test::StationPipes& pipes) {
      const std::function<void(char)> say = [&pipes](char c) { pipes.Say(c); };
      const std::function<void()> wait_go = [&pipes] { pipes.WaitGo(); };
      open_company(root / "co");
      klv::rt::fix_clock(kToday, 1);
      USERID = user;
      COMPANYID = "001";
      StationDriver s;
      script(s, say, wait_go);
      wait_go();
      klvap::CheckOptions();
      s.verify_done();
      const int status = ::testing::Test::HasFailure() ? 2 : 0;
      close_company();
      return status;
    });
  }

  // Station B ("BOB") opening the check window while station A sleeps through a restart:
  // no word of another run (A's lock went with its sessions) and A's three checks listed
  // as B's own (A's program is taken for ended). It says 'l' there and, at the go, cancels.
  Station StartListingStationB() {
    return StartAt("station-b", "BOB", [](StationDriver& s, auto say, auto wait_go) {
      s.expect_window("Check Printing")
          .then([say, wait_go](Window&) {
            EXPECT_EQ(ck::AvailableQueue.records(), 3);
            say('l');
            wait_go();
          })
          .press("?Cancel");
    });
  }

  Station RunBesideAHandCheck();
  static void OpenHandCheckInvoice();
  void EndRunBesideAHandCheck(Station& a, const std::string& check);

  // After the stations: each printed check posted once (vendors `paid`), the others
  // pending again, nothing at a printed or run mark, no run left unfinished, the books.
  void ExpectPaidOnce(const std::set<int>& paid) {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    EXPECT_EQ(States(), (PaymentStates{.pending = 3 - static_cast<long>(paid.size()),
                                       .posted = static_cast<long>(paid.size())}));
    std::set<std::string> numbers;
    APINVPMT.clear();
    ASSERT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0) {
      if (APIP.Posted != 1) continue;
      EXPECT_TRUE(paid.count(static_cast<int>(APIP.VendorID))) << "vendor " << APIP.VendorID;
      EXPECT_TRUE(numbers.insert(APIP.CheckNo.clipped()).second) << "check " << APIP.CheckNo.clipped() << " twice";
    }
    std::set<std::string> expected;
    for (std::size_t i = 0; i < paid.size(); ++i) expected.insert(std::to_string(1001 + i));
    EXPECT_EQ(numbers, expected);
    GLMASTER.clear();
    GLM.Account = "1000";
    ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
    EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_int64(), 1001 + static_cast<long>(paid.size()));
    for (const char* user : {"ADM", "BOB"}) {
      USERID = user;
      EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath())) << user;
    }
    ExpectBooksAgree();
    EXPECT_EQ(klv::db::reservations().size(), 0u);
    // The next check window opens on no word of an unfinished run, and lists what is left.
    USERID = "ADM";
    ScriptDriver s;
    s.then([&](Window& w) {
       EXPECT_EQ(w.title, "Check Printing");
       EXPECT_EQ(ck::AvailableQueue.records(), 3 - static_cast<long>(paid.size()));
     }).press("?Cancel");
    klvap::CheckOptions();
    s.verify_done();
    EXPECT_EQ(States().marked, 0);
  }
};

TEST_F(CheckRunStationsTest, TwoStationsStartedTogetherPostEachCheckOnce) {
  close_company();
  Station a = Start({.user = "ADM", .vendor = "Vendor 100"});
  Station b = Start({.user = "BOB", .vendor = "Vendor 200"});
  a.Go();
  b.Go();
  // The one that opened second was told and waited (none when the first had ended by then).
  // The first writes its note just after it takes the lock: read in between, the note names
  // nobody, and so does the sentence.
  for (Station* s : {&a, &b}) {
    const char c = s->Next();
    EXPECT_TRUE(c == 't' || c == 0) << c;
    if (c == 't') {
      const std::string told = s->Line();
      EXPECT_TRUE(told.rfind("A check run is in progress at ", 0) == 0 ||
                  told == "Checks are being printed at another station right now (a check run or an instant check).")
          << told;
    }
  }
  EXPECT_EQ(a.End(), 0);
  EXPECT_EQ(b.End(), 0);
  ExpectPaidOnce({100, 200});
}

// A station waiting for the check run opens its window the moment the run is let go, and
// its Print Checks claims the posting at once: by then the run's station must have given
// back its own claim, or that press is refused with the name of the run it waited for. The
// test watches the company's check run as a waiting station does, but without pause, and
// reads the run's claim as soon as the run is let go.
TEST_F(CheckRunStationsTest, TheCheckRunIsLetGoOnlyAfterItsClaimOnThePosting) {
  using Clock = std::chrono::steady_clock;
  close_company();
  Station b = Start({.user = "BOB", .vendor = "Vendor 200"});
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  const std::string run = "check run " + COMPANYID.clipped();
  b.Go();
  const auto until = Clock::now() + std::chrono::seconds(120);
  while (!klv::db::process_lock_held(run) && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_TRUE(klv::db::process_lock_held(run)) << "the station's check window did not open";
  while (klv::db::process_lock_held(run) && Clock::now() < until) {
  }
  ASSERT_FALSE(klv::db::process_lock_held(run)) << "the station's check run was not let go";
  int rows = 0;
  NETUSER.clear();
  ASSERT_EQ(NETUSER.set(), 0);
  while (NETUSER.next() == 0) {
    if (NET.UserID.clipped() != "BOB") continue;
    ++rows;
    EXPECT_EQ(NET.Activity.clipped(), "") << "the run was let go while it still claimed the posting";
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(b.End(), 0);
  ExpectPaidOnce({200});
}

// The first station held at the question after its checks printed; the second opens the
// check window meanwhile, is told who runs the checks (its user, station and since when),
// and waits (then pays its own vendor) or closes (and pays nothing).
void SecondStationBesideAHeldRun(CheckRunStationsTest& t, bool close) {
  close_company();
  CheckRunStationsTest::Station a = t.Start({.user = "ADM", .vendor = "Vendor 100", .hold = true});
  a.Go();
  ASSERT_EQ(a.Next(), 'h') << "the first run did not print";
  CheckRunStationsTest::Station b =
      t.Start({.user = "BOB", .vendor = close ? "" : "Vendor 200", .close_when_told = close});
  b.Go();
  EXPECT_EQ(b.Next(), 't') << "the second station was not told of the first's run";
  const std::string told = b.Line();
  EXPECT_EQ(told.substr(0, told.find(" since ")),
            "A check run is in progress at " + klv::db::station_name() + " by Ada A.");
  EXPECT_NE(told.find(" since "), std::string::npos) << told;
  a.Go();  // "&Yes": printed properly
  EXPECT_EQ(a.End(), 0);
  EXPECT_EQ(b.End(), 0);
  if (close)
    t.ExpectPaidOnce({100});
  else
    t.ExpectPaidOnce({100, 200});
}

TEST_F(CheckRunStationsTest, ASecondStationWaitsForTheRunHeldAtTheQuestion) { SecondStationBesideAHeldRun(*this, false); }

TEST_F(CheckRunStationsTest, ASecondStationClosesBesideTheRunHeldAtTheQuestion) {
  SecondStationBesideAHeldRun(*this, true);
}

// Another station (a host name of its own) saves a vendor and a batch's invoice while a
// station's check run prints (held in its printing) and while its clerk is at "Did all
// checks print properly?": each save goes through within the few seconds it may wait for
// another station's write, the run then posts, and every check is posted once.
TEST_F(CheckRunStationsTest, AnotherStationSavesWhileARunPrintsAndWhileItsClerkAnswers) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  close_company();
  Station a = StartAt("station-a", "ADM", [](StationDriver& s, auto say, auto wait_go) {
    const auto print = ck::PrintingRoutines().PrintAPChecks;
    ck::PrintingRoutines().PrintAPChecks = [print, say, wait_go](int mode) {
      const int printed = print(mode);
      say('p');  // printed, the pass not returned yet
      wait_go();
      return printed;
    };
    s.before_answer = [say, wait_go](const klv::ui::MessageBox& box) {
      if (box.text != "Did all checks print properly?") return;
      say('q');
      wait_go();
    };
    s.expect_window("Check Printing").tick("?SelectVendor").select_row("?AvailableList", "Vendor 100").press("?AddOne");
    PrintAndConfirm(s, "Posted 1 check (1001)");
  });
  // The other station: a vendor and an invoice saved, waiting at most 3 seconds for another
  // station's write. Answers its exit status (0 saved).
  const auto save_elsewhere = [this](int n) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int status = 1;
      try {
        if (!klv_test::BecomeStation("station-b")) ::_exit(4);
        open_company(root / "co");
        klv::db::connection().set_busy_timeout(3000);
        APVENDOR.clear();
        APV.VendorID = 900 + n;
        APV.VendorName = "Saved Meanwhile " + std::to_string(n);
        if (APVENDOR.add() != 0) throw std::runtime_error("vendor: " + klv::db::error());
        AddBatch(7 + n);
        g_next_detail = 1000 + 10 * n;  // a line number of its own in each process
        AddInvoice(7 + n, {.id = static_cast<klv::rt::ULong>(50 + n), .vendor = 200, .lines = {{.amount = 1000}}});
        status = ::testing::Test::HasFailure() ? 2 : 0;
        close_company();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "station-b: %s\n", e.what());
      }
      ::_exit(status);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  a.Go();
  ASSERT_EQ(a.Next(), 'p') << "the run did not print";
  EXPECT_EQ(save_elsewhere(0), 0) << "saved while the run printed";
  a.Go();
  ASSERT_EQ(a.Next(), 'q') << "the run did not ask";
  EXPECT_EQ(save_elsewhere(1), 0) << "saved while the run's clerk answered";
  a.Go();
  EXPECT_EQ(a.End(), 0);
  ExpectPaidOnce({100});
  for (const int n : {0, 1}) {
    APINVB.clear();
    APIB.InvoiceID = 50 + n;
    EXPECT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0) << "invoice " << 50 + n;
    APVENDOR.clear();
    APV.VendorID = 900 + n;
    EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0) << "vendor " << 900 + n;
  }
}

// The payments of unposted and posted invoices carrying check number `check` on account 1000.
int PaymentsNumbered(const std::string& check) {
  int n = 0;
  APINVPMB.clear();
  if (APINVPMB.set() == 0)
    while (APINVPMB.next() == 0) n += APIPB.CheckNo.clipped() == check && APIPB.CheckingAccount.clipped() == "1000";
  APINVPMT.clear();
  if (APINVPMT.set() == 0)
    while (APINVPMT.next() == 0) n += APIP.CheckNo.clipped() == check && APIP.CheckingAccount.clipped() == "1000";
  return n;
}

// A hand check's number typed on the invoice form before station A's run began, and saved
// while the run, which prints check 1001, is held at its question: the save's own look-up
// finds the run's number, saves nothing and asks; No takes the number back. Typed again
// while the run is held, the warning names the run at once. The run then posts 1001, the
// one check of the account with that number.
// Station A's run of vendor 100's check 1001, held at "Did all checks print properly?"
// once the test lets it go ('q'), beside hand-check invoice 60 of batch 2 (no number yet,
// account 1000), whose form the test opens as "BOB" (OpenHandCheckInvoice).
CheckRunStationsTest::Station CheckRunStationsTest::RunBesideAHandCheck() {
  AddBatch(2);
  AddInvoice(2, {.id = 60, .vendor = 200, .lines = {{.amount = 1000}}});
  APINVB.clear();
  APIB.InvoiceID = 60;
  EXPECT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  APIB.Prepaid = 1;
  APIB.CheckingAccount = "1000";
  APIB.PaidDate = kToday;
  EXPECT_EQ(APINVB.put(), 0);
  close_company();
  Station a = StartAt("station-a", "ADM", [](StationDriver& s, auto say, auto wait_go) {
    s.before_answer = [say, wait_go](const klv::ui::MessageBox& box) {
      if (box.text != "Did all checks print properly?") return;
      say('q');
      wait_go();
    };
    s.expect_window("Check Printing").tick("?SelectVendor").select_row("?AvailableList", "Vendor 100").press("?AddOne");
    PrintAndConfirm(s, "Posted 1 check (1001)");
  });
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  USERID = "BOB";
  COMPANYID = "001";
  return a;
}

void CheckRunStationsTest::OpenHandCheckInvoice() {
  APBATCH.clear();
  APB.BatchID = 2;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  APINVB.clear();
  APIB.InvoiceID = 60;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  GLOBALREQUEST = klv::ui::ChangeRecord;
  klvap::UpdateAPInv();
}

// Station A's run let go to its end: vendor 100's check 1001 posted on one payment, the
// hand-check invoice carrying `check`, no print run left, the books agreeing.
void CheckRunStationsTest::EndRunBesideAHandCheck(Station& a, const std::string& check) {
  close_company();
  a.Go();
  EXPECT_EQ(a.End(), 0);
  ExpectPaidOnce({100});
  EXPECT_EQ(PaymentsNumbered("1001"), 1);
  APINVB.clear();
  APIB.InvoiceID = 60;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  EXPECT_EQ(APIB.CheckNo.clipped(), check);
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

TEST_F(CheckRunStationsTest, AHandCheckWithTheNumberARunPrintsIsWarnedOfWhenSavedAndWhenTyped) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  Station a = RunBesideAHandCheck();
  const std::string run_holds = "Check number 1001 has already been used on account 1000: a check run printing at "
                                "station-a.|";
  ScriptDriver s;
  s.type("?APIB:CHECKNO", "1001")
      .then([&a](Window&) {
        a.Go();
        ASSERT_EQ(a.Next(), 'q') << "the run did not print and ask";
      })
      .press("?OK")
      .answer("&No", run_holds + "The invoice was not saved.|Are you sure you want to use this check number?")
      .then([](Window&) { EXPECT_EQ(APIB.CheckNo.clipped(), ""); })
      .type("?APIB:CHECKNO", "1001")
      .answer("&No", run_holds + "Are you sure you want to use this check number?")
      .press("?CANCEL");
  OpenHandCheckInvoice();
  s.verify_done();
  EndRunBesideAHandCheck(a, "");
}

// "Assign Next Available Check Number?" on the hand-check invoice while station A's run
// prints check 1001: the number offered is the one after it, and the invoice is saved
// with it without a warning; once the run posted, each number is on one payment.
TEST_F(CheckRunStationsTest, TheNumberOfferedBesideAPrintingRunIsOneTheRunDoesNotPrint) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  Station a = RunBesideAHandCheck();
  ScriptDriver s;
  s.then([&a](Window&) {
     a.Go();
     ASSERT_EQ(a.Next(), 'q') << "the run did not print and ask";
   })
      .press("?CALLLOOKUP:CHECKNO")
      .answer("&Yes", "Do you wish to assign the next available |check number for account 1000, which is |check "
                      "number 1002?")
      .press("?OK");
  OpenHandCheckInvoice();
  s.verify_done();
  EndRunBesideAHandCheck(a, "1002");
  EXPECT_EQ(PaymentsNumbered("1002"), 1);
}

// A printed check whose payments another station changed while the run printed: taken
// (no longer carrying its mark when the run marks them: the invoice deselected) or, on a
// company file, where the run holds no transaction then, its amount changed. The run is
// undone rather than posting the other checks alone or the check at another amount than
// it printed, and the clerk is told which numbers printed.
void AChangedPaymentUndoesTheRun(void (*change)(APINVPMT_Record&)) {
  const auto print = ck::PrintingRoutines().PrintAPChecks;
  ck::PrintingRoutines().PrintAPChecks = [print, change](int mode) {
    const int printed = print(mode);
    std::vector<klv::rt::Long> taken;
    APINVPMT.clear();
    if (APINVPMT.set() == 0)
      while (APINVPMT.next() == 0)
        if (APIP.VendorID == 200) taken.push_back(APIP.RecordID);
    for (const klv::rt::Long id : taken) {
      APINVPMT.clear();
      APIP.RecordID = id;
      EXPECT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
      change(APIP);
      EXPECT_EQ(APINVPMT.put(), 0);
    }
    return printed;
  };
  ScriptDriver s;
  s.press("?PrintChecks")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .answer("&Yes", "Did all checks print properly?")
      .expect_window("Switch to Plain Paper!")
      .press("?Continue")
      .answer("&OK",
              "The payments of check 1002 were changed at another station while this run printed, so this check run "
              "was undone: nothing was posted.|These numbers printed: 1001, 1002, 1003||Void or destroy these checks "
              "before printing checks again.")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1001");
      })
      .press("?Cancel");
  klvap::CheckOptions();
  ck::PrintingRoutines().PrintAPChecks = print;
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) EXPECT_EQ(APIP.CheckNo.clipped(), "") << "payment " << APIP.RecordID;
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

TEST_F(CheckRunStationsTest, APrintedCheckWhosePaymentsWereTakenUndoesTheRunWithAWord) {
  AChangedPaymentUndoesTheRun([](APINVPMT_Record& p) { p.Posted = 0; });
}

TEST_F(CheckRunStationsTest, APrintedCheckWhosePaymentsAmountChangedUndoesTheRunWithAWord) {
  // On the server the run's transaction locks the payments it gave their checks.
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "a company file's run holds no transaction while it prints";
  // 10.00 less paid, as payment selection leaves it: the payment and its invoice's pending total.
  AChangedPaymentUndoesTheRun([](APINVPMT_Record& p) {
    p.AmountPaid.set_units(p.AmountPaid.units() - 1000);
    APINV.clear();
    API.InvoiceID = p.InvoiceID;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.PendingPayments.set_units(API.PendingPayments.units() - 1000);
    ASSERT_EQ(APINV.put(), 0);
  });
}

// The server restarted under an open check window (every session of the company ended):
// the window's check run lock went with its session, and its program takes it again at
// once (its keeper), so that Print Checks afterwards prints. Only a program that could not
// (its station asleep through the restart: stopped here) can find another station's window
// holding it: that station took the sleeping one for ended and listed its checks, and the
// first window, awake again, ends its run with a word and writes nothing. Each check is
// paid once either way. Each station has a host name of its own.
TEST_F(CheckRunStationsTest, AWindowWhoseLockWentWithARestartTakesItAgainOrEndsItsRunWithAWord) {
  if (klv_test::test_server().empty()) GTEST_SKIP() << "a lock goes with a session on the database server only";
  for (const bool other : {false, true}) {
    SCOPED_TRACE(other ? "another station took the lock meanwhile" : "no other station meanwhile");
    close_company();
    if (other) {
      TearDown();
      SetUp();
      close_company();
    }
    Station a = StartAt("station-a", "ADM", [other](StationDriver& s, auto say, auto wait_go) {
      s.expect_window("Check Printing").then([say, wait_go](Window&) {
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
        say('l');
        wait_go();
      });
      if (other) {
        s.press("?PrintChecks")
            .answer("&OK", kRunTakenAtStationB)
            .press("?Cancel");
      } else {
        PrintAndConfirm(s, "Posted 3 checks (1001 to 1003)");
      }
    });
    a.Go();
    ASSERT_EQ(a.Next(), 'l');
    if (other) ::kill(a.pid(), SIGSTOP);
    EXPECT_EQ(klv_test::lose_server_connections(root / "co"), "");
    // The server ends the sessions a moment after it is asked to (a restart has ended them
    // long before its first station is back).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Station b;
    if (other) {
      // B opens its window while A sleeps; it stays open while A wakes and goes on.
      b = StartListingStationB();
      b.Go();
      ASSERT_EQ(b.Next(), 'l');
      ::kill(a.pid(), SIGCONT);
    }
    a.Go();
    EXPECT_EQ(a.End(), 0);
    if (other) {
      b.Go();
      EXPECT_EQ(b.End(), 0);
      open_company(root / "co");
      EXPECT_EQ(States(), (PaymentStates{.pending = 3})) << "A's window gave its marks back as it closed";
      close_company();
      // The next run, at a third station, pays them all.
      Station c = StartAt("station-c", "ADM", [](StationDriver& s, auto, auto) {
        PrintAndConfirm(s, "Posted 3 checks (1001 to 1003)");
      });
      c.Go();
      EXPECT_EQ(c.End(), 0);
    }
    ExpectPaidOnce({100, 200, 300});
  }
}

// A station asleep through a restart (stopped here while its sessions end) at a question of
// its run, while another station opens the check window and so takes the run: awake, its
// clerk's answer ends the run with the "Check Run Ended" words and nothing more is written.
// Held at the date's question it makes no backup (the step after it); held at the
// overdraft's it posts nothing (its next step claims the posting). Each station has a host name of its
// own; the lock goes with a session on the database server only.
TEST_F(CheckRunStationsTest, AStationAsleepAtAQuestionWhileAnotherTookTheRunEndsItWithAWordAndWritesNothing) {
  if (klv_test::test_server().empty()) GTEST_SKIP() << "a lock goes with a session on the database server only";
  struct Held {
    const char* where;
    bool date;         // held at the date's question, before the backup (else the overdraft's)
    const char* question;
  };
  for (const Held held : {Held{"before the backup", true, "does not fall within the |selected fiscal period"},
                          Held{"before the posting is claimed", false, "Do you wish to continue with the check run?"}}) {
    SCOPED_TRACE(held.where);
    TearDown();
    SetUp();
    USERID = "ADM";
    UpdateUser([&] {
      USR.BackupBeforePosting = held.date ? 1 : 0;
      USR.ViewBankBalance = held.date ? 0 : 1;  // the overdraft asked about (the account holds nothing)
    });
    const std::size_t backups = klv::db::all_server_backups().size();
    const long ledger = Count(GLTRANS), log = Count(POSTLOG);
    close_company();
    Station a = StartAt("station-a", "ADM", [held](StationDriver& s, auto say, auto wait_go) {
      s.expect_window("Check Printing");
      if (held.date) s.type("?CheckDate", "11/30/26");
      s.press("?PrintChecks")
          .expect_window("Check Printing")
          .then([say, wait_go](Window&) {
            say('q');
            wait_go();
          })
          .answer("&Yes", held.question)
          .answer("&OK", kRunTakenAtStationB)
          .press("?Cancel");
    });
    a.Go();
    ASSERT_EQ(a.Next(), 'q');
    ::kill(a.pid(), SIGSTOP);
    EXPECT_EQ(klv_test::lose_server_connections(root / "co"), "");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Station b = StartListingStationB();
    b.Go();
    ASSERT_EQ(b.Next(), 'l');
    ::kill(a.pid(), SIGCONT);
    a.Go();
    EXPECT_EQ(a.End(), 0);
    b.Go();
    EXPECT_EQ(b.End(), 0);
    // The raw rows: no backup, no posting, no check history or print rows, the payments
    // pending again, no run left unfinished, the books.
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    EXPECT_EQ(klv::db::all_server_backups().size(), backups) << "a backup was made";
    EXPECT_EQ(Count(GLTRANS), ledger);
    EXPECT_EQ(Count(POSTLOG), log);
    EXPECT_EQ(Count(APCHIST), 0);
    EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
    USERID = "ADM";
    EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
    ExpectNoPrintRunLeft();
    ExpectBooksAgree();
  }
}

}  // namespace
}  // namespace run_options_test
