// A station killed during its check run, and the next run at another station: the killed
// station is a process with a host name of its own (another machine of the office), its run
// paying one vendor, killed as its checks printed, at "Did all checks print properly?", or
// once its posting was committed (at "Posting Complete"). The other station, the same user
// on the test's host, opens the check window at once: it is told of the unfinished run only
// when that run did not post, its own run goes on with a word that the dead station's claim
// was cleared, and afterwards every check is posted once, nothing is left at a mark, no note
// of an unfinished run is left and the ledger's invariants hold; and a run note of a program
// still running at another station is not called unfinished. On the database server too
// (klvap_check_run_postings).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/netuser_process.hpp"
#include "support/own_station.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {
namespace {

// Where the killed station stops.
enum class KillAt { Printing, Question, Posting };

// The killed station's driver: stops (for the test to kill it) at the message box whose
// title or text holds `stop_at`, else plays its script.
class StoppingDriver : public ScriptDriver {
 public:
  std::string stop_at;
  std::function<void()> stop_here;
  int message(const klv::ui::MessageBox& box) override {
    if (!stop_at.empty() && (box.title.find(stop_at) != std::string::npos || box.text.find(stop_at) != std::string::npos))
      stop_here();
    return ScriptDriver::message(box);
  }
};

constexpr const char* kDeadStation = "killed-station";

class CheckRunKilledStationTest : public RunOptionsTest {
 protected:
  void SetUp() override {
    RunOptionsTest::SetUp();
    if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  }

  // The other station's run of vendor 100, killed where `at` says; reaped here.
  void RunAndKill(KillAt at) {
    close_company();
    int up[2];
    ASSERT_EQ(::pipe(up), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      const int out = up[1];
      const std::function<void()> stop_here = [out] {
        const char c = 'x';
        (void)!::write(out, &c, 1);
        for (;;) ::pause();
      };
      if (!klv_test::BecomeStation(kDeadStation)) ::_exit(4);
      try {
        open_company(root / "co");
        klv::rt::fix_clock(kToday, 1);
        USERID = "ADM";
        COMPANYID = "001";
        StoppingDriver s;
        s.stop_here = stop_here;
        if (at == KillAt::Printing) {
          // Its check file written, nothing asked yet.
          const auto print = ck::PrintingRoutines().PrintAPChecks;
          ck::PrintingRoutines().PrintAPChecks = [print, stop_here](int mode) {
            print(mode);
            stop_here();
            return 0;
          };
        }
        s.stop_at = at == KillAt::Question ? "Did all checks print properly?" : "Posting Complete";
        s.expect_window("Check Printing").tick("?SelectVendor").select_row("?AvailableList", "Vendor 100").press("?AddOne");
        s.press("?PrintChecks").expect_window("Switch to Check Stock!").press("?Continue");
        if (at == KillAt::Posting)
          s.answer("&Yes", "Did all checks print properly?").expect_window("Switch to Plain Paper!").press("?Continue");
        klvap::CheckOptions();
      } catch (...) {
      }
      ::_exit(3);  // never reached when it stops where it should
    }
    ::close(up[1]);
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    ::close(up[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(c, 'x') << "the killed station's run did not get where the test kills it (status " << status << ")";
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  // The killed station's claim as the other station finds it.
  std::string DeadStationActivity() {
    NETUSER.clear();
    if (NETUSER.set() == 0)
      while (NETUSER.next() == 0)
        if (NET.Station.clipped() == kDeadStation) return NET.Activity.clipped();
    return "(no row)";
  }

  // The server ends a killed program's session a moment after it ended, and the lock that
  // says it runs with it: waited for (a clerk at another station opens a window a moment
  // later), the killed station's row read for its process.
  void WaitTillTheKilledStationEnded() {
    for (int i = 0; i < 200; ++i) {
      bool ended = true;
      NETUSER.clear();
      if (NETUSER.set() == 0)
        while (NETUSER.next() == 0)
          if (NET.Station.clipped() == kDeadStation && !klvdata::netuser_process_ended(NET)) ended = false;
      if (ended) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  void KilledThenTheNextRunGoesOn(KillAt at) {
    RunAndKill(at);
    const bool posted = at == KillAt::Posting;
    open_company(root / "co");
    WaitTillTheKilledStationEnded();
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
    COMPANYID = "001";
    // Its run marks stand until the next listing gives them back. All or nothing: unposted,
    // no payment took a check number and no check history was written.
    EXPECT_EQ(States(), (PaymentStates{.posted = posted ? 1 : 0, .marked = posted ? 2 : 3}));
    EXPECT_EQ(Count(APCHIST), posted ? 1 : 0) << "check history rows";
    APINVPMT.clear();
    ASSERT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0)
      EXPECT_EQ(APIP.CheckNo.clipped(), APIP.Posted == 1 ? "1001" : "") << "payment " << APIP.RecordID;
    EXPECT_EQ(DeadStationActivity(), "posting A/P Checks");

    ScriptDriver s;
    if (!posted)
      s.answer("&OK",
               "ended before it was posted, so nothing of it was saved.|These numbers may have printed:|Checks 1001||");
    s.then([posted](Window& w) {
      EXPECT_EQ(w.title, "Check Printing");
      EXPECT_EQ(ck::AvailableQueue.records(), posted ? 2 : 3);
      EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), posted ? "1002" : "1001");
    });
    s.press("?PrintChecks")
        .answer("&OK", "Ada A. was posting A/P Checks at station " + std::string(kDeadStation) +
                           ", but the program there has ended.|That claim was cleared and this work goes on.");
    ConfirmPrinting(s);
    klvap::CheckOptions();
    s.verify_done();

    // Every check posted once, in a row from 1001, each vendor paid once.
    EXPECT_EQ(States(), (PaymentStates{.posted = 3}));
    std::set<std::string> numbers;
    std::set<long> vendors;
    APINVPMT.clear();
    ASSERT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0) {
      EXPECT_TRUE(numbers.insert(APIP.CheckNo.clipped()).second) << "check " << APIP.CheckNo.clipped() << " twice";
      EXPECT_TRUE(vendors.insert(static_cast<long>(APIP.VendorID)).second) << "vendor " << APIP.VendorID << " twice";
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"1001", "1002", "1003"}));
    GLMASTER.clear();
    GLM.Account = "1000";
    ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
    EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_int64(), 1004);
    EXPECT_EQ(DeadStationActivity(), "");
    EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
    // A run killed after its commit leaves its print run's work row (its own end removes
    // it); one killed before leaves none. Numbers the killed station had reserved (on the
    // server, taken apart from its run) stay reserved: no other station's are left.
    if (!posted) {
      EXPECT_EQ(Count(APCPRINT), 0) << "work rows of the print run";
    }
    for (const auto& r : klv::db::reservations()) EXPECT_EQ(r.station, kDeadStation) << r.reservation.table;
    EXPECT_EQ(ck::APCPrintRunID, 0);
    ExpectBooksAgree();

