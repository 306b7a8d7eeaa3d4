// Postings in other processes: a posting killed at any moment leaves all or nothing, two
// processes running the guard at once never both post (also when one's claim is still
// being written), a posting that waits for another station's write says so past 2 seconds
// and, kept out past its wait, says why nothing was posted, and one user signed in on two
// stations has a claim on each.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvdata/company.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/held_station.hpp"
#include "support/own_connection.hpp"
#include "support/server_cut.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

constexpr int kInvoices = 300;

class PostingProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostpXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    if (company_is_open()) close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void OpenAs(const char* user) {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = user;
  }
  // Station B, signed in as BOB: in a transaction of its own does `write` (what it answers:
  // "" when written, else why not) and holds that transaction until the test's go, then
  // rolls it back. The company is closed here meanwhile; B holds when this returns.
  klv_test::AnsweringStation WriteHeldElsewhere(const std::function<std::string()>& write) {
    close_company();
    klv_test::AnsweringStation other =
        klv_test::StartAnsweringStation("STATION-B", root, [this, write](const std::function<void()>& hold) {
          OpenAs("BOB");
          klv::db::Transaction tx;
          if (tx.begin_all(10) != 0) return std::string("not held");
          if (std::string why = write(); !why.empty()) return why;
          hold();
          tx.rollback();
          close_company();
          return std::string("let go");
        });
    other.WaitHeld();
    return other;
  }
  // The clerk here, ADM, with batch 1 tagged for the posting.
  void ClerkTagsBatchOne() {
    OpenAs("ADM");
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
  }
  fs::path root;
};

// As an import writing into batch 1 does, B holds the batch's lock.
std::string BatchOneHeld() { return klvmisc::HoldInvoiceBatchLock(1) != 0 ? std::string("not held") : std::string(); }

// The program's notice of who holds the company's files installed, as at its start, for as
// long as the test's scope lasts.
struct LockNoticeInstalled {
  LockNoticeInstalled() { klvmisc::InstallLockNotice(); }
  ~LockNoticeInstalled() { klv::db::set_lock_explainer({}); }
};

// The posting's last box: under its title and in its own words (never the data layer's
// code), `text`.
void ExpectPostingSaid(const klv::ui::ScriptDriver& s, const std::string& text) {
  ASSERT_FALSE(s.messages().empty()) << s.transcript_text();
  const klv::ui::MessageBox& box = s.messages().back();
  EXPECT_EQ(box.title, "Posting") << box.text;
  EXPECT_EQ(klv_test::BoxFault(box), "") << box.title << ": " << box.text;
  EXPECT_EQ(box.text, text);
}

