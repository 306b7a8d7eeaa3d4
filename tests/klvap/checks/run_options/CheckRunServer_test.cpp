// A check run on a company whose data is on the database server, in a process of its own,
// killed while its clerk answers "Did all checks print properly?": meanwhile another
// station saves an invoice without waiting (the run locks its own rows only, where the
// embedded engine's run holds the company's write lock: CheckRunProcesses_test.cpp);
// reopened, nothing of the run is kept, the invoice is, and the next check window says
// which check numbers may have printed. Run against the test server only.
#include <cstdlib>

#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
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
           "printing checks again.")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  ExpectBooksAgree();
}

// The connection lost as the checks are printed: the run is undone and the clerk is told
// why, where the window came back as if the printing had been cancelled.
TEST_F(CheckRunServerTest, AConnectionLostAsTheChecksPrintUndoesTheRunWithAWord) {
  const auto print = ck::PrintingRoutines().PrintAPChecks;
  ck::PrintingRoutines().PrintAPChecks = [print, company = root / "co"](int mode) {
    EXPECT_EQ(klv_test::lose_server_connections(company), "");
    return print(mode);
  };
  // The loss is told once as the checks' rows fail (not once a check), once as the
  // printing's view fails, and the run's end after it; each box whole, without a code.
  const std::string lost = "The connection to the database server " + klv_test::test_server() + " was lost.";
  ScriptDriver s;
  s.press("?PrintChecks")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .answer("&OK", lost + "|The change was not saved; nothing of it was written.")
      .answer("&OK", lost + "|This station could not open the current VIEW. Filter and Range Limits ignored.")
      .answer("&OK", "The checks could not be printed, so this check run was undone: no payment was marked or posted, "
                     "and the check and voucher numbers stay as they were.|" + lost)
      .then([](Window& w) { EXPECT_EQ(w.title, "Check Printing"); })
      .press("?Cancel");
  klvap::CheckOptions();
  ck::PrintingRoutines().PrintAPChecks = print;
  s.verify_done();
  for (const klv::ui::MessageBox& box : s.messages()) {
    EXPECT_NE(box.title.find_first_not_of(' '), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("Error: ("), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("(373254)"), std::string::npos) << box.text;
  }
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  ExpectNoPrintRunLeft();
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
  PrintAndConfirm(s, "Posted 3 checks (1001 to 1003) from account 1000,|total $1,250.00,|into fiscal period "
                     "12/26.|Journal ");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.posted = 3}));
  ExpectNoPrintRunLeft();
  ExpectBooksAgree();
}

}  // namespace
}  // namespace run_options_test
