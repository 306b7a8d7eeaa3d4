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
              "vendors that will be skipped.||          Vendor 300: -$25.00")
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
  // What was posted, as the other postings say it.
  PrintAndConfirm(s, "Posted 3 checks (1001 to 1003) from account 1000, total $1,250.00, into fiscal period "
                     "12/26.|Journal ");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(s.messages().back().title, "Posting Complete");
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
  ExpectNoPrintRunLeft();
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
      .answer("&OK", "Posted 3 checks (1001 to 1003) from account 1000, total $1,350.00,")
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
        ExpectNoPrintRunLeft();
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

// The cash rows of the checking account: check number and vendor, in ledger order.
std::vector<std::pair<std::string, long>> CashRows() {
  std::vector<std::pair<std::string, long>> rows;
  GLTRANS.clear();
  if (GLTRANS.set() == 0)
    while (GLTRANS.next() == 0)
      if (GLT.AccountNumber == "1000" && !GLT.CheckNo.clipped().empty())
        rows.emplace_back(GLT.CheckNo.clipped(), static_cast<long>(GLT.VendorID));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Removes the pending payments of the checks (hand 0), with their shares: only the hand
// payments stay pending.
void DropCheckPayments() {
  std::vector<klv::rt::Long> drop;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.Posted == 0 && APIP.HandCheck == 0) drop.push_back(APIP.RecordID);
  for (const klv::rt::Long id : drop) {
    APINVPMT.clear();
    APIP.RecordID = id;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    const klv::rt::Long invoice = APIP.InvoiceID;
    const Cents paid = APIP.AmountPaid.units();
    ASSERT_EQ(APINVPMT.remove(), 0);
    APDETPMT.clear();
    APDP.APIPID = id;
    ASSERT_EQ(APDETPMT.set(APDETPMT.KeyAPIPID, APDETPMT.KeyAPIPID), 0);
    ASSERT_EQ(APDETPMT.next(), 0);
    const klv::rt::Long detail = APDP.DetailID;
    ASSERT_EQ(APDETPMT.remove(), 0);
    APDETAIL.clear();
    APD.DetailID = detail;
    ASSERT_EQ(APDETAIL.get(APDETAIL.KeyDetailID), 0);
    APD.PendingPayments.set_units(APD.PendingPayments.units() - paid);
    ASSERT_EQ(APDETAIL.put(), 0);
    APINV.clear();
    API.InvoiceID = invoice;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.PendingPayments.set_units(API.PendingPayments.units() - paid);
    ASSERT_EQ(APINV.put(), 0);
  }
}