// Runs `body` in a child process that opens the company itself; answers its pid. The
// child's exit code is 0 when `body` answers true.
// Waits (at most two minutes) for a file another process makes as its signal.
bool WaitFor(const fs::path& signal) {
  for (int i = 0; i < 12000 && !fs::exists(signal); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(signal);
}

// The NETUSER rows of a user, and how many of them show `activity`.
std::pair<int, int> RowsOf(const char* user, const char* activity) {
  int rows = 0, busy = 0;
  NETUSER.clear();
  NET.UserID = user;
  NET.CompanyID = COMPANYID;
  if (NETUSER.set(NETUSER.KeyUserCompany, NETUSER.KeyUserCompany) == 0)
    while (NETUSER.next() == 0 && NET.UserID == user && NET.CompanyID == COMPANYID) {
      ++rows;
      if (NET.Activity.clipped() == activity) ++busy;
    }
  return {rows, busy};
}

template <typename F>
pid_t Child(F body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  return pid;
}

TEST_F(PostingProcessesTest, APostingKilledAtAnyMomentLeavesAllOrNothing) {
  int posted_runs = 0, unposted_runs = 0;
  // The last run is left to finish.
  for (const int delay_ms : {0, 15, 40, 80, 150, 300, -1}) {
    SCOPED_TRACE(delay_ms);
    fs::remove_all(root / "co");
    MakeCompany(root);
    ASSERT_EQ(klv::db::logout_all(10), 0);
    AddBatch(1);
    for (int i = 0; i < kInvoices; ++i)
      AddInvoice(1, {.id = static_cast<klv::rt::ULong>(1000 + i), .vendor = 100u + 100u * static_cast<klv::rt::ULong>(i % 3),
                     .lines = {{.amount = 1000 + i, .job = "J1", .cost_code = "01-100M"}, {.amount = 250}},
                     .prepaid = i % 5 == 0 ? 1 : 0, .check_no = std::to_string(9000 + i), .check_account = "1000"});
    ASSERT_EQ(klv::db::commit(), 0);
    close_company();

    const pid_t pid = Child([this] {
      OpenAs("ADM");
      return Post({1}) == 99;
    });
    ASSERT_GT(pid, 0);
    if (delay_ms >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    OpenAs("ADM");
    const long left = APINVB.records(), posted = APINV.records();
    if (posted == 0) {
      ++unposted_runs;
      EXPECT_EQ(left, kInvoices);
      EXPECT_EQ(GLTRANS.records(), 0);
      EXPECT_EQ(APINVPMT.records(), 0);
      EXPECT_EQ(POSTLOG.records(), 0);
      klv::ui::ScriptDriver s;
      EXPECT_EQ(Post({1}), 99);  // posting again goes through
      s.verify_done();
    } else {
      ++posted_runs;
      EXPECT_EQ(posted, kInvoices);
      EXPECT_EQ(left, 0);
      EXPECT_EQ(POSTLOG.records(), 1);
    }
    EXPECT_EQ(APINV.records(), kInvoices);
    ExpectBooksAgree();
    close_company();
  }
  EXPECT_GE(posted_runs, 1);
  EXPECT_GE(unposted_runs, 1);
}

// A station opens the invoice batch browse while another posts: its repair at opening
// sees the lines and invoices as one state and makes no invoice. It read the lines before
// its transaction and the invoices after the posting had committed, took the posted
// invoices' lines for orphans and made blank invoices under the posted invoices' ids.
TEST_F(PostingProcessesTest, ABrowseOpenedDuringAPostingMakesNoBlankInvoices) {
  constexpr int kRounds = 20, kBatchInvoices = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(root / "co");
    MakeCompany(root);
    ASSERT_EQ(klv::db::logout_all(10), 0);
    AddBatch(1);
    for (int i = 0; i < kBatchInvoices; ++i)
      AddInvoice(1, {.id = static_cast<klv::rt::ULong>(1000 + i), .lines = {{.amount = 1000 + i}, {.amount = 250}}});
    ASSERT_EQ(klv::db::commit(), 0);
    close_company();
    const fs::path posting = root / "posting";
    fs::remove(posting);
    const pid_t pid = Child([&] {
      OpenAs("ADM");
      std::ofstream(posting) << "1";
      return Post({1}) == 99;
    });
    ASSERT_GT(pid, 0);
    OpenAs("BOB");
    ASSERT_TRUE(WaitFor(posting));
    std::vector<unsigned long> recreated;
    int status = 0;
    pid_t done = 0;
    while (done == 0) {
      done = ::waitpid(pid, &status, WNOHANG);
      const klvap::invoices::RepairReport report = klvap::invoices::RepairUnpostedInvoices();
      recreated.insert(recreated.end(), report.recreated.begin(), report.recreated.end());
    }
    ASSERT_EQ(done, pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(recreated.empty()) << recreated.size() << " blank invoices, the first " << recreated.front();
    EXPECT_EQ(APINV.records(), kBatchInvoices);
    EXPECT_EQ(APINVB.records(), 0);
    ExpectBooksAgree();
    close_company();
  }
}

// The server lost in the middle of a posting (its session ended, as a restart or a broken
// network ends it): the posting says so, nothing of it is on file, and posting again goes
// through.
TEST_F(PostingProcessesTest, APostingThatLosesTheServerSaysSoAndPostsNothing) {
  const char* socket = std::getenv("KLV_TEST_PG");
  if (!socket || !*socket) GTEST_SKIP() << "a lost connection is the database server's";
  MakeCompany(root);
  ASSERT_EQ(klv::db::logout_all(10), 0);
  AddBatch(1);
  for (int i = 0; i < kInvoices; ++i)
    AddInvoice(1, {.id = static_cast<klv::rt::ULong>(1000 + i), .vendor = 100u + 100u * static_cast<klv::rt::ULong>(i % 3),
                   .lines = {{.amount = 1000 + i, .job = "J1", .cost_code = "01-100M"}, {.amount = 250}}});
  ASSERT_EQ(klv::db::commit(), 0);
  const std::string database = klvdata::company_database_path(root / "co");
  close_company();
  const fs::path said = root / "said", posting = root / "posting";
  const pid_t pid = Child([&] {
    OpenAs("ADM");
    std::ofstream(posting) << "1";
    klv::ui::ScriptDriver s;
    s.answer("&OK");
    long rc = -1;
    try {
      rc = Post({1});
    } catch (const std::exception& e) {
      std::ofstream(said) << "thrown: " << e.what();
      return false;
    }
    std::ofstream out(said);
    for (const auto& box : s.messages()) out << box.text;
    return rc == 0;
  });
  ASSERT_GT(pid, 0);
  // The posting's transaction, once it has written to the posted invoices, the ledger or
  // the batch (a write lock on one of them), loses its session; the opening of the company
  // before it is left alone. Told by what it has written rather than by its age: on a fast
  // machine the whole posting takes less than the few hundred milliseconds an age would need.
  for (int i = 0; i < 3000 && !fs::exists(posting); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(posting));
  PGconn* c = PQconnectdb(database.c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  bool ended = false;
  for (int i = 0; i < 30000 && !ended; ++i) {
    PGresult* r = PQexec(c,
                         "SELECT count(pg_terminate_backend(p.pid)) FROM (SELECT DISTINCT l.pid FROM pg_locks l JOIN pg_class c "
                         "ON c.oid = l.relation WHERE l.database = (SELECT oid FROM pg_database WHERE datname = "
                         "current_database()) AND l.pid <> pg_backend_pid() AND l.mode = 'RowExclusiveLock' AND "
                         "upper(c.relname) IN ('APINV', 'GLTRANS', 'APINVB')) p");
    ended = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
    PQclear(r);
  }
  PQfinish(c);
  EXPECT_TRUE(ended);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(said);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, std::string("The connection to the database server ") + socket + " was lost. Nothing was posted.");

  OpenAs("ADM");
  EXPECT_EQ(APINV.records(), 0);
  EXPECT_EQ(APINVB.records(), kInvoices);
  EXPECT_EQ(GLTRANS.records(), 0);
  EXPECT_EQ(POSTLOG.records(), 0);
  klv::ui::ScriptDriver s;
  EXPECT_EQ(Post({1}), 99);
  s.verify_done();
  EXPECT_EQ(APINV.records(), kInvoices);
  ExpectBooksAgree();
  close_company();
}

TEST_F(PostingProcessesTest, TwoProcessesRunningTheGuardAtOnceNeverBothPost) {
  MakeCompany(root);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700}}});
  close_company();
  const fs::path claimed = root / "claimed", release = root / "release";

  const pid_t pid = Child([&] {
    OpenAs("BOB");
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    return klvap::PostingGuard("posting A/P Invoices", 9, false, [&] {
      std::ofstream(claimed) << "1";
      for (int i = 0; i < 12000 && !fs::exists(release); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      klvmisc::PostUnasked();
    });
  });
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 12000 && !fs::exists(claimed); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(claimed));

  OpenAs("ADM");
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  {
    klv::ui::ScriptDriver s;
    s.answer("&OK", "Right now Robert S. is posting A/P Invoices.|You may post when they are finished.");
    bool ran = false;
    EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false, [&] { ran = true; }));
    s.verify_done();
    EXPECT_FALSE(ran);
  }
  std::ofstream(release) << "1";
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(APINV.records(), 1);
  EXPECT_EQ(APINVB.records(), 0);
  NETUSER.clear();
  NET.UserID = "BOB";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  EXPECT_EQ(NET.Activity.clipped(), "");  // released when its posting ended
  ExpectBooksAgree();
}

