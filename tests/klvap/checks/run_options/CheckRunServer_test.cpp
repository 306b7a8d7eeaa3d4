// A check run on a company whose data is on the database server, in a process of its own,
// killed while its clerk answers "Did all checks print properly?": meanwhile another
// station saves an invoice without waiting (the run locks its own rows only, where the
// embedded engine's run holds the company's write lock: CheckRunProcesses_test.cpp);
// reopened, nothing of the run is kept, the invoice is, and the next check window says
// which check numbers may have printed. And the station's sessions ended (as a restart of
// the server ends them) at each step of a run: one box whole for the loss, and the raw rows
// afterwards the whole run posted or nothing of it. Run against the test server only.
#include <libpq-fe.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "check_run_child.hpp"

namespace run_options_test {
namespace {

class CheckRunServerTest : public CheckRunChildTest {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KLV_TEST_PG");
    ASSERT_TRUE(s && *s) << "no test server: run through scripts/pg-server or ctest";
    RunOptionsTest::SetUp();
    ASSERT_TRUE(klv::db::is_server_path(klv::db::Database::path()));
  }
};

// While it lives, the printing of the checks first runs `before`; the printing as it was
// is given back as it goes.
class BeforeThePrinting {
 public:
  explicit BeforeThePrinting(std::function<void()> before) : print_(ck::PrintingRoutines().PrintAPChecks) {
    ck::PrintingRoutines().PrintAPChecks = [print = print_, before = std::move(before)](int mode) {
      before();
      return print(mode);
    };
  }
  ~BeforeThePrinting() { ck::PrintingRoutines().PrintAPChecks = print_; }
  BeforeThePrinting(const BeforeThePrinting&) = delete;
  BeforeThePrinting& operator=(const BeforeThePrinting&) = delete;

 private:
  std::function<int(int)> print_;
};

// Ends every session of the company on the server.
std::function<void()> LoseConnectionsOf(const fs::path& company) {
  return [company] { EXPECT_EQ(klv_test::lose_server_connections(company), ""); };
}

// The check window, after what `s` answered, back on its three checks and closed; `s` run
// to its end.
void BackOnTheThreeChecks(ScriptDriver& s) {
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Check Printing");
     EXPECT_EQ(ck::AvailableQueue.records(), 3);
   }).press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
}

TEST_F(CheckRunServerTest, AnInvoiceIsSavedBesideARunKilledAtTheQuestion) {
  const long jobs = PrintedJobs();
  const pid_t pid = StartRun(ToTheQuestion(), [&] {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
  });

  // Another station enters an invoice while the clerk thinks: its save (the invoice and
  // its line in one transaction, then the form's copies of the unposted files) waits for
  // nothing the run holds, even with a short time-out.
  USERID = "BOB";
  klvmisc::InstallLockNotice();
  klv::db::connection().set_busy_timeout(300);
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(1, {&APINVB, &APDETB}), 0);
    AddInvoice(7, {.id = 70, .vendor = 300, .lines = {{.amount = 4321}}});
    ASSERT_EQ(tx.commit(), 0) << klv::db::error();
  }
  EXPECT_EQ(klv::db::copy_table(APINVB, klvap::invoices::InvoiceCopyName), 0) << klv::db::error();
  EXPECT_EQ(klv::db::copy_table(APDETB, klvap::invoices::LineCopyName), 0) << klv::db::error();
  // What other stations see meanwhile: the invoice, and nothing of the run's transaction.
  const std::string seen = Snapshot();
  klv::db::set_lock_explainer({});
  klv::db::connection().set_busy_timeout(10000);

  Kill(pid);
  EXPECT_GT(PrintedJobs(), jobs) << "the checks went to the printer";

  // The server rolled the run back: the company is as the other station left it.
  close_company();
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  USERID = "ADM";
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(seen)) << "no row of the run was kept";
  EXPECT_EQ(States().posted + States().printed, 0);  // the dead run's marks go at the next window
  APINVB.clear();
  APIB.InvoiceID = 70;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  EXPECT_EQ(APIB.ApprovedAmount.units(), 4321);
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::InvoiceCopyName), 1);

  // The next check window tells which numbers may have printed, then lists the same checks.
  ScriptDriver s;
  s.answer("&OK",
           "The last check run for account 1000 ended before it was posted, so nothing of it was saved.|These "
           "numbers may have printed:|Checks 1001 to 1003||Void or destroy any checks printed with them before "
           "printing checks again.");
  BackOnTheThreeChecks(s);
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  ExpectBooksAgree();
}

