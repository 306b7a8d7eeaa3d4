// The posting controller with invoice voids (type 14) and check voids (type 10), and the
// check register of the checks and voids it posted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../reports/register_lines.hpp"
#include "klvap/reports/CheckRegister.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

class PostVoidsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostvXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CurrentFiscalPeriod = 12;
    ASSERT_EQ(SYSTEMS.put(), 0);
    AddBatch(1);
    AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 60000, .job = "J1", .cost_code = "01-100M"}, {.amount = 40000}}});
    AddInvoice(1, {.id = 2, .vendor = 100, .lines = {{.amount = 20000}}});
    AddInvoice(1, {.id = 3, .vendor = 200, .type = 'S',
                   .lines = {{.account = "5200", .amount = 100000, .job = "J1", .cost_code = "02-200S"}}, .retention = 10000});
    AddBatch(5);  // receives unposted copies
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    // Check 1001 pays invoice 1 less its discount and invoice 2.
    ASSERT_EQ(klv::db::logout_all(5), 0);
    PrintedPayment(1, "1001", 98000, 2000);
    PrintedPayment(2, "1001", 20000);
    ASSERT_EQ(PostChecks(), 99);
    s.verify_done();
  }
  void TearDown() override {
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static APINV_Record Invoice(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0) << id;
    return API;
  }
  static Cents CostToDate(const char* code) {
    JCCOST.clear();
    JCC.RecordID = std::string("J1") + code;
    EXPECT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    return JCC.CostToDate.units();
  }
  // The voids as the controller posts them, without its question (`asked`: with it).
  static long VoidInvoices(std::vector<long> ids, long batch = 0, bool asked = false) {
    TAGQUE.free();
    for (long id : ids) ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
    GLTRANSDESC = "Billed twice";
    DECIMALVARIABLE = batch;
    POSTTYPE = 14;
    if (asked) klvmisc::POSTINGCONTROL();
    else klvmisc::PostUnasked();
    return POSTTYPE;
  }
  // Records the void of check 1001 as the void form leaves it.
  static void RecordCheckVoid(const char* method, Cents net = 118000) {
    APINVPMT.clear();
    APIP.InvoiceID = 2;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyInvoiceID), 0);
    APVOID.clear();
    APVD.VendorID = 100;
    APVD.CheckNumber = "1001";
    APVD.CheckDate = APIP.PaidDate;
    APVD.NetAmount.set_units(net);
    APVD.VoidMethod = method;
    APVD.FiscalPeriod = 12;
    APVD.CheckingAccount = "1000";
    APVD.VoidReason = "Lost in the mail";
    APVD.APIPID = static_cast<klv::rt::ULong>(APIP.RecordID);
    APVD.GLTID = APIP.GLTID;
    ASSERT_EQ(APVOID.add(), 0);
  }
  static long VoidChecks(long batch = 0, bool asked = false) {
    DECIMALVARIABLE = batch;
    POSTTYPE = 10;
    if (asked) klvmisc::POSTINGCONTROL();
    else klvmisc::PostUnasked();
    return POSTTYPE;
  }
  fs::path root;
};

TEST_F(PostVoidsTest, AnInvoiceVoidReversesItAndSettlesBothInvoices) {
  for (const long batch : {0L, 5L}) {
    SCOPED_TRACE(batch);
    TearDown();
    SetUp();
    const Cents cost = CostToDate("02-200S");
    klv::ui::ScriptDriver s;
    // A second invoice whose retention is shared unevenly over its three lines.
    AddBatch(2);
    AddInvoice(2, {.id = 4, .vendor = 300, .lines = {{.amount = 10000}, {.amount = 10000}, {.amount = 10001}},
                   .retention = 3333});
    ASSERT_EQ(Post({2}), 99);
    ASSERT_EQ(VoidInvoices({3, 4}, batch), 99);
    s.verify_done();
    const APINV_Record fourth = Invoice(4);
    EXPECT_EQ(fourth.Payments.units(), 26668);
    EXPECT_EQ(Invoice(static_cast<klv::rt::Long>(fourth.Voided)).Payments.units(), -26668);
    const APINV_Record voided = Invoice(3);
    ASSERT_NE(voided.Voided, 0u);
    const APINV_Record reversal = Invoice(static_cast<klv::rt::Long>(voided.Voided));
    EXPECT_EQ(reversal.Voided, 3u);
    EXPECT_EQ(reversal.ApprovedAmount.units(), -100000);
    EXPECT_EQ(voided.PayStatusFlag.clipped(), "P");
    EXPECT_EQ(reversal.PayStatusFlag.clipped(), "P");
    EXPECT_EQ(voided.VoidReason.clipped(), "Billed twice");
    EXPECT_EQ(reversal.FPPosted, 11);  // the voided invoice's own period, still open
    EXPECT_EQ(CostToDate("02-200S"), cost - 100000);
    APVENDOR.clear();
    APV.VendorID = 200;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    EXPECT_EQ(APV.CurrentBalance.units(), 0);
    long copies = 0;
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0) {
      ++copies;
      EXPECT_EQ(APIB.BatchNo.clipped(), "5");
      EXPECT_EQ(APIB.ApprovedAmount.units(), APIB.InvoiceNo.clipped() == "INV-3" ? 100000 : 30001);
    }
    EXPECT_EQ(copies, batch ? 2 : 0);
    EXPECT_EQ(APDETB.records(), batch ? 4 : 0);
    ExpectBooksAgree();
  }
}