// Another station's claim that is written but not yet committed when this station claims:
// this claim waits for it and is told who posts; it never finds the company idle.
TEST_F(PostingProcessesTest, AClaimBeingWrittenElsewhereMakesThisClaimWaitAndTellsWhoPosts) {
  MakeCompany(root);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700}}});
  close_company();
  const fs::path opened = root / "opened", claimed = root / "claimed", commit = root / "commit",
                 release = root / "release";

  const pid_t pid = Child([&] {
    OpenAs("BOB");
    if (!WaitFor(opened)) return false;
    klv::db::Transaction tx;
    if (tx.begin(10, {&NETUSER}) != 0) return false;
    if (!klvmisc::ClaimPosting("posting A/P Invoices").granted) return false;
    std::ofstream(claimed) << "1";
    if (!WaitFor(commit) || tx.commit() != 0) return false;
    if (!WaitFor(release)) return false;
    klvmisc::ReleasePosting();
    return true;
  });
  ASSERT_GT(pid, 0);
  OpenAs("ADM");
  std::ofstream(opened) << "1";
  ASSERT_TRUE(WaitFor(claimed));
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  // The other station commits its claim a moment after this claim began.
  std::thread committer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::ofstream(commit) << "1";
  });
  {
    klv::ui::ScriptDriver s;
    s.answer("&OK", "Right now Robert S. is posting A/P Invoices.|You may post when they are finished.");
    bool ran = false;
    EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false, [&] { ran = true; }));
    s.verify_done();
    EXPECT_FALSE(ran);
  }
  committer.join();
  EXPECT_EQ(RowsOf("ADM", "posting A/P Invoices").second, 0) << "the refused claim wrote nothing";
  std::ofstream(release) << "1";
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Released: this station posts.
  klv::ui::ScriptDriver s;
  s.answer("&Post", "Post 1 invoice batch (1)?").answer("&OK", "Posted invoice batch 1:");
  EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  EXPECT_EQ(APINV.records(), 1);
  EXPECT_EQ(APINVB.records(), 0);
  ExpectBooksAgree();
}

