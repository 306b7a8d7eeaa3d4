// The posting claim across users, processes and stations; the clearance; the backup
// before a posting.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/rt/ini.hpp"
#include "siblings/klvmisc/GETPOSTINGCLEARANCE.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "support/locks_elsewhere.hpp"
#include "siblings_fixture.hpp"

namespace siblings_test {
namespace {

using namespace klvdata;

// Tests that one user at a time can hold the posting claim of a company, and that a claim whose
// process has ended is cleared rather than obeyed. A claim is the Activity and PostingState of a
// NETUSER row, stamped with station, process id and process start. The helpers plant such rows as
// other users would leave them, held locks or real forked processes stand for live holders, and
// the tests then claim, release or announce and read the rows back. The last test covers the
// backup taken before a posting.
void add_user(const char* id, const char* first, const char* last) {
  USERFILE.clear();
  USR.UserID = id;
  USR.FirstName = first;
  USR.LastName = last;
  ASSERT_EQ(USERFILE.add(), 0) << klv::db::error();
}

// A NETUSER row as another station or process left it.
void add_row(const char* user, const char* company, const char* activity, const std::string& station = "",
             long pid = 0, const std::string& start = "") {
  NETUSER.clear();
  NET.UserID = user;
  NET.CompanyID = company;
  NET.Activity = activity;
  NET.Station = station;
  NET.ProcessID = static_cast<klv::rt::Long>(pid);
  NET.ProcessStart = start;
  ASSERT_EQ(NETUSER.add(), 0) << klv::db::error();
}

// Returns a copy, so later table calls that reuse NET do not change it. It looks up by user and
// company only, so it suits a user with a single row in the company.
NETUSER_Record row_of(const char* user) {
  NETUSER.clear();
  NET.UserID = user;
  NET.CompanyID = COMPANYID;
  EXPECT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0) << user;
  return NET;
}

// Processes of another station ("elsewhere", ids 1 and 2) that run: a process here holds
// the process locks they would hold, until the test ends.
struct RunningElsewhere : klv_test::LocksHeldElsewhere {
  // Processes on another station cannot be looked up by id, so a held lock is the sign of life.
  // Ids 1 and 2 count as running; id 3, used below, has no lock and counts as ended.
  RunningElsewhere()
      : LocksHeldElsewhere({klvdata::running_lock("elsewhere", 1, ""), klvdata::running_lock("elsewhere", 2, "")}) {}
};

// The id of a process that has ended.
pid_t ended_process() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffers the child inherited from the test program.
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The wait above has reaped the child; until then its id would still belong to an ended but
  // existing process.
  return pid;
}

class PostingClaimTest : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    add_user("ADM", "Ada", "Admin");
    // The leading blanks and the small letter are deliberate: the busy message must trim the name
    // and shows "Robert s.".
    add_user("BOB", "Robert", "  smith");
    add_user("CAT", "Cathy", "Jones");
    add_row("ADM", "001", "");
  }
};

