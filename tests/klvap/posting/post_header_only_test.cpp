// Subcontract invoices as their form writes them: a header without distribution lines,
// posted as charged to the header's job and cost code.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "support/server_cut.hpp"

namespace {

using namespace posting_test;

class PostHeaderOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvposthXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    APVENDOR.clear();
    APV.VendorID = 200;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.DefaultAccount = "5200";
    ASSERT_EQ(APVENDOR.put(), 0);
    AddBatch(1);
  }
  void TearDown() override {
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A subcontract invoice header on J1 02-200S with no lines.
  static void AddHeader(klv::rt::ULong id, Cents approved, Cents retention, Cents quantity = 200) {
    AddInvoice(1, {.id = id, .vendor = 200, .type = 'S', .retention = retention});
    APINVB.clear();
    APIB.InvoiceID = id;
    ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
    APIB.JobID = "J1";
    APIB.CostCode = "02-200S";
    APIB.Description = "Progress billing";
    APIB.PreTaxAmount.set_units(approved);
    APIB.ApprovedAmount.set_units(approved);
    APIB.Quantity.set_units(quantity);
    ASSERT_EQ(APINVB.put(), 0);
  }
  static JCCOST_Record Budget() {
    JCCOST.clear();
    JCC.JobID = "J1";
    JCC.EntryMask = "02-200S";
    EXPECT_EQ(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), 0);
    EXPECT_EQ(JCCOST.next(), 0);
    return JCC;
  }
  // The ledger rows of one invoice's posting: (account, side, amount) in file order.
  static std::vector<std::tuple<std::string, std::string, Cents>> Rows(const std::string& invoice_no) {
    std::vector<std::tuple<std::string, std::string, Cents>> out;
    GLTRANS.clear();
    GLTRANS.set();
    while (GLTRANS.next() == 0)
      if (GLT.Description.clipped().rfind(invoice_no + " ", 0) == 0)
        out.emplace_back(GLT.AccountNumber.clipped(), GLT.DebitCredit.clipped(), GLT.Amount.units());
    return out;
  }
  fs::path root;
};

// The header-only invoice posts the same ledger rows, job cost, units and committed
// figures as the same invoice entered with its one job line.
TEST_F(PostHeaderOnlyTest, PostsLikeTheSameInvoiceWithOneJobLine) {
  const JCCOST_Record before = Budget();
  AddHeader(1, 100000, 10000);
  AddInvoice(1, {.id = 2, .vendor = 200, .number = "LINE-2", .type = 'S',
                 .lines = {{.account = "5200", .amount = 100000, .job = "J1", .cost_code = "02-200S"}},
                 .retention = 10000});
  APINVB.clear();
  APIB.InvoiceID = 2;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  APIB.JobID = "J1";
  APIB.CostCode = "02-200S";
  APIB.Description = "Progress billing";
  ASSERT_EQ(APINVB.put(), 0);
  APDETB.clear();
  APDB.InvoiceID = 2;
  ASSERT_EQ(APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID), 0);
  ASSERT_EQ(APDETB.next(), 0);
  APDB.Quantity.set_units(20000);  // 2 units, as the header's 2.00
  APDB.Description = "Progress billing";
  ASSERT_EQ(APDETB.put(), 0);

  ASSERT_EQ(Post({1}), 99);
  const auto rows = Rows("INV-1");
  const std::vector<std::tuple<std::string, std::string, Cents>> expected = {
      {"5200", "D", 100000}, {"2000", "C", 90000}, {"2010", "C", 10000}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(rows, Rows("LINE-2"));

  const JCCOST_Record after = Budget();
  EXPECT_EQ(after.CostToDate.units() - before.CostToDate.units(), 200000);
  EXPECT_EQ(after.UnitsToDate.units() - before.UnitsToDate.units(), 40000);
  EXPECT_EQ(after.CommittedCost.units(), before.CommittedCost.units());

  // The posted invoice has the line a check run and a void work on.
  APDETAIL.clear();
  APD.InvoiceID = 1;
  ASSERT_EQ(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), 0);
  ASSERT_EQ(APDETAIL.next(), 0);
  EXPECT_EQ(APD.InvoiceID, 1);
  EXPECT_EQ(APD.JobID.clipped(), "J1");
  EXPECT_EQ(APD.CostCode.clipped(), "02-200S");
  EXPECT_EQ(APD.ControlAccount.clipped(), "5200");
  EXPECT_EQ(APD.TotalAmount.units(), 100000);
  EXPECT_NE(APD.GLTID, 0);
  EXPECT_FALSE(APDETAIL.next() == 0 && APD.InvoiceID == 1) << "one line only";
  APINVB.clear();
  APIB.InvoiceID = 1;
  EXPECT_NE(APINVB.get(APINVB.KeyInvoiceID), 0) << "the unposted invoice is gone";
  ExpectBooksAgree();

  // A check run pays it through that line.
  ASSERT_EQ(klv::db::logout_all(10), 0);
  PrintedPayment(1, "7001", 90000);
  ASSERT_EQ(PostChecks(), 99);
  ExpectBooksAgree();
}