// Another station that holds what the posting must write under (on a company file its
// write lock, on the server the lock of the batch it imports into): past 2 seconds a
// window says what the posting waits for, and once that station lets go the window goes
// and the batch is posted.
TEST_F(PostingProcessesTest, APostingWaitingForAnotherStationsWriteSaysWhatItWaitsFor) {
  MakeCompany(root);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700}}});
  klv_test::AnsweringStation other = WriteHeldElsewhere(BatchOneHeld);
  const auto held = std::chrono::steady_clock::now();
  ClerkTagsBatchOne();
  const bool server = klv::db::is_server_path(klv::db::Database::path());
  std::chrono::milliseconds shown_after{0};
  std::string words;
  klv::ui::ScriptDriver s;
  // On a company file the posting's claim is what waits, before the question; on the
  // server the posting waits for the batch once the clerk agreed.
  if (server) s.answer("&Post", "Post 1 invoice batch (1)?");
  s.expect_window("Waiting for Another Station")
      .then([&](klv::ui::Window& w) {
        shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - held);
        words = w.control("?Waiting").shown();
        other.Go();
      });
  if (!server) s.answer("&Post", "Post 1 invoice batch (1)?");
  s.answer("&OK", "Posted invoice batch 1:");
  EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  EXPECT_EQ(other.End(), "let go");
  EXPECT_GE(shown_after.count(), 1900);
  EXPECT_EQ(words, server ? "Waiting for another station's import into batch 1."
                          : "Waiting for another station that is writing to the company's files.");
  const std::string seen = s.transcript_text();
  const auto closed = seen.find("close \"Waiting for Another Station\"");
  ASSERT_NE(closed, std::string::npos) << seen;
  EXPECT_LT(closed, seen.find("Posted invoice batch 1:")) << seen;
  EXPECT_EQ(APINV.records(), 1);
  EXPECT_EQ(APINVB.records(), 0);
  ExpectBooksAgree();
}