// The hand payments the window lists are posted with the run: with checks printed, and
// alone ("&Post Hand Payments"). The hand check and each vendor's card payment get a cash
// row each.
TEST_F(RunOptionsTest, TheListedHandPaymentsArePostedWithTheRun) {
  struct Case {
    const char* what;
    bool hand_only;
    std::vector<std::pair<std::string, long>> cash;
  };
  const Case cases[] = {
      {"with the checks", false, {{"1001", 100}, {"1002", 200}, {"1003", 300}, {"777", 100}, {"Card", 200}, {"Card", 300}}},
      {"hand payments only", true, {{"777", 100}, {"Card", 200}, {"Card", 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    AddBatch(2);
    AddInvoice(2, {.id = 4, .vendor = 100, .lines = {{.amount = 15000}}});
    AddInvoice(2, {.id = 5, .vendor = 200, .lines = {{.amount = 8000}}});
    AddInvoice(2, {.id = 6, .vendor = 300, .lines = {{.amount = 2000}}});
    ASSERT_EQ(Post({2}), 99);
    PendingPayment(4, 15000, 1, "777");
    PendingPayment(5, 8000, 2, "Card");
    PendingPayment(6, 2000, 2, "Card");
    if (c.hand_only) DropCheckPayments();
    ScriptDriver s;
    s.then([&](Window& w) {
      EXPECT_EQ(ck::HandPaymentQueue.records(), 3);
      EXPECT_EQ(w.control("?PrintChecks").text,
                c.hand_only ? "&Post Hand Payments" : "&Print Checks / Post Hand Payments");
    });
    s.press("?PrintChecks");
    if (!c.hand_only) s.press("?Continue").answer("&Yes", "Did all checks print properly?").press("?Continue");
    // Behind the word of what was posted, the window shows it gone (the first look after
    // the plain paper is the message's).
    if (!c.hand_only) {
      s.then([&](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_FALSE(w.control("?HandList").visible());
        EXPECT_EQ(ck::HandPaymentQueue.records(), 0);
        EXPECT_EQ(trimmed(w.control("?TotalChecks").shown()), "0");
        EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1004");
      });
    }
    s.answer("&OK", c.hand_only ? "Posted 3 hand payments from account 1000,"
                                : "Posted 3 checks (1001 to 1003) and 3 hand payments from account 1000,");
    klvap::CheckOptions();
    s.verify_done();
    EXPECT_EQ(States(), (PaymentStates{.posted = c.hand_only ? 3 : 6}));
    EXPECT_EQ(CashRows(), c.cash);
    ExpectBooksAgree();
    for (const klv::rt::Long invoice : {4, 5, 6}) {
      APINV.clear();
      API.InvoiceID = invoice;
      ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
      EXPECT_EQ(API.PendingPayments.units(), 0) << invoice;
      EXPECT_EQ(API.PayStatusFlag.clipped(), "P") << invoice;
    }
    // Nothing is left to list: the next window shows no hand payment.
    ck::BuildHandPaymentList();
    EXPECT_EQ(ck::HandPaymentQueue.records(), 0);
  }
}

// Behind "Posting Complete" the window shows the books after the posting: the account's
// balance read again (the run's checks taken from it), and the counts and the highest
// check number needed taken from what is left to print, which is nothing in the run
// list; the highest number is then the account's next one. For all checks and for two
// selected vendors (the third's check stays listed, not in the run).
TEST_F(RunOptionsTest, BehindPostingCompleteTheWindowShowsTheBooksAfterThePosting) {
  struct Case {
    const char* what;
    bool select;
    const char* balance;  // 0.00 before, less the run's checks
    const char* next;
    const char* posted;
  };
  const Case cases[] = {
      {"all checks", false, "-1,250.00", "1004", "Posted 3 checks (1001 to 1003) from account 1000,"},
      {"two selected vendors", true, "-1,000.00", "1003", "Posted 2 checks (1001 to 1002) from account 1000,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    UpdateUser([] { USR.ViewBankBalance = 1; });
    ScriptDriver s;
    s.then([&](Window& w) {
      EXPECT_EQ(trimmed(w.control("?AccountBalance").shown()), "0.00");
      EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1003");
    });
    if (c.select)
      s.tick("?SelectVendor").double_click("?AvailableList", 1).double_click("?AvailableList", 1).then([](Window& w) {
        EXPECT_EQ(trimmed(w.control("?TotalChecks").shown()), "2");
        EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1002");
      });
    s.press("?PrintChecks").answer("&Yes", "your account balance is only $0.00.");
    s.press("?Continue").answer("&Yes", "Did all checks print properly?").press("?Continue");
    s.then([&](Window& w) {
      EXPECT_EQ(w.title, "Check Printing");
      EXPECT_EQ(trimmed(w.control("?AccountBalance").shown()), c.balance);
      EXPECT_EQ(trimmed(w.control("?TotalChecks").shown()), "0");
      EXPECT_EQ(trimmed(w.control("?TotalEFT").shown()), "0");
      EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), c.next);
      EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), c.next);
      EXPECT_EQ(w.control("?PayList").row_count(), 0) << "the run's checks are paid";
      EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts2").shown()), "");
      EXPECT_EQ(w.control("?AvailableList").row_count(), c.select ? 1 : 0);
    });
    s.answer("&OK", c.posted);
    klvap::CheckOptions();
    s.verify_done();
    EXPECT_EQ(States(), (PaymentStates{.pending = c.select ? 1 : 0, .posted = c.select ? 2 : 3}));
    ExpectBooksAgree();
  }
}