// Each case plants one row, claims as ADM, then checks the answer and both rows. A row blocks when
// it has an activity in the same company and its process is not known to have ended, so a busy row
// without any process also blocks.
TEST_F(PostingClaimTest, WhoBlocksAClaim) {
  const std::string here = klv::db::station_name();
  struct Case {
    const char* what;
    const char* user;
    const char* company;
    const char* activity;
    std::string station;
    long pid;
    std::string start;
    bool granted;
  };
  // The start tells a process from a later one that got the same id: the last case has this
  // process's id but the start "0:1", so its claim counts as ended.
  const std::string started = klvdata::process_start(::getpid());
  ASSERT_FALSE(started.empty());
  const RunningElsewhere elsewhere;
  const Case cases[] = {
      {"idle user", "BOB", "001", "", "", 0, "", true},
      {"busy in another company", "BOB", "002", "posting A/P Checks", "", 0, "", true},
      {"busy, set without a process", "BOB", "001", "posting A/P Checks", "", 0, "", false},
      {"busy on another station", "BOB", "001", "posting A/P Checks", "elsewhere", 1, "", false},
      {"the same user busy on another station", "ADM", "001", "posting A/P Checks", "elsewhere", 1, "", false},
      {"left by an ended process of another station", "BOB", "001", "posting A/P Checks", "elsewhere", 3, "", true},
      {"the same user's claim left by an ended process of another station", "ADM", "001", "posting A/P Checks",
       "elsewhere", 3, "", true},
      {"busy in a running process here", "BOB", "001", "posting A/P Checks", here, ::getpid(), started, false},
      {"the same user busy in another process here", "ADM", "001", "posting A/P Checks", here, ::getpid() + 100000,
       "", true},
      {"left by an ended process here", "BOB", "001", "posting A/P Checks", here, ended_process(), "", true},
      {"its process id now runs a later process", "BOB", "001", "posting A/P Checks", here, ::getpid(),
       "0:1", true},
  };
  for (const Case& c : cases) {
    // Clears away what an earlier case left: first a row with this exact user, company, station
    // and process, then BOB's row in the company. A leftover busy row would otherwise decide the
    // next case.
    NETUSER.clear();
    NET.UserID = c.user;
    NET.CompanyID = c.company;
    NET.Station = c.station;
    NET.ProcessID = static_cast<klv::rt::Long>(c.pid);
    if (NETUSER.get(NETUSER.KeyUserProcess) == 0) NETUSER.remove();
    NETUSER.clear();
    NET.UserID = "BOB";
    NET.CompanyID = c.company;
    if (NETUSER.get(NETUSER.KeyUserCompany) == 0) NETUSER.remove();
    add_row(c.user, c.company, c.activity, c.station, c.pid, c.start);
    // Drops the claim this process may hold from the previous case, so that a refused case can
    // expect its own activity to be blank.
    klvmisc::ReleasePosting();
    const auto claim = klvmisc::ClaimPosting("posting A/P Invoices");
    EXPECT_EQ(claim.granted, c.granted) << c.what;
    if (std::string(c.user) == "ADM") {
      // The other row of the user goes again, so that the own row is the one read below.
      NETUSER.clear();
      NET.UserID = c.user;
      NET.CompanyID = c.company;
      NET.Station = c.station;
      NET.ProcessID = static_cast<klv::rt::Long>(c.pid);
      if (NETUSER.get(NETUSER.KeyUserProcess) == 0) {
        // A granted claim must also have blanked the ended row of the same user, not just stepped
        // over it.
        if (c.granted) {
          EXPECT_EQ(NET.Activity.clipped(), "") << c.what << ": the ended claim was cleared";
        }
        NETUSER.remove();
      }
    }
    NETUSER.clear();
    NET.UserID = "ADM";
    NET.CompanyID = COMPANYID;
    // Puts this process's identity into the key fields, so the lookup finds the row of this
    // process and not another row of ADM.
    klvdata::mark_netuser_process(NET);
    ASSERT_EQ(NETUSER.get(NETUSER.KeyUserProcess), 0) << c.what;
    const NETUSER_Record mine = NET;
    if (c.granted) {
      EXPECT_EQ(mine.Activity.clipped(), "posting A/P Invoices") << c.what;
      EXPECT_EQ(mine.ProcessID, ::getpid()) << c.what;
      EXPECT_EQ(mine.Station.clipped(), here) << c.what;
    } else {
      // A refusal names the user and the activity in the way, and leaves the asking user's row
      // without an activity.
      EXPECT_EQ(claim.busy_user, c.user) << c.what;
      EXPECT_EQ(claim.busy_activity, "posting A/P Checks") << c.what;
      EXPECT_EQ(mine.Activity.clipped(), "") << c.what << ": nothing written";
    }
  }
  // The claim of the process that ended was cleared, not just passed over.
  const NETUSER_Record bob = row_of("BOB");
  EXPECT_EQ(bob.Activity.clipped(), "");
  EXPECT_EQ(bob.PostingState, 0);
}