// The same station holds on past the posting's wait (the program's notice of who holds the
// company's files installed, as at its start): after the window the clerk is told, in a
// sentence under the posting's title and never by the data layer's code, what keeps the
// posting out, that nothing was posted and what to do; the batch stays unposted.
TEST_F(PostingProcessesTest, APostingBesideAnotherStationsWriteHeldPastItsWaitPostsNothingAndSaysWhy) {
  MakeCompany(root);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700}}});
  klv_test::AnsweringStation other = WriteHeldElsewhere(BatchOneHeld);  // until the posting has given up
  const LockNoticeInstalled notice;
  ClerkTagsBatchOne();
  const bool server = klv::db::is_server_path(klv::db::Database::path());
  klv::ui::ScriptDriver s;
  // On a company file the claim gives up before the question; on the server the posting,
  // once the clerk agreed, gives up waiting for the batch.
  if (server) s.answer("&Post", "Post 1 invoice batch (1)?");
  s.expect_window("Waiting for Another Station").answer("&OK");
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  other.Go();
  EXPECT_EQ(other.End(), "let go");
  ASSERT_NO_FATAL_FAILURE(ExpectPostingSaid(
      s, server ? "Invoices are being imported into batch 1 at another station.  Nothing was posted.|Please "
                  "try again when the import is finished."
                : "The company's files are in use: another station is writing to them and kept them "
                  "longer than this station waits. Nothing was posted.|Please try again when it has "
                  "finished."));
  EXPECT_EQ(APINV.records(), 0);
  EXPECT_EQ(APINVB.records(), 1);
  ExpectBooksAgree();
}

// Another station writes the batch's vendor and holds its transaction past the posting's
// wait (as a vendor form's save or a history save held up): on a company file the claim
// gives up; on the server the posting, at its write of the vendor's balance, is cancelled
// by the server (a lock time-out, as a deadlock it breaks). Either way the clerk is told in
// the posting's words, under its title, that nothing was posted (not that a change was not
// saved), and the raw rows show the batch unposted and the vendor as it was.
TEST_F(PostingProcessesTest, APostingKeptPastItsWaitByAVendorAnotherStationWritesSaysNothingWasPosted) {
  MakeCompany(root);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700}}});
  const long invoices = RawRowCount("APINV"), batches = RawRowCount("APINVB");
  klv_test::AnsweringStation other = WriteHeldElsewhere([] {  // held until the posting has given up
    APVENDOR.clear();
    APV.VendorID = 100;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) return std::string("no vendor");
    APV.Phone = "555-0100";
    return APVENDOR.put() != 0 ? std::string("not written") : std::string();
  });
  const LockNoticeInstalled notice;
  ClerkTagsBatchOne();
  const bool server = klv::db::is_server_path(klv::db::Database::path());
  klv::ui::ScriptDriver s;
  if (server) {
    s.answer("&Post", "Post 1 invoice batch (1)?").answer("&OK");
  } else {
    s.expect_window("Waiting for Another Station").answer("&OK");
  }
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  other.Go();
  EXPECT_EQ(other.End(), "let go");
  // In the words of the store the company is kept in (a server keeps records, not files).
  ASSERT_NO_FATAL_FAILURE(ExpectPostingSaid(
      s, server ? "Another station is writing the same records and kept them longer than this station waits. Nothing "
                  "was posted.|Please try again when it has finished."
                : "The company's files are in use: another station is writing to them and kept them longer "
                  "than this station waits. Nothing was posted.|Please try again when it has finished."));
  EXPECT_EQ(RawRowCount("APINV"), invoices);
  EXPECT_EQ(RawRowCount("APINVB"), batches);
  APVENDOR.clear();
  APV.VendorID = 100;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(APV.CurrentBalance.units(), 0);
  EXPECT_EQ(klv::rt::clip(APV.Phone.str()), "");
  ExpectBooksAgree();
}