// The one question before the voids are posted names the closed period's reversal going
// into the current period; Cancel posts nothing.
TEST_F(PostVoidsTest, AnInvoiceVoidInAClosedPeriodGoesIntoTheCurrentPeriodWhenTheUserAgrees) {
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    TearDown();
    SetUp();
    GLFISCAL.clear();
    GLF.FiscalPeriod = 11;
    ASSERT_EQ(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), 0);
    GLF.Status = "C";
    ASSERT_EQ(GLFISCAL.put(), 0);
    const std::string before = Snapshot();
    klv::ui::ScriptDriver s;
    s.answer(agree ? "&Post" : "Cancel",
             "Void 1 invoice (INV-3), total $1,000.00?|Reversals into fiscal period 12/26.||At least one of these "
             "voids belongs to a fiscal period that is not open: its reversal goes into the current fiscal period "
             "12/26, dated today.");
    if (agree) s.answer("&OK", "Voided 1 invoice (INV-3), total $1,000.00.|Reversals in fiscal period 12/26.|Journal ");
    BADTYPE = "!";
    EXPECT_EQ(VoidInvoices({3}, 0, true), agree ? 99 : 0);
    s.verify_done();
    EXPECT_EQ(s.messages().front().default_button, 2);  // Cancel, as the question is about a closed period
    if (agree) {
      EXPECT_EQ(Invoice(static_cast<klv::rt::Long>(Invoice(3).Voided)).FPPosted, 12);
      ExpectBooksAgree();
    } else {
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// Past their quiet start (here at once) a posting nobody was asked about, a check run's and
// the voids' say which invoice, payment or check they are at, of how many, and then that
// they save; each window closes with its posting.
TEST_F(PostVoidsTest, EachKindOfPostingSaysWhichItIsAt) {
  PersonsTiming persons;
  klvmisc::LongWork::set_timing(0, 0);
  WatchingDriver s("Posting");
  AddBatch(2);
  AddInvoice(2, {.id = 4, .vendor = 300, .lines = {{.amount = 10000}}});
  ASSERT_EQ(Post({2}), 99);
  PrintedPayment(3, "1002", 50000);
  ASSERT_EQ(PostChecks(), 99);
  ASSERT_EQ(VoidInvoices({4}), 99);
  RecordCheckVoid("R");
  ASSERT_EQ(VoidChecks(), 99);
  s.verify_done();
  using Shown = WatchingDriver::Shown;
  // Each phase once (a phase told at each of its steps is one run of the same words).
  const std::vector<std::pair<std::string, long>> expected = {
      {"Reading the invoices of batch 2", -1},
      {"Reading the 1 invoice of batch 2", -1},
      {"Posting invoice 1", -1},  // no question, no count to go by
      {"Saving the posted invoices of batch 2", 100},
      {"Removing the posted invoices from batch 2", 100},
      {"Saving the posting", 100},
      {"Posting payment 1 of 1", 100},
      {"Saving the posting", 100},
      {"Voiding invoice 1 of 1", 100},
      {"Saving the posting", 100},
      {"Voiding check 1 of 1", 100},
      {"Saving the posting", 100}};
  std::vector<std::pair<std::string, long>> seen;
  for (const Shown& shown : s.shown)
    if (seen.empty() || seen.back() != std::pair(shown.words, shown.bar)) seen.emplace_back(shown.words, shown.bar);
  EXPECT_EQ(seen, expected);
  const std::string transcript = s.transcript_text();
  std::size_t opened = 0, closed = 0;
  for (std::size_t at = 0; (at = transcript.find("open \"Posting\"", at)) != std::string::npos; ++at) ++opened;
  for (std::size_t at = 0; (at = transcript.find("close \"Posting\"", at)) != std::string::npos; ++at) ++closed;
  EXPECT_EQ(opened, 4u) << transcript;
  EXPECT_EQ(closed, 4u) << transcript;
  ExpectBooksAgree();
}

TEST_F(PostVoidsTest, AnInvoiceWithPaymentsIsNotVoided) {
  const std::string before = Snapshot();
  klv::ui::ScriptDriver s;
  s.answer("&OK", "Invoice INV-2 of vendor 100 has payments applied or waiting and can no longer be voided.");
  EXPECT_EQ(VoidInvoices({3, 2}), 0);
  s.verify_done();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PostVoidsTest, EachCheckVoidMethod) {
  struct Case {
    const char* method;
    long batch;
  };
  for (const Case& c : {Case{"R", 0}, Case{"V", 0}, Case{"B", 5}}) {
    SCOPED_TRACE(c.method);
    TearDown();
    SetUp();
    const Cents cost = CostToDate("01-100M");
    // Invoice 2 billed the one line of order 9 in full, as its posting leaves it.
    POMASTER.clear();
    POM.POID = 9;
    POM.PONumber = "P-9";
    POM.VendorID = 100;
    POM.QuantityReconciled = std::string_view("1");
    POM.AmountReconciled.set_units(20000);
    ASSERT_EQ(POMASTER.add(), 0);
    PODETAIL.clear();
    POD.DetailID = 90;
    POD.POID = 9;
    POD.DetailType = "G/L Account";
    POD.QtyOrdered = std::string_view("1");
    POD.QtyInvoiced = std::string_view("1");
    POD.AmountInvoiced.set_units(20000);
    POD.TotalAmount.set_units(20000);
    POD.Reconciliation = 2;
    ASSERT_EQ(PODETAIL.add(), 0);
    POREC.clear();
    POR.DetailID = 90;
    POR.InvoiceID = 2;
    POR.LinkType = "I";
    POR.QtyReconciled = std::string_view("1");
    POR.TotalReconciled.set_units(20000);
    ASSERT_EQ(POREC.add(), 0);
    RecordCheckVoid(c.method);
    klv::ui::ScriptDriver s;
    // Asked first, told afterwards.
    s.answer("&Post", "Void 1 check (1001), total $1,180.00?|Reversals into fiscal period 12/26, dated today.")
        .answer("&OK", "Voided 1 check (1001), total $1,180.00.|Reversals in fiscal period 12/26.|Journal ");
    ASSERT_EQ(VoidChecks(c.batch, true), 99);
    s.verify_done();
    EXPECT_EQ(s.messages().front().title, "Post Check Voids");
    APVOID.clear();
    APVOID.set();
    ASSERT_EQ(APVOID.next(), 0);
    EXPECT_EQ(APVD.Posted, 1);
    GLTRANS.clear();
    GLT.RecordID = APVD.GLTID;
    ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
    const klv::rt::Long reversal_row = GLT.VoidReference;
    ASSERT_NE(reversal_row, 0);  // the check's row names its reversal
    GLTRANS.clear();
    GLT.RecordID = static_cast<klv::rt::ULong>(reversal_row);
    ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
    EXPECT_EQ(GLT.DebitCredit.clipped(), "D");
    EXPECT_EQ(GLT.Amount.units(), 118000);
    EXPECT_EQ(GLT.AccountNumber.clipped(), "1000");
    EXPECT_EQ(static_cast<klv::rt::ULong>(GLT.VoidReference), APVD.GLTID);

    const APINV_Record first = Invoice(1), second = Invoice(2);
    APVENDOR.clear();
    APV.VendorID = 100;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    if (c.method[0] == 'R') {
      EXPECT_EQ(first.PayStatusFlag.clipped(), "O");
      EXPECT_EQ(first.Payments.units(), 0);
      EXPECT_EQ(first.DiscountTaken.units(), 0);
      EXPECT_EQ(second.PayStatusFlag.clipped(), "O");
      EXPECT_EQ(APV.CurrentBalance.units(), 120000);  // owed again
      EXPECT_EQ(CostToDate("01-100M"), cost);
    } else {
      EXPECT_NE(first.Voided, 0u);
      EXPECT_NE(second.Voided, 0u);
      EXPECT_EQ(first.PayStatusFlag.clipped(), "P");
      EXPECT_EQ(APV.CurrentBalance.units(), 0);
      EXPECT_EQ(CostToDate("01-100M"), cost - 60000);
    }
    EXPECT_EQ(APV.PaidThisYear.units(), 0);
    EXPECT_EQ(APINVB.records(), c.method[0] == 'B' ? 2 : 0);
    // A voided invoice no longer bills its order line; its link names the unposted copy or
    // goes. A reissued check leaves the invoice, and its billing, as it was.
    PODETAIL.clear();
    POD.DetailID = 90;
    ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    EXPECT_EQ(POD.QtyInvoiced.units(), c.method[0] == 'R' ? 10000 : 0);
    EXPECT_EQ(POD.AmountInvoiced.units(), c.method[0] == 'R' ? 20000 : 0);
    EXPECT_EQ(POD.Reconciliation, c.method[0] == 'R' ? 2 : 0);
    const auto links = klv::db::rows(POREC, POREC.KeyDetailID, klv::rt::ULong{90});
    if (c.method[0] == 'V') {
      EXPECT_TRUE(links.empty());
    } else {
      ASSERT_EQ(links.size(), 1u);
      if (c.method[0] == 'R') {
        EXPECT_EQ(links[0].InvoiceID, 2u);
      }
      if (c.method[0] == 'B') {
        APINVB.clear();
        APIB.InvoiceID = links[0].InvoiceID;
        ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
        EXPECT_EQ(APIB.BatchNo.clipped(), "5");
        EXPECT_EQ(APIB.InvoiceNo.clipped(), Invoice(2).InvoiceNo.clipped());
      }
    }
    ExpectBooksAgree();
  }
}

// The check register after the postings: subcontract invoice 3 (1,000.00 with 100.00
// retained) paid in full by check 1002 and that check voided (the invoice open again), then
// paid in part by 1003 and 1004; the trade check 1001 voided beside it. Each void's line is
// its check's turned round, the invoice's retention counts once, and the totals are those
// counted from the payment, invoice and ledger rows.
TEST_F(PostVoidsTest, TheRegisterCountsRetentionOnceOverPartPaymentsAndAVoid) {
  klv::ui::ScriptDriver s;
  PrintedPayment(3, "1002", 90000);
  ASSERT_EQ(PostChecks(), 99);
  RecordCheckVoid("R");
  APINVPMT.clear();
  APIP.CheckNo = "1002";
  APIP.CheckingAccount = "1000";
  ASSERT_EQ(APINVPMT.get(APINVPMT.KeyCheckNumber), 0);
  APVOID.clear();
  APVD.VendorID = 200;
  APVD.CheckNumber = "1002";
  APVD.CheckDate = APIP.PaidDate;
  APVD.NetAmount.set_units(90000);
  APVD.VoidMethod = "R";
  APVD.FiscalPeriod = 12;
  APVD.CheckingAccount = "1000";
  APVD.VoidReason = "Wrong amount";
  APVD.APIPID = static_cast<klv::rt::ULong>(APIP.RecordID);
  APVD.GLTID = APIP.GLTID;
  ASSERT_EQ(APVOID.add(), 0);
  ASSERT_EQ(VoidChecks(), 99);
  PrintedPayment(3, "1003", 30000);
  PrintedPayment(3, "1004", 20000);
  ASSERT_EQ(PostChecks(), 99);
  s.verify_done();
  ExpectBooksAgree();

  klvap::InstallReportFrameServices();
  GLO::PrintPreview = 1;
  GENERIC = 0;
  fs::create_directories(root / "tmp");
  fs::create_directories(root / "pdf");
  PDFPATH = (root / "pdf").string();
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  GLLIMITS.clear();
  GLL.Report = "AP Check Register";
  GLL.ReportTitle = "Operating";
  GLL.AccountFrom = "1000";
  GLL.Orientation = "P";
  ASSERT_EQ(GLLIMITS.add(), 0);
  std::vector<std::vector<std::string>> printed;
  register_test::run_register(root / "tmp", [&](const auto& pages) { printed = register_test::printed_amounts(pages); });
  unsetenv("TMPDIR");
  const std::vector<std::string> rows = register_test::register_rows();
  RXQUEUE.free();

  // Invoice amount, discount, gross, retention, net and check amount of each line.
  std::vector<std::vector<std::string>> amounts;
  for (const auto& r : rows) {
    const auto cells = register_test::tab_cells(r);
    amounts.emplace_back(cells.begin() + 5, cells.end());
  }
  const std::vector<std::vector<std::string>> expected = {
      {"1,000.00", "20.00", "0.00", "0.00", "980.00", "1,180.00"},  // 1001: invoice 1 less its discount
      {"200.00", "0.00", "0.00", "0.00", "200.00"},                 //       and invoice 2
      {"-1,000.00", "-20.00", "0.00", "0.00", "-980.00", "-1,180.00"},  // its void
      {"-200.00", "0.00", "0.00", "0.00", "-200.00"},
      {"0.00", "0.00", "1,000.00", "100.00", "900.00", "900.00"},   // 1002 pays invoice 3 in full
      {"0.00", "0.00", "-1,000.00", "-100.00", "-900.00", "-900.00"},  // its void
      {"0.00", "0.00", "400.00", "100.00", "300.00", "300.00"},     // 1003: the retention once
      {"0.00", "0.00", "200.00", "0.00", "200.00", "200.00"},       // 1004
      {"0.00", "0.00", "600.00", "100.00", "", "500.00"},           // totals
  };
  EXPECT_EQ(amounts, expected);

  // The totals counted from the rows: the account's checks, the posted payments naming
  // their ledger rows, each subcontract invoice's outstanding retention once while one of
  // its payments stands.
  Cents trade = 0, discount = 0, sub = 0, written = 0, retention = 0;
  std::map<klv::rt::Long, bool> stands;
  GLTRANS.clear();
  for (GLTRANS.set(GLTRANS.KeyRecordID); GLTRANS.next() == 0;) {
    if (GLT.AccountNumber.clipped() != "1000" || GLT.CheckNo.blank()) continue;
    const GLTRANS_Record c = GLT;
    written += c.DebitCredit.clipped() == "C" ? c.Amount.units() : -c.Amount.units();
    APINVPMT.clear();
    for (APINVPMT.set(APINVPMT.KeyRecordID); APINVPMT.next() == 0;) {
      if (APIP.GLTID != c.RecordID || APIP.Posted != 1) continue;
      const APINV_Record inv = Invoice(APIP.InvoiceID);
      if (inv.Type.clipped() == "S") {
        sub += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
        stands[inv.InvoiceID] = stands[inv.InvoiceID] || c.VoidReference == 0;
      } else {
        trade += APIP.AmountPaid.units() + APIP.DiscountTaken.units();
        discount += APIP.DiscountTaken.units();
      }
    }
  }
  for (const auto& [id, standing] : stands)
    if (standing) retention += Invoice(id).Retention.units() - Invoice(id).RetentionBillingsApplied.units();
  const auto money = [](Cents c) { return klvap::RegisterExportAmount(c); };
  EXPECT_EQ(amounts.back(), (std::vector<std::string>{money(trade), money(discount), money(sub + retention),
                                                      money(retention), "", money(written)}));
  // The page prints what the rows carry.
  ASSERT_EQ(printed.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(printed[i], register_test::amounts_of(register_test::tab_cells(rows[i]))) << rows[i];
}

TEST_F(PostVoidsTest, AVoidThatNoLongerMatchesItsCheckIsRefused) {
  RecordCheckVoid("R", 117000);
  const std::string before = Snapshot();
  klv::ui::ScriptDriver s;
  s.answer("&OK", "no longer agree with the void");
  EXPECT_EQ(VoidChecks(), 0);
  s.verify_done();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PostVoidsTest, VoidingChecksNeedsTheRightToVoidChecks) {
  RecordCheckVoid("R");
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayVoidChecks = 0;
  ASSERT_EQ(USERFILE.put(), 0);
  const std::string before = Snapshot();
  klv::ui::ScriptDriver s;
  s.answer("&OK", "This user is not allowed to void checks.");
  EXPECT_EQ(VoidChecks(), 0);
  s.verify_done();
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
