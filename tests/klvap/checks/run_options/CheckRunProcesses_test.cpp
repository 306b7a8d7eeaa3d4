// A check run in a process of its own, killed while its clerk answers "Did all checks
// print properly?" or just after its posting was committed; another station writing while
// the run holds the company's files. Reopened, nothing is half posted or lost, and the
// next check window says which check numbers may have printed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {
namespace {

using namespace std::chrono_literals;

class CheckRunProcessTest : public RunOptionsTest {
 protected:
  // Runs the check window in a child process on the company. The child says 'r' through a
  // pipe once its window is open and waits for the test's go (the test may open the
  // company meanwhile), then says 'x' when it gets where the test wants it and waits there
  // to be killed.
  pid_t StartRun(bool stop_after_commit, const std::function<void()>& while_window_open = {}) {
    close_company();
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      const int out = up[1], in = down[0];
      auto say = [out](char c) { (void)!::write(out, &c, 1); };
      auto signal_and_wait = [say] {
        say('x');
        for (;;) ::pause();
      };
      try {
        open_company(root / "co");
        klv::rt::fix_clock(kToday, 1);
        USERID = "ADM";
        COMPANYID = "001";
        ScriptDriver s;
        s.then([&](Window&) {
          say('r');
          char go = 0;
          (void)!::read(in, &go, 1);
        });
        if (stop_after_commit) {
          ck::PrintingRoutines().AttachCheckPDFs = signal_and_wait;  // the posting is committed by now
          s.press("?PrintChecks").press("?Continue").answer("&Yes", "Did all checks print properly?").press("?Continue");
        } else {
          // The printing's progress window runs to its end; then the question waits.
          s.press("?PrintChecks").press("?Continue").expect_window("Check Printing").then([&](Window&) {
            signal_and_wait();
          });
        }
        klvap::CheckOptions();
      } catch (...) {
      }
      ::_exit(3);  // never reached when the test kills it
    }
    ::close(up[1]);
    ::close(down[0]);
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, 'r') << "the child's window did not open";
    if (while_window_open) while_window_open();
    const char go = 'g';
    EXPECT_EQ(::write(down[1], &go, 1), 1);
    ::close(down[1]);
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, 'x') << "the run did not get where the test waits";
    ::close(up[0]);
    return pid;
  }
  void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
};

TEST_F(CheckRunProcessTest, KilledAtTheQuestionLeavesNothingButThePaper) {
  const std::string before = Snapshot();
  const long jobs = PrintedJobs();
  // Another station opens the company while the child's window is open.
  const pid_t pid = StartRun(false, [&] {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
  });

  // It writes while the clerk thinks: the write waits its busy time-out and is told who
  // holds the files.
  USERID = "BOB";
  klvmisc::InstallLockNotice();
  klv::db::connection().set_busy_timeout(300);
  APVENDOR.clear();
  APV.VendorID = 999;
  EXPECT_EQ(APVENDOR.add(), klv::db::FileLocked);
  EXPECT_EQ(klv::db::error(), "The company's files are in use: Ada A. at station " + klv::db::station_name() +
                                  " is posting A/P Checks.|Please try again when they are finished.");
  klv::db::set_lock_explainer({});
  klv::db::connection().set_busy_timeout(10000);

  Kill(pid);
  EXPECT_GT(PrintedJobs(), jobs) << "the checks went to the printer";
  USERID = "ADM";
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before)) << "no row of the run was kept";
  EXPECT_EQ(States().posted + States().printed, 0);

  // The next check window tells which numbers may have printed, then lists the same checks.
  ScriptDriver s;
  s.answer("&OK",
           "The last check run for account 1000 ended before it was posted, so nothing of it was saved.|These "
           "numbers may have printed:|Checks 1001 to 1003||Void or destroy any checks printed with them before "
           "printing checks again.")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
        EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1001");
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
}

TEST_F(CheckRunProcessTest, KilledAfterTheCommitKeepsTheWholePosting) {
  const pid_t pid = StartRun(true);
  Kill(pid);
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  USERID = "ADM";
  EXPECT_EQ(States(), (PaymentStates{.posted = 3}));
  ExpectBooksAgree();
  // Nothing to tell: the run was posted.
  ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Check Printing");
     EXPECT_EQ(ck::AvailableQueue.records(), 0);
   }).press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
}

}  // namespace
}  // namespace run_options_test