// The company refuses one of the posting's writes, as a full disk or a refused key would
// (a trigger stands in for them), or its commit (on the server: a check deferred to the
// commit). The clerk reads one box under the posting's title: the posting could not be
// written and nothing was posted, the data layer's sentence after it where it has one,
// never its code or a form's words; every row the posting writes is as it was, read on a
// connection of the test's own.
TEST_F(PostingProcessesTest, APostingTheCompanyRefusesMidwaySaysNothingWasPostedAndPostsNothing) {
  struct Case {
    const char* name;
    const char* table;
    const char* events;
    const char* server_state;  // the refusal's state on the server
    bool at_commit;            // server only
  } cases[] = {
      {"posted invoice added on a full disk", "APINV", "INSERT", "disk_full", false},
      {"vendor balance refused as a duplicate key", "APVENDOR", "UPDATE", "unique_violation", false},
      {"ledger row added on a full disk", "GLTRANS", "INSERT", "disk_full", false},
      {"the commit refused", "POSTLOG", "INSERT", "disk_full", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "co");
    MakeCompany(root);
    const bool server = klv::db::is_server_path(klv::db::Database::path());
    if (c.at_commit && !server) {
      close_company();
      continue;  // the company file has no check deferred to its commit
    }
    AddBatch(1);
    AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700, .job = "J1", .cost_code = "01-100M"}}});
    AddInvoice(1, {.id = 6, .vendor = 300, .lines = {{.amount = 250}}, .prepaid = 1, .check_no = "9001",
                   .check_account = "1000"});
    {
      const auto own = klv_test::OwnConnection();
      ASSERT_TRUE(own);
      const std::string table = c.table;
      if (server) {
        own->exec(std::string("CREATE OR REPLACE FUNCTION klv_test_refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                              "RAISE EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = '") +
                  c.server_state + "'; END$$");
        own->exec(std::string(c.at_commit ? "CREATE CONSTRAINT TRIGGER klv_test_refuse AFTER "
                                          : "CREATE TRIGGER klv_test_refuse BEFORE ") +
                  c.events + " ON \"" + table + "\" " + (c.at_commit ? "DEFERRABLE INITIALLY DEFERRED " : "") +
                  "FOR EACH ROW EXECUTE FUNCTION klv_test_refuse()");
      } else {
        own->exec("CREATE TRIGGER klv_test_refuse BEFORE " + std::string(c.events) + " ON \"" + table +
                  "\" BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
      }
    }
    const std::string before = Snapshot();
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    klv_test::KeepBoxes s;
    EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
    ASSERT_EQ(s.boxes.size(), 1u) << klv_test::Boxes(s.boxes);
    const klv::ui::MessageBox& box = s.boxes.front();
    EXPECT_EQ(box.title, "Posting") << box.text;
    EXPECT_EQ(klv_test::BoxFault(box), "") << box.text;
    EXPECT_EQ(box.text.rfind("The posting could not be written to the company's files. Nothing was posted.", 0), 0u)
        << box.text;
    EXPECT_NE(box.text.find("|Please try again; if the posting is refused again, have the company's files looked at."),
              std::string::npos)
        << box.text;
    EXPECT_EQ(box.text.find("The change was not saved"), std::string::npos) << box.text;
    EXPECT_EQ(Snapshot(), before) << "nothing of the posting on file";
    EXPECT_EQ(RawRowCount("APINV"), 0);
    EXPECT_EQ(RawRowCount("APINVB"), 2);
    {
      const auto own = klv_test::OwnConnection();
      ASSERT_TRUE(own);
      own->exec(server ? "DROP TRIGGER klv_test_refuse ON \"" + std::string(c.table) + "\""
                       : std::string("DROP TRIGGER klv_test_refuse"));
    }
    ExpectBooksAgree();
    // Refused no more, the same batch posts whole.
    {
      klv::ui::ScriptDriver again;
      again.answer("&Post", "Post 1 invoice batch (1)?").answer("&OK", "Posted invoice batch 1:");
      EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, false));
      again.verify_done();
    }
    EXPECT_EQ(RawRowCount("APINV"), 2);
    ExpectBooksAgree();
    close_company();
  }
}