// A printer that is not there: every printing sent to it fails as the print system says.
void NoPrinter() {
  previewkit::process_printer().open = [](const std::string&) -> std::unique_ptr<rpt::Printer> {
    struct Missing : rpt::Printer {
      std::string name() const override { return {}; }
      bool makes_copies() const override { return true; }
      int print_file(const std::string&, const rpt::PrintJob&) override {
        throw rpt::PrintError("No printer is set up to print to.");
      }
    };
    return std::make_unique<Missing>();
  };
}

// A printing that reaches no printer has failed: the run is undone, nothing marked or
// posted, the numbers as the account gives them, and the user is told why; on the first
// printing and on a reprint alike.
TEST_F(RunOptionsTest, APrintingThatReachesNoPrinterUndoesTheRun) {
  struct Case {
    const char* what;
    std::function<void(ScriptDriver&)> to_failure;  // from "&Print Checks" to the failed printing
  };
  const Case cases[] = {
      {"the first printing",
       [](ScriptDriver& s) {
         NoPrinter();
         s.press("?PrintChecks").expect_window("Switch to Check Stock!").press("?Continue");
       }},
      {"a reprint",
       [](ScriptDriver& s) {
         s.press("?PrintChecks")
             .press("?Continue")
             .answer("&No", "Did all checks print properly?")
             .expect_window("Reprint Checks")
             .then([](Window&) { NoPrinter(); })
             .type("?LastGoodCheck", "1001")
             .type("?NextBlankCheck", "1004")
             .press("?ReprintNow");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string before = Snapshot();
    ScriptDriver s;
    c.to_failure(s);
    s.answer("&OK", "The report could not be printed: No printer is set up to print to.")
        .answer("&OK",
                "The checks could not be printed, so this check run was undone: no payment was marked or posted, and "
                "the check and voucher numbers stay as they were.")
        .then([&](Window& w) {
          EXPECT_EQ(w.title, "Check Printing");
          EXPECT_FALSE(klv::db::in_transaction());
          EXPECT_EQ(klv::rt::Dec(ck::FirstCheck).to_int64(), 1001);
          EXPECT_EQ(klv::rt::Dec(ck::VoucherNumber).to_int64(), 5001);
          EXPECT_EQ(ck::AvailableQueue.records(), 3) << "the list is built again";
          ExpectNoPrintRunLeft();
        })
        .press("?Cancel");
    klvap::CheckOptions();
    s.verify_done();
    ASSERT_FALSE(s.messages().empty());
    EXPECT_EQ(s.messages().back().title, "Check Run Undone");
    EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before)) << "nothing of the run is left";
    EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
    for (const auto& e : fs::directory_iterator(ck::RunPdfFolder())) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.rfind("Check", 0) == 0 || name.rfind("Voucher", 0) == 0) << name;
    }
    EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  }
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
      // Printing from the preview is off: the paper windows speak of the preview.
      .expect_window("Preview Checks")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PreviewPrompt1").text, "The checks of this run are now shown in the preview, not printed.");
        EXPECT_FALSE(w.control("?Prompt5").visible());
        EXPECT_FALSE(w.control("?PrintSetup").visible());
      })
      .press("?Continue")
      // The previewer shows the checks; leaving it goes on.
      .expect_window("Checks")
      .press(klv::report::preview_equates::EXIT)
      .expect_window("Preview Closed")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PreviewPrompt1").text, "The preview of the checks is closed; no check was printed.");
        EXPECT_FALSE(w.control("?Prompt8").visible());
      })
      .press("?Continue")
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
        EXPECT_EQ(OwnRow().Activity.clipped(), "posting A/P Checks") << "the open window's activity";
        // The numbers the preview gave out are the account's next numbers again.
        EXPECT_EQ(klv::rt::Dec(ck::FirstCheck).to_int64(), 1001);
        EXPECT_EQ(klv::rt::Dec(ck::VoucherNumber).to_int64(), 5001);
        EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1001");
        ExpectNoPrintRunLeft();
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
