// The check run from the check window: its refusals and questions, a run printed and
// posted, a run undone from the reprint window, a preview that posts nothing.
#include "klvap/checks/run/CheckRun.hpp"

#include "klvap/checks/run/CheckOptions.hpp"
#include "platform/report/previewer.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {
namespace {

// Each refusal ends the run with the window open and nothing of the run written.
TEST_F(RunOptionsTest, RefusalsLeaveTheBooksAndTheListsAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(RunOptionsTest&)> setup;
    std::function<void(ScriptDriver&)> before;  // steps before "&Print Checks"
    const char* caption;
    const char* text;    // the start of the message
    const char* answer;  // the button that ends the run
  };
  const Case cases[] = {
      {"the user may not post", [](RunOptionsTest& t) { t.UpdateUser([] { USR.MayPostAP = 0; }); }, {}, "Access Denied",
       "This user is not allowed to post Accounts Payable Checks.", "&OK"},
      {"no missing-accounts account",
       [](RunOptionsTest&) {
         SYSTEMS.clear();
         SYSTEMS.set();
         SYSTEMS.next();
         SYS.MissingAccounts = "8888";
         SYSTEMS.put();
       },
       {}, "Error", "The ''Missing Accounts'' account specified in your accounting setup screen", "&OK"},
      {"a closed period", {}, [](ScriptDriver& s) { s.type("?PostingFP", "1"); }, "Fiscal Period Closed",
       "The selected fiscal period is not open to new transactions.  Please Select Another", "&OK"},
      {"no such period",
       [](RunOptionsTest&) {
         GLFISCAL.clear();
         GLF.FiscalPeriod = 12;
         GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp);
         GLFISCAL.remove();
       },
       {}, "Invalid Fiscal Period", "The selected fiscal period is invalid.  Please Select Another", "&OK"},
      {"electronic payments without the bank set up",
       [](RunOptionsTest&) {
         PendingPayment(1, 0, 3);
         GLBANK.clear();
         GLBK.Account = "1000";
         GLBANK.get(GLBANK.KeyAccount);
         GLBK.RoutingNumber = "";
         GLBANK.put();
       },
       {}, "Incomplete Checking Account Setup",
       "Account 1000 has not been set up for|Electronic Funds Transfer (EFT).|Complete the EFT setup through GL "
       "Account|Entry before proceeding.",
       "&OK"},
      {"a check date outside the period", {}, [](ScriptDriver& s) { s.type("?CheckDate", "11/15/2026"); },
       "Date - Fiscal Period Mismatch",
       "The selected check date does not fall within the |selected fiscal period.  Are you sure you wish to|proceed?",
       "&No"},
      {"the export file not named",
       [](RunOptionsTest&) {
         JCLIMITS.clear();
         JCL.LimitID = 1;
         JCL.Report = "AP Check Export";
         JCL.ReportTitle = "AP Check Export";
         JCL.NameFrom = "1000";
         JCL.TypeB = 1;
         JCLIMITS.add();
       },
       {}, "Missing Filename, Proceed with Check Run?",
       "Account 1000 has been set up to export an|Account Reconciliation text file. However, the|Export Filename for "
       "account 1000 has not been set.||This can be corrected by going to Setup > Accounting|Options > Accounts "
       "Payable and clicking the \"Set Up|Account Reconciliation File Export\" button.||Do you wish to continue with "
       "this check run even|though the Account Reconciliation text file will|not be generated?",
       "&No"},
      {"more than the balance",
       [](RunOptionsTest& t) { t.UpdateUser([] { USR.ViewBankBalance = 1; }); }, {}, "Overdraft Warning",
       "You have selected to print checks totaling $1,250.00;|however, your account balance is only $0.00.|Do you "
       "wish to continue with the check run?",
       "&No"},
      {"another user posting",
       [](RunOptionsTest&) {
         NETUSER.clear();
         NET.UserID = "BOB";
         NET.CompanyID = "001";
         NETUSER.get(NETUSER.KeyUserCompany);
         NET.Activity = "posting A/P Invoices";
         NETUSER.put();
       },
       {}, "Please Wait ...", "Right now Robert S. is posting A/P Invoices.|You may print checks when they are finished.",
       "&OK"},
      {"nothing to pay",
       [](RunOptionsTest&) {
         APINVPMT.clear();
         while (APINVPMT.set() == 0 && APINVPMT.next() == 0) APINVPMT.remove();
       },
       {}, "No Vendors Selected", "No vendors have been selected for check printing.", "&OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.setup) c.setup(*this);
    const long ledger = Count(GLTRANS);
    const PaymentStates before = States();
    ScriptDriver s;
    if (c.before) c.before(s);
    s.press("?PrintChecks")
        .answer(c.answer, c.text)
        .then([&](Window& w) {
          EXPECT_EQ(w.title, "Check Printing") << "the window stays open";
          EXPECT_FALSE(klv::db::in_transaction());
        })
        .press("?Cancel");
    klvap::CheckOptions();
    s.verify_done();
    ASSERT_FALSE(s.messages().empty());
    EXPECT_EQ(s.messages().back().title, c.caption);
    EXPECT_EQ(Count(GLTRANS), ledger);
    EXPECT_EQ(States(), before);
    EXPECT_EQ(PrintedJobs(), 0);
  }
}