// The connection lost as the checks are printed: the run is undone and the clerk is told
// why, where the window came back as if the printing had been cancelled.
TEST_F(CheckRunServerTest, AConnectionLostAsTheChecksPrintUndoesTheRunWithAWord) {
  const BeforeThePrinting losing(LoseConnectionsOf(root / "co"));
  // One box for the loss, the run's end, whole and without a code: none for each check's
  // row that could not be written, none for the printing's view of them (nothing printed).
  const std::string lost = "The connection to the database server " + klv_test::test_server() + " was lost";
  ScriptDriver s;
  s.press("?PrintChecks")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .answer("&OK", lost + ", so this check run was undone: no payment was marked or posted, and the check and "
                     "voucher numbers stay as they were.")
      .then([](Window& w) { EXPECT_EQ(w.title, "Check Printing"); })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_EQ(s.messages().front().title, "Check Run Undone");
  EXPECT_EQ(s.messages().front().text.find('|'), std::string::npos) << "no numbers printed";
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

// The same in a preview: one box, and the window as it was.
TEST_F(CheckRunServerTest, AConnectionLostAsThePreviewPrintsEndsItWithOneBox) {
  const BeforeThePrinting losing(LoseConnectionsOf(root / "co"));
  ScriptDriver s;
  s.press("?Preview")
      .expect_window("Preview Checks")
      .press("?Continue")
      .answer("&OK", "The connection to the database server " + klv_test::test_server() +
                         " was lost, so the preview of the check run was ended: nothing was marked or posted.");
  BackOnTheThreeChecks(s);
  EXPECT_EQ(s.messages().size(), 1u);
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_EQ(Count(APCPRINT), 0);
  ExpectBooksAgree();
}

// The connection lost before the check window opens (the server restarted a while ago) and
// made again since: a run that then prints well is posted, not undone for the old loss.
TEST_F(CheckRunServerTest, ARunPrintedWellAfterAConnectionLostAndMadeAgainIsPosted) {
  ASSERT_EQ(klv_test::lose_server_connections(root / "co"), "");
  EXPECT_THROW(klv::db::connection().exec("SELECT 1"), klv::db::DbError);  // the loss found
  klv::db::connection().exec("SELECT 1");                                  // connected again
  ASSERT_NE(klv::db::connection_lost(), "");
  ScriptDriver s;
  PrintAndConfirm(s, "Posted 3 checks (1001 to 1003) from account 1000, total $1,250.00, into fiscal period "
                     "12/26.|Journal ");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.posted = 3}));
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

// ---- a connection lost at each step of a run -------------------------------------------

// Which of the station's sessions end: all of them, as a restart of the server ends them;
// its own connection only (the one the run writes through); or the others only (the check
// run lock's and the other sessions the station keeps beside it).
enum class Cut { All, Main, Others };
// Where the run is when they end: the clerk choosing on the window, at the question before
// the backup ahead of the posting, as the checks' rows are built for printing, while "Did
// all checks print properly?" is up, and while "Switch to Plain Paper!" is up, right before
// the posting's writes.
enum class Step { Choosing, Backup, Printing, Question, Posting };

// How the run ends: it goes on and posts (sessions beside the run's own, ended while idle,
// are made again as they are next used), or it is undone with its own box.
enum class End { Posted, Undone };

struct LostAt {
  Step step;
  Cut cut;
  End end;
};