TEST_F(PostingClaimTest, BusyUserIsNamedAndTheFirstRowDecides) {
  const RunningElsewhere elsewhere;
  // The blanks after the activity must not show up before the full stop in the message.
  add_row("BOB", "001", "posting A/P Checks  ", "elsewhere", 1);
  // CAT is busy too, but the box names only BOB, whose row comes first.
  add_row("CAT", "001", "voiding A/P Invoices", "elsewhere", 2);
  USR.UserID = "ADM";  // the caller's buffer survives the message
  BoxDriver s;
  s.answer("&OK", "Right now");
  EXPECT_FALSE(klvmisc::ClaimPostingOrTell("posting A/P Invoices", "You may print checks when they are finished."));
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].text, "Right now Robert s. is posting A/P Checks.|You may print checks when they are finished.");
  EXPECT_EQ(s.boxes[0].title, "Please Wait ...");
  EXPECT_EQ(s.boxes[0].icon, klv::ui::MessageIcon::Information);
  EXPECT_EQ(USR.UserID.clipped(), "ADM");
  EXPECT_EQ(row_of("ADM").Activity.clipped(), "");
}

TEST_F(PostingClaimTest, ReleaseAndAnnounce) {
  // A missing own row is added by the claim, after saying so in words, not by its code.
  NETUSER.clear();
  NET.UserID = "ADM";
  NET.CompanyID = "001";
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  ASSERT_EQ(NETUSER.remove(), 0);
  {
    BoxDriver s;
    s.answer("&OK", "This station looked for the user's sign-in record at this station and found nothing on file");
    EXPECT_TRUE(klvmisc::ClaimPosting("posting A/P Checks", 2).granted);
    s.verify_done();
  }
  // The second argument of ClaimPosting is kept in the row as its PostingState.
  EXPECT_EQ(row_of("ADM").PostingState, 2);
  klvmisc::ReleasePosting();
  NETUSER_Record mine = row_of("ADM");
  EXPECT_EQ(mine.Activity.clipped(), "");
  EXPECT_EQ(mine.PostingState, 0);
  EXPECT_EQ(mine.ProcessID, ::getpid());  // the row stays this process's
  // An announcement is a claim others see, made without testing them.
  add_row("BOB", "001", "voiding A/P Invoices", "elsewhere", 1);
  // BOB's live claim would refuse a ClaimPosting here, yet the announcement is written all the
  // same.
  klvmisc::AnnouncePosting("posting A/P Checks", 9);
  mine = row_of("ADM");
  EXPECT_EQ(mine.Activity.clipped(), "posting A/P Checks");
  EXPECT_EQ(mine.PostingState, 9);
  EXPECT_EQ(mine.ProcessID, ::getpid());
  // The posting alert entry.
  klvmisc::WritePostingAlert("1");
  // The alert goes into the section named after the company, here 001.
  EXPECT_EQ(klv::rt::getini("001", "Posting Alert", "", (root / "co" / "NetNotify.ini").string()), "1");
}

TEST_F(PostingClaimTest, ClearanceIsTheSameClaim) {
  klvmisc::AnnouncePosting("posting A/P Checks", 9);
  // A value that is neither answer, so the 1 below must have been written by the call.
  PERMISSIONGRANTED = 7;
  // The announcement just made is this process's own, so it does not stand in the way of the
  // clearance.
  klvmisc::GETPOSTINGCLEARANCE();
  EXPECT_EQ(PERMISSIONGRANTED, 1);
  EXPECT_EQ(row_of("ADM").PostingState, 9);  // the caller's state kept
  const RunningElsewhere elsewhere;
  add_row("BOB", "001", "posting A/P Invoices", "elsewhere", 1);
  BoxDriver s;
  s.answer("&OK", "You may post when they are finished.");
  klvmisc::GETPOSTINGCLEARANCE();
  s.verify_done();
  // A refusal shows the message and answers 0 through the same global.
  EXPECT_EQ(PERMISSIONGRANTED, 0);
}