// Paid by card at entry, with a back charge to another cost code of the job: the payment's
// share and the back charge fall on the header's charge.
TEST_F(PostHeaderOnlyTest, PrepaidAndBackChargedHeaderOnlyInvoice) {
  AddHeader(1, 95000, 9500);
  APINVB.clear();
  APIB.InvoiceID = 1;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  APIB.BackChargeAccountType = "Job";
  APIB.BackChargeAccount = "J1        01-100M";
  APIB.BackCharged.set_units(5000);
  APIB.Prepaid = 2;
  APIB.PaidDate = klv::rt::date(11, 20, 2026);
  APIB.CheckNo = "Card";
  APIB.CheckingAccount = "2100";
  APIB.Payments.set_units(95000 - 9500);
  ASSERT_EQ(APINVB.put(), 0);
  const Cents before = Budget().CostToDate.units();
  ASSERT_EQ(Post({1}), 99);
  EXPECT_EQ(Budget().CostToDate.units() - before, 100000);  // the gross
  JCCOST.clear();
  JCC.JobID = "J1";
  JCC.EntryMask = "01-100M";
  ASSERT_EQ(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), 0);
  ASSERT_EQ(JCCOST.next(), 0);
  EXPECT_EQ(JCC.CostToDate.units(), -5000);
  APDETPMT.clear();
  ASSERT_EQ(APDETPMT.set(), 0);
  ASSERT_EQ(APDETPMT.next(), 0);
  EXPECT_EQ(APDP.AmountPaid.units(), 85500);
  ExpectBooksAgree();
}

// What stays refused: a line-less invoice that is not a subcontract invoice, or that names
// no job; nothing is posted.
TEST_F(PostHeaderOnlyTest, LineLessInvoicesWithoutAJobChargeAreRefused) {
  struct Case {
    const char* name;
    char type;
    const char* job;
  };
  for (const Case& c : {Case{"trade invoice", 'T', "J1"}, Case{"subcontract invoice without a job", 'S', ""}}) {
    SCOPED_TRACE(c.name);
    AddHeader(1, 100000, 0);
    APINVB.clear();
    APIB.InvoiceID = 1;
    ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
    APIB.Type = std::string(1, c.type);
    APIB.JobID = c.job;
    ASSERT_EQ(APINVB.put(), 0);
    const std::string was = Snapshot();
    klv::ui::ScriptDriver s;
    s.answer("&OK", "its lines total 0, not its approved amount 1000.");
    EXPECT_EQ(Post({1}), 0);
    s.verify_done();
    EXPECT_EQ(Snapshot(), was);
    APINVB.clear();
    APIB.InvoiceID = 1;
    ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
    ASSERT_EQ(APINVB.remove(), 0);
  }
}

// A header-only invoice posted after an invoice whose lines were numbered by the batch
// just above every posted line: the number the posting gives the header's charge is not
// one of those lines' (on the server the posting's numbers are reserved on a connection of
// their own, which does not see the lines the posting has just written). Before, on the
// server, the two lines' numbers clashed, the rows held for the server were refused
// unseen, and the posting committed without them: invoice 2 was never posted.
TEST_F(PostHeaderOnlyTest, AHeaderAfterLinesNumberedAboveThePostedOnesPostsWhole) {
  g_next_detail = 1;  // no line is posted yet: the batch's lines take 1 and 2
  AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 30000}, {.amount = 20000}}});
  AddHeader(2, 100000, 10000);
  {
    klv_test::KeepBoxes boxes;
    ASSERT_EQ(Post({1}), 99) << klv_test::Boxes(boxes.boxes);
  }
  std::vector<std::pair<klv::rt::Long, klv::rt::Long>> lines;  // (invoice, line id)
  APDETAIL.clear();
  ASSERT_EQ(APDETAIL.set(APDETAIL.KeyDetailID), 0);
  while (APDETAIL.next() == 0) lines.emplace_back(APD.InvoiceID, APD.DetailID);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::make_pair(klv::rt::Long{1}, klv::rt::Long{1}));
  EXPECT_EQ(lines[1], std::make_pair(klv::rt::Long{1}, klv::rt::Long{2}));
  EXPECT_EQ(lines[2].first, 2);
  for (klv::rt::Long id : {1, 2}) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0) << "invoice " << id;
  }
  EXPECT_EQ(RawRowCount("APINVB"), 0);
  ExpectBooksAgree();
}

}  // namespace