// On the server another station changes the job the posting moves costs onto, and commits
// while the posting waits to write the job's record: the posting's write finds the record
// changed since it read it and is refused whole. The clerk reads the posting's words (not
// "Record Changed By Another Station (89) Saving JCHeader", nor a form's "The change was
// not saved"); the other station's change stands, and nothing was posted.
TEST_F(PostingProcessesTest, AJobChangedAtAnotherStationAsThePostingWritesItSaysNothingWasPosted) {
  MakeCompany(root);
  if (!klv::db::is_server_path(klv::db::Database::path()))
    GTEST_SKIP() << "on a company file the posting's write lock keeps the job's writer out until it is done";
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700, .job = "J1", .cost_code = "01-100M"}}});
  close_company();
  klv_test::AnsweringStation other =
      klv_test::StartAnsweringStation("STATION-B", root, [this](const std::function<void()>& hold) {
        OpenAs("BOB");
        klv::db::Transaction tx;
        if (tx.begin_all(10) != 0) return std::string("not held");
        JCHEADER.clear();
        JCH.JobID = "J1";
        if (JCHEADER.get(JCHEADER.KeyJobID) != 0) return std::string("no job");
        JCH.JobName = "Riverside clinic";
        if (JCHEADER.put() != 0) return std::string("not written");
        hold();  // until the posting waits for the job's record
        const int rc = tx.commit();
        close_company();
        return std::to_string(rc);
      });
  other.WaitHeld();
  OpenAs("ADM");
  const auto watcher = klv_test::OwnConnection();
  ASSERT_TRUE(watcher);
  std::jthread go([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      klv::db::Statement& st = watcher->prepare(
          "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'");
      const std::int64_t waiting = st.step() ? st.column_int(0) : 0;
      st.reset();
      if (waiting > 0 || std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    other.Go();
  });
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  klv_test::KeepBoxes s;
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  go.join();
  EXPECT_EQ(other.End(), "0");
  ASSERT_EQ(s.boxes.size(), 1u) << klv_test::Boxes(s.boxes);
  const klv::ui::MessageBox& box = s.boxes.front();
  EXPECT_EQ(box.title, "Posting") << box.text;
  EXPECT_EQ(klv_test::BoxFault(box), "") << box.text;
  EXPECT_EQ(box.text, "The posting could not be written to the company's files. Nothing was posted.  Another station "
                      "changed this record after it was read here.|Please post again: the posting then reads what is "
                      "on file now.");
  EXPECT_EQ(RawRowCount("APINV"), 0);
  EXPECT_EQ(RawRowCount("APINVB"), 1);
  EXPECT_EQ(RawRowCount("GLTRANS"), 0);
  EXPECT_EQ(klv_test::OwnConnectionNumber("SELECT count(*) FROM \"JCHEADER\" WHERE \"JobName\" = 'Riverside clinic' "
                                          "AND \"TotalCostToDate\" = 0"),
            1)
      << "the other station's change stands, no cost moved";
  ExpectBooksAgree();
}

// One user on two stations: each has a row of its own. Signing in and out on one leaves
// the other's claim alone, and the claim of the other is a claim like any other's.
TEST_F(PostingProcessesTest, OneUserOnTwoStationsHasAClaimOnEach) {
  constexpr const char* kPassword = "two-stations-1";
  MakeCompany(root);
  ASSERT_EQ(klvdata::set_password("ADM", kPassword), 0);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 700}}});
  close_company();
  const fs::path claimed = root / "claimed", release = root / "release";

  const pid_t pid = Child([&] {
    OpenAs("ADM");
    if (!klvdata::sign_in("ADM", kPassword).ok) return false;
    if (!klvmisc::ClaimPosting("posting A/P Invoices").granted) return false;
    std::ofstream(claimed) << "1";
    if (!WaitFor(release)) return false;
    klvmisc::ReleasePosting();
    klvdata::sign_out();
    return true;
  });
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(claimed));

  OpenAs("ADM");
  ASSERT_TRUE(klvdata::sign_in("ADM", kPassword).ok);
  EXPECT_EQ(RowsOf("ADM", "posting A/P Invoices"), (std::pair{2, 1})) << "signing in kept the other's claim";
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  {
    klv::ui::ScriptDriver s;
    s.answer("&OK", "Right now Ada A. is posting A/P Invoices.|You may post when they are finished.");
    EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
    s.verify_done();
  }
  klvdata::sign_out();
  EXPECT_EQ(RowsOf("ADM", "posting A/P Invoices"), (std::pair{1, 1})) << "signing out kept the other's claim";
  ASSERT_TRUE(klvdata::sign_in("ADM", kPassword).ok);

  std::ofstream(release) << "1";
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station released its own claim";
  EXPECT_EQ(RowsOf("ADM", "posting A/P Invoices"), (std::pair{1, 0}));  // it signed out: this station's row is left
  {
    klv::ui::ScriptDriver s;
    s.answer("&Post", "Post 1 invoice batch (1)?").answer("&OK", "Posted invoice batch 1:");
    EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, false));
    s.verify_done();
  }
  EXPECT_EQ(APINV.records(), 1);
  ExpectBooksAgree();
  klvdata::sign_out();
}

}  // namespace