// Two processes claim at the same moment: one is granted, the other is told who is busy.
// Then a holder is killed: its claim no longer blocks anyone.
TEST_F(PostingClaimTest, TwoProcessesAndAKilledHolder) {
  // Both get their rows in advance, so no claimant has to add a missing one, which would open a
  // message box.
  add_row("BOB", "001", "");
  add_row("CAT", "001", "");
  const fs::path folder = company_folder();
  // Closed before the forks so that no child inherits an open database; the children and the
  // parent each open their own.
  klv::db::Database::close();
  // The go pipe holds both children back until they are released together; the done pipe brings
  // back one result character from each.
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  // The parent gets the child's id back, while the child never returns from here: it claims,
  // reports and then waits to be killed.
  auto claimant = [&](const char* user) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int rc = 100;
    try {
      open_company(folder);
      USERID = user;
      char c;
      if (::read(go[0], &c, 1) == 1) {
        const auto claim = klvmisc::ClaimPosting("posting A/P Invoices");
        // 0 is granted, 1 is refused with the other claimant named, 2 is refused with someone else
        // named.
        rc = claim.granted ? 0 : claim.busy_user == (std::string(user) == "ADM" ? "BOB" : "ADM") ? 1 : 2;
      }
    } catch (...) {
    }
    const char result = static_cast<char>('0' + rc % 10);
    if (::write(done[1], &result, 1) != 1) ::_exit(1);
    // The child has to stay alive, because the claim of an ended process no longer blocks and the
    // third user's check below would fail.
    for (;;) ::pause();  // holds its claim until killed
  };
  const pid_t a = claimant("ADM"), b = claimant("BOB");
  // One byte for each child: each blocks in its read until it gets one.
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  char c[2];
  ASSERT_EQ(::read(done[0], &c[0], 1), 1);
  ASSERT_EQ(::read(done[0], &c[1], 1), 1);
  // One was granted; the other was told the winner is busy.
  EXPECT_TRUE((c[0] == '0' && c[1] == '1') || (c[0] == '1' && c[1] == '0')) << c[0] << c[1];
  open_company(folder);
  USERID = "CAT";
  // Both are alive: whoever won blocks a third user.
  auto claim = klvmisc::ClaimPosting("posting A/P Invoices");
  EXPECT_FALSE(claim.granted);
  // The parent learns who won only from its own refusal as CAT.
  const std::string winner = claim.busy_user;
  ASSERT_TRUE(winner == "ADM" || winner == "BOB") << winner;
  EXPECT_EQ(row_of(winner == "ADM" ? "BOB" : "ADM").Activity.clipped(), "") << "the loser wrote nothing";
  // SIGKILL cannot be caught, so the holder has no chance to release its claim, and the wait makes
  // sure it is gone before the next attempt.
  for (pid_t p : {a, b}) {
    ::kill(p, SIGKILL);
    int status = 0;
    ::waitpid(p, &status, 0);
  }
  claim = klvmisc::ClaimPosting("posting A/P Invoices");
  EXPECT_TRUE(claim.granted) << claim.busy_user;
  // The killed holder's activity was blanked in its row as part of granting CAT's claim.
  EXPECT_EQ(row_of(winner.c_str()).Activity.clipped(), "");
  // The claim it cleared, for the clerk's word.
  ASSERT_EQ(claim.cleared.size(), 1u);
  EXPECT_EQ(claim.cleared[0].user, winner);
  EXPECT_EQ(claim.cleared[0].station, klv::db::station_name());
  EXPECT_EQ(claim.cleared[0].activity, "posting A/P Invoices");
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
}

TEST_F(PostingClaimTest, BackupBeforePostingKeepsItsGenerations) {
  const fs::path backups = root / "co" / "backups";
  EXPECT_EQ(klvmisc::PREPOSTBACKUP(), 0);
  EXPECT_EQ(klv::db::backup_generations(backups, "company").size(), 1u);
  // With a limit of 2, the three further runs make four backups in all, of which two remain.
  klv::rt::putini("Company", "BackupGenerations", "2", (root / "co" / "company.ini").string());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(klvmisc::PREPOSTBACKUP(), 0);
  EXPECT_EQ(klv::db::backup_generations(backups, "company").size(), 2u);
  // A failure is told and answered.
  fs::remove_all(backups);
  // A plain file in place of the folder makes the backup fail, which must give both a message and
  // a result other than 0.
  std::ofstream(backups) << "not a folder";
  BoxDriver s;
  s.answer("&OK", "The data files could not be backed up.");
  EXPECT_NE(klvmisc::PREPOSTBACKUP(), 0);
  s.verify_done();
  EXPECT_EQ(s.boxes.at(0).title, "Backup Data Files");
}

}  // namespace
}  // namespace siblings_test