    // The next window opens without a word and has nothing left to print.
    ScriptDriver again;
    again.then([](Window& w) {
           EXPECT_EQ(w.title, "Check Printing");
           EXPECT_EQ(ck::AvailableQueue.records(), 0);
         })
        .press("?Cancel");
    klvap::CheckOptions();
    again.verify_done();
  }
};

// A run note of the same user's program at another station: while that program runs the
// check window says nothing of it (its run may still post), once it has ended the window
// tells which numbers may have printed.
TEST_F(CheckRunKilledStationTest, ARunOfAProgramRunningAtAnotherStationIsNotCalledUnfinished) {
  close_company();
  int up[2];
  ASSERT_EQ(::pipe(up), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(up[0]);
    char c = 'n';
    try {
      if (klv_test::BecomeStation(kDeadStation)) {
        open_company(root / "co");
        USERID = "ADM";
        COMPANYID = "001";
        NETUSER_Record row;
        klvdata::mark_netuser_process(row);  // takes the lock that says it runs
        std::ofstream(ck::UnfinishedRunNotePath())
            << "pid " << ::getpid() << "\nstart " << klvdata::process_start(::getpid()) << "\nstation "
            << kDeadStation << "\ncompany 001\naccount 1000\nchecks 1001 1002\n";
        c = 'x';
      }
    } catch (...) {
    }
    (void)!::write(up[1], &c, 1);
    for (;;) ::pause();
  }
  ::close(up[1]);
  // Ended whatever the test meets.
  struct Reaped {
    pid_t pid;
    ~Reaped() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } other{pid};
  char c = 0;
  EXPECT_EQ(::read(up[0], &c, 1), 1);
  ::close(up[0]);
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  USERID = "ADM";
  COMPANYID = "001";
  if (c == 'x') {
    ScriptDriver running;
    ck::TellUnfinishedRun();
    running.verify_done();
    EXPECT_TRUE(running.messages().empty());
    EXPECT_TRUE(fs::exists(ck::UnfinishedRunNotePath()));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  other.pid = 0;
  ASSERT_EQ(c, 'x') << "the other station did not write its note";
  // Its session ends a moment after it did, and with it its lock (the note names its
  // process): waited for.
  std::string start;
  {
    std::ifstream note(ck::UnfinishedRunNotePath());
    for (std::string line; std::getline(note, line);)
      if (line.rfind("start ", 0) == 0) start = line.substr(6);
  }
  for (int i = 0; i < 200 && !klvdata::named_process_ended(kDeadStation, pid, start); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ScriptDriver ended;
  ended.answer("&OK", "These numbers may have printed:|Checks 1001 to 1002||");
  ck::TellUnfinishedRun();
  ended.verify_done();
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
}

TEST_F(CheckRunKilledStationTest, KilledAsItsChecksPrinted) { KilledThenTheNextRunGoesOn(KillAt::Printing); }

TEST_F(CheckRunKilledStationTest, KilledAtTheQuestion) { KilledThenTheNextRunGoesOn(KillAt::Question); }

TEST_F(CheckRunKilledStationTest, KilledOnceItsPostingWasCommitted) { KilledThenTheNextRunGoesOn(KillAt::Posting); }

}  // namespace
}  // namespace run_options_test