TEST_F(RunOptionsTest, AFuturePeriodBecomesCurrentEvenWhenTheRunStopsLater) {
  CURRENTFISCALPERIOD = 11;
  UpdateUser([] { USR.ViewBankBalance = 1; });
  ScriptDriver s;
  s.type("?PostingFP", "12")
      .press("?PrintChecks")
      .answer("&Yes",
              "  A future Fiscal Period (12 - 12/26) was selected.|  Would you like to set the Current Fiscal Period "
              "to|  this new Fiscal Period?")
      .answer("&No", "You have selected to print checks totaling")
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(CURRENTFISCALPERIOD, 12);
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(SYS.CurrentFiscalPeriod, 12);
  EXPECT_EQ(SYS.CurrentFPLabel.clipped(), "12/26");
}

TEST_F(RunOptionsTest, NegativeChecksAreListedAndLeftOut) {
  // Vendor 300's check comes out below zero.
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.InvoiceID == 3) {
      APIP.AmountPaid = -25;
      ASSERT_EQ(APINVPMT.put(), 0);
      break;
    }
  ScriptDriver s;
  s.then([](Window&) { EXPECT_EQ(ck::AvailableQueue.records(), 2); })
      .press("?PrintChecks")
      .answer("&OK",
              "Some invoices which were selected for payment will not be paid |during this check run.  This is "
              "because the total amount of the |check would turn out to be less than zero.  Below is a list of |the "
              "vendors that will be skipped.||          Vendor 300 - -$25.00")
      // The run goes on to the check stock.
      .expect_window("Switch to Check Stock!")
      .press("?CancelRun")
      .answer("&Yes")
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States().posted, 0);
}

// A run printed to the file printer, confirmed and posted: the payments posted, one cash
// row per check, the per-check files attached and gone from the run folder.
TEST_F(RunOptionsTest, APrintedAndConfirmedRunIsPostedAndAttached) {
  const long ledger = Count(GLTRANS);
  ScriptDriver s;
  s.press("?PrintChecks")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .answer("&Yes", "Did all checks print properly?")
      .expect_window("Switch to Plain Paper!")
      .press("?Continue");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.posted = 3}));
  EXPECT_GE(PrintedJobs(), 1);
  // One cash row per check, numbered from 1001.
  std::vector<std::string> checks;
  GLTRANS.clear();
  ASSERT_EQ(GLTRANS.set(), 0);
  while (GLTRANS.next() == 0)
    if (GLT.AccountNumber == "1000" && !GLT.CheckNo.clipped().empty()) checks.push_back(GLT.CheckNo.clipped());
  std::sort(checks.begin(), checks.end());
  EXPECT_EQ(checks, (std::vector<std::string>{"1001", "1002", "1003"}));
  EXPECT_GT(Count(GLTRANS), ledger);
  ExpectBooksAgree();
  // The check files went to the attachments; the run's folder keeps none of them.
  long attached = 0;
  IMAGES.clear();
  if (IMAGES.set() == 0)
    while (IMAGES.next() == 0) attached += IMG.Type.clipped() == "GLTrans";
  EXPECT_GE(attached, 3);
  for (const auto& e : fs::directory_iterator(ck::RunPdfFolder())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.rfind("Check", 0) == 0 || name.rfind("Voucher", 0) == 0 || name.rfind("Cont", 0) == 0) << name;
  }
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  EXPECT_EQ(OwnRow().Activity.clipped(), "");
  EXPECT_FALSE(klv::db::in_transaction());
}