std::string Name(const ::testing::TestParamInfo<LostAt>& i) {
  static const char* steps[] = {"Choosing", "Backup", "Printing", "Question", "Posting"};
  static const char* cuts[] = {"AllSessions", "ItsConnection", "OtherSessions"};
  return std::string(steps[static_cast<int>(i.param.step)]) + cuts[static_cast<int>(i.param.cut)];
}

constexpr const char* kMainName = "klv-run-station";

// Ends the sessions of the company's database as `cut` says; answers the server's error, or
// empty. The station's own connection is told apart by the name it was given.
std::string EndSessions(const fs::path& company, Cut cut) {
  PGconn* other = PQconnectdb(klvdata::company_database_path(company).c_str());
  std::string error;
  if (PQstatus(other) != CONNECTION_OK) {
    error = PQerrorMessage(other);
  } else {
    // The sessions end, and are waited for to be gone, as after a restart the server is
    // back before the clerk's next click.
    const char* param[] = {kMainName, cut == Cut::All ? "all" : cut == Cut::Main ? "main" : "others"};
    PGresult* r = PQexecParams(other,
                               "SELECT coalesce(string_agg(pid::text, ','), '') FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid() AND ($2 = 'all' OR "
                               "(application_name = $1) = ($2 = 'main'))",
                               2, nullptr, param, nullptr, nullptr, 0);
    std::string pids;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
    else pids = PQgetvalue(r, 0, 0);
    PQclear(r);
    if (error.empty() && pids.empty()) error = "no session ended";
    if (error.empty()) {
      const char* ending[] = {pids.c_str()};
      r = PQexecParams(other, "SELECT count(pg_terminate_backend(p)) FROM unnest(string_to_array($1, ',')::int[]) p", 1,
                       nullptr, ending, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
      PQclear(r);
    }
    for (int i = 0; i < 500 && error.empty(); ++i) {
      const char* ended[] = {pids.c_str()};
      r = PQexecParams(other, "SELECT count(*) FROM pg_stat_activity WHERE pid = ANY(string_to_array($1, ',')::int[])",
                       1, nullptr, ended, nullptr, nullptr, 0);
      const bool gone = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) == "0";
      PQclear(r);
      if (gone) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  PQfinish(other);
  return error;
}

class CheckRunLostTest : public CheckRunServerTest, public ::testing::WithParamInterface<LostAt> {};

// Each box read whole: a title, a sentence that ends as one, no code of the engine or the
// run time in parentheses; the connection lost told at most once.
void ExpectBoxesWhole(const std::vector<klv::ui::MessageBox>& boxes) {
  const std::regex code(R"(\(-?[0-9]+\))");
  int lost = 0;
  for (const klv::ui::MessageBox& box : boxes) {
    EXPECT_NE(box.title.find_first_not_of(' '), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("Error: ("), std::string::npos) << box.text;
    EXPECT_FALSE(std::regex_search(box.text, code)) << box.text;
    const auto last = box.text.find_last_not_of(' ');
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(std::string(".?!").find(box.text[last]), std::string::npos) << "cut: " << box.text;
    lost += box.text.find("was lost") != std::string::npos;
  }
  EXPECT_LE(lost, 1) << "the connection lost told more than once";
}

TEST_P(CheckRunLostTest, TheRunEndsWithOneBoxOrGoesOnAndTheBooksHold) {
  const LostAt at = GetParam();
  UpdateUser([] { USR.BackupBeforePosting = 1; });
  klv::db::connection().exec(std::string("SET application_name = '") + kMainName + "'");
  const fs::path company = root / "co";
  const auto cut = [&] { EXPECT_EQ(EndSessions(company, at.cut), ""); };
  std::optional<BeforeThePrinting> cutting;
  if (at.step == Step::Printing) cutting.emplace(cut);
  const std::string lost = "The connection to the database server " + klv_test::test_server() + " was lost";
  const std::string posted = "Posted 3 checks (1001 to 1003) from account 1000,";
  ScriptDriver s;
  s.then([&](Window& w) {
    EXPECT_EQ(w.title, "Check Printing");
    if (at.step == Step::Choosing) cut();
  });
  // A check date outside the posting period is asked about right before the backup.
  if (at.step == Step::Backup) s.type("?CheckDate", "11/30/26");
  s.press("?PrintChecks");
  if (at.step == Step::Backup) s.then([&](Window&) { cut(); }).answer("&Yes", "does not fall within");
  s.expect_window("Switch to Check Stock!").press("?Continue");
  const bool undone = at.end != End::Posted;
  if (at.step == Step::Printing && undone) {
    s.answer("&OK", lost + ", so this check run was undone: no payment was marked or posted").press("?Cancel");
  } else {
    // Run while the question is up (the windows of the printing before it let it wait).
    if (at.step == Step::Question) s.expect_window("Check Printing").then([&](Window&) { cut(); });
    s.answer("&Yes", "Did all checks print properly?").expect_window("Switch to Plain Paper!");
    if (at.step == Step::Posting) s.then([&](Window&) { cut(); });
    s.press("?Continue");
    if (at.end == End::Undone)
      s.answer("&OK", lost + ", so this check run was undone: no payment was marked or posted").press("?Cancel");
    else
      s.answer("&OK", posted);
  }
  try {
    klvap::CheckOptions();
  } catch (...) {
    ADD_FAILURE() << s.transcript_text();
    throw;
  }
  s.verify_done();
  ExpectBoxesWhole(s.messages());
  if (undone) {
    EXPECT_EQ(s.messages().back().title, "Check Run Undone");
  }

  // The raw rows: the whole run posted, or nothing of it; no work row, no note of a run
  // under way (the next window has nothing to tell), the ledger's invariants.
  close_company();
  open_company(company);
  klv::rt::fix_clock(kToday, 1);
  EXPECT_EQ(States(), undone ? (PaymentStates{.pending = 3}) : (PaymentStates{.posted = 3}));
  long checks = 0;
  APCHIST.clear();
  if (APCHIST.set() == 0)
    while (APCHIST.next() == 0) ++checks;
  EXPECT_EQ(checks, undone ? 0 : 3) << "check history";
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  EXPECT_EQ(GLM.NextCheckNo, undone ? 1001 : 1004);
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  EXPECT_EQ(Count(APCPRINT), 0) << "work rows of the print run";
  EXPECT_EQ(ck::APCPrintRunID, 0);
  // Numbers reserved through a session the server ended with the others cannot be given
  // back through it: they are left to this program's end (they hold back their numbers
  // only). Else none is left.
  for (const klv::db::ReservationRow& r : klv::db::reservations()) {
    EXPECT_TRUE(at.cut == Cut::All && r.pid == ::getpid()) << r.reservation.table << " " << r.reservation.number;
  }
  ExpectBooksAgree();
}

// The run's own connection (or every session) ended once the run's transaction is open
// undoes it with one box; before it, or only the sessions beside it, the run goes on.
INSTANTIATE_TEST_SUITE_P(
    EachStep, CheckRunLostTest,
    ::testing::Values(LostAt{Step::Choosing, Cut::All, End::Posted}, LostAt{Step::Choosing, Cut::Main, End::Posted},
                      LostAt{Step::Choosing, Cut::Others, End::Posted}, LostAt{Step::Backup, Cut::All, End::Posted},
                      LostAt{Step::Backup, Cut::Main, End::Posted}, LostAt{Step::Backup, Cut::Others, End::Posted},
                      LostAt{Step::Printing, Cut::All, End::Undone}, LostAt{Step::Printing, Cut::Main, End::Undone},
                      LostAt{Step::Printing, Cut::Others, End::Posted}, LostAt{Step::Question, Cut::All, End::Undone},
                      LostAt{Step::Question, Cut::Main, End::Undone},
                      LostAt{Step::Question, Cut::Others, End::Posted},
                      LostAt{Step::Posting, Cut::All, End::Undone}, LostAt{Step::Posting, Cut::Main, End::Undone},
                      LostAt{Step::Posting, Cut::Others, End::Posted}),
    Name);

}  // namespace
}  // namespace run_options_test