// The lien waivers of a posted run: the payments of one check and job add up in one
// waiver, cut off at the latest invoice date, its cost code from the payment's invoice;
// the previous run's waivers are no longer the current run's.
TEST_F(RunOptionsTest, APostedRunMakesItsLienWaivers) {
  AddBatch(2);
  AddInvoice(2, {.id = 4, .vendor = 300, .date = klv::rt::date(11, 25, 2026), .lines = {{.amount = 10000}}});
  ASSERT_EQ(Post({2}), 99);
  for (const klv::rt::Long id : {3, 4}) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.JobID = "J1";
    API.CostCode = id == 3 ? "01-100M" : "02-200S";
    ASSERT_EQ(APINV.put(), 0);
  }
  // Vendor 300's pending payment of invoice 3 on job J1, and one of invoice 4.
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.InvoiceID == 3) {
      APIP.JobID = "J1";
      ASSERT_EQ(APINVPMT.put(), 0);
      break;
    }
  PendingPayment(4, 10000, 0, "", "J1");
  APVENDOR.clear();
  APV.VendorID = 300;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.PrintLienWaiver = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  APLIEN.clear();
  APLW.RecordID = 1;
  APLW.VendorID = 100;
  APLW.CheckNumber = "900";
  APLW.CurrentRun = 1;
  ASSERT_EQ(APLIEN.add(), 0);

  ScriptDriver s;
  s.press("?PrintChecks")
      .press("?Continue")
      .answer("&Yes", "Did all checks print properly?")
      .press("?Continue")
      .answer("&No", "Do you wish to print lien waivers at this time?");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States().posted, 4);
  std::vector<APLIEN_Record> current;
  APLIEN.clear();
  ASSERT_EQ(APLIEN.set(), 0);
  while (APLIEN.next() == 0)
    if (APLW.CurrentRun == 1) current.push_back(APLW);
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0].VendorID, 300u);
  EXPECT_EQ(current[0].CheckNumber.clipped(), "1003");
  EXPECT_EQ(current[0].JobID.clipped(), "J1");
  EXPECT_EQ(current[0].Amount.units(), 35000);
  EXPECT_EQ(current[0].CutoffDate, klv::rt::date(11, 25, 2026));
  EXPECT_EQ(current[0].CheckDate, kToday);
  EXPECT_EQ(current[0].CostCode.clipped(), "01-100M");
  EXPECT_EQ(Count(APLIEN), 2) << "the earlier waiver stays, no longer current";
}

// "&No", then "Undo Check Run": everything the printing wrote is taken back, the files
// of the run go, the numbers come from the account again.
TEST_F(RunOptionsTest, AnUndoneRunLeavesNothingButThePaper) {
  const std::string before = Snapshot();
  ScriptDriver s;
  s.press("?PrintChecks")
      .press("?Continue")
      .answer("&No", "Did all checks print properly?")
      .expect_window("Reprint Checks")
      .press("?UndoRun")
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_FALSE(klv::db::in_transaction());
        EXPECT_EQ(ck::AvailableQueue.records(), 3) << "the list is built again";
        EXPECT_EQ(States().marked, 3);
        EXPECT_EQ(States().printed, 0);
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_GE(PrintedJobs(), 1);
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before)) << "no row of the run is left";
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  for (const auto& e : fs::directory_iterator(ck::RunPdfFolder())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.rfind("Check", 0) == 0 || name.rfind("Voucher", 0) == 0) << name;
  }
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
}

TEST_F(RunOptionsTest, APreviewPostsNothingAndKeepsTheWindowOpen) {
  USERFILE.clear();
  APVENDOR.clear();
  APV.VendorID = 100;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.PrintLienWaiver = 1;  // a waiver would be made by a posted run
  ASSERT_EQ(APVENDOR.put(), 0);
  const std::string before = Snapshot();
  ScriptDriver s;
  s.press("?Preview")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      // The previewer shows the checks; leaving it goes on to the plain paper.
      .expect_window("PrintAPLaser")
      .press(klv::report::preview_equates::EXIT)
      .expect_window("Switch to Plain Paper!")
      .press("?Continue")
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
        EXPECT_EQ(OwnRow().Activity.clipped(), "posting A/P Checks") << "the open window's activity";
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before));
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_EQ(Count(APLIEN), 0);
}

}  // namespace
}  // namespace run_options_test
