// The posting controller with a check run's payments (posting type 6), inside the check
// run's own transaction.
#include <gtest/gtest.h>

#include <functional>

#include "klvdata/files/APDETPMT.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

class PostChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostcXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    // Three posted invoices: two of vendor 100 (one with a discount offered), one of the
    // subcontractor 200 with retention.
    AddBatch(1);
    AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 60000}, {.amount = 40000}}});
    AddInvoice(1, {.id = 2, .vendor = 100, .lines = {{.amount = 20000}}});
    AddInvoice(1, {.id = 3, .vendor = 200, .type = 'S', .lines = {{.account = "5200", .amount = 100000}},
                   .retention = 10000});
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    s.verify_done();
  }
  void TearDown() override {
    if (klv::db::in_transaction()) klv::db::rollback();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void Printed(klv::rt::Long invoice, const std::string& check, Cents paid, Cents discount = 0,
                      Cents retention = 0, int hand = 0, klv::rt::Long copayee = 0, bool vendor_known = true) {
    PrintedPayment(invoice, check, paid, discount, retention, hand, copayee, vendor_known);
  }
  static long RunPosting(int preview = 0, int period = 12) { return PostChecks(preview, period); }
  static std::vector<APINVPMT_Record> Payments() {
    std::vector<APINVPMT_Record> out;
    APINVPMT.clear();
    APINVPMT.set();
    while (APINVPMT.next() == 0) out.push_back(APIP);
    return out;
  }
  static APINV_Record Invoice(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return API;
  }
  fs::path root;
};

TEST_F(PostChecksTest, TheRunsPaymentsArePostedAndItsTransactionCommitted) {
  struct Case {
    const char* name;
    std::function<void()> print;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"one check paying two invoices, one with a discount",
       [] {
         Printed(1, "1001", 98000, 2000);
         Printed(2, "1001", 20000);
       },
       [] {
         const auto pays = Payments();
         ASSERT_EQ(pays.size(), 2u);
         EXPECT_EQ(pays[0].GLTID, pays[1].GLTID);  // one cash row for the check
         GLTRANS.clear();
         GLT.RecordID = pays[0].GLTID;
         ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
         EXPECT_EQ(GLT.Amount.units(), 118000);
         EXPECT_EQ(GLT.DebitCredit.clipped(), "C");
         EXPECT_EQ(GLT.CheckNo.clipped(), "1001");
         EXPECT_EQ(GLT.FiscalPeriod, 12);
         for (const auto& p : pays) {
           EXPECT_EQ(p.Posted, 1);
           EXPECT_EQ(p.FiscalPeriod, 12);
           EXPECT_EQ(p.PostedJournalNo, static_cast<klv::rt::Long>(GLT.JournalNo.units()));
         }
         const APINV_Record first = Invoice(1);
         EXPECT_EQ(first.PayStatusFlag.clipped(), "P");
         EXPECT_EQ(first.DiscountTaken.units(), 2000);
         EXPECT_EQ(first.PendingPayments.units(), 0);
         EXPECT_EQ(first.CheckNo.clipped(), "1001");
         APDETPMT.clear();
         APDETPMT.set();
         while (APDETPMT.next() == 0) EXPECT_EQ(APDP.Posted, 1);
       }},
      {"a discount on a payment not spread over the lines lowers the lines by their amounts",
       [] {
         Printed(1, "1004", 98000, 2000);
         // Payment selection paying the whole open amount leaves no line shares.
         APDETPMT.clear();
         APDETPMT.set();
         while (APDETPMT.next() == 0) ASSERT_EQ(APDETPMT.remove(), 0);
       },
       [] {
         EXPECT_EQ(Invoice(1).DiscountTaken.units(), 2000);
         std::vector<Cents> parts;
         GLTRANS.clear();
         GLTRANS.set();
         while (GLTRANS.next() == 0)
           if (GLT.Description.clipped().rfind("Discount ", 0) == 0) {
             EXPECT_EQ(GLT.DebitCredit.clipped(), "C");
             parts.push_back(GLT.Amount.units());
           }
         EXPECT_EQ(parts, (std::vector<Cents>{1200, 800}));
       }},
      {"retention paid to the subcontractor",
       [] { Printed(3, "1002", 90000, 0, 10000); },
       [] {
         const APINV_Record inv = Invoice(3);
         EXPECT_EQ(inv.RetentionBillingsApplied.units(), 10000);
         EXPECT_EQ(inv.RetentionPayments.units(), 10000);
         EXPECT_EQ(inv.PayStatusFlag.clipped(), "P");
         const auto pays = Payments();
         GLTRANS.clear();
         GLT.RecordID = pays.back().GLTID;
         ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
         EXPECT_EQ(GLT.Amount.units(), 100000);
       }},
      {"a co-payee check and a payment without its vendor",
       [] { Printed(2, "1003", 5000, 0, 0, 0, 300, false); },
       [] {
         const auto pays = Payments();
         EXPECT_EQ(pays.back().VendorID, 100);
         EXPECT_EQ(pays.back().CoPayee, 300);
         EXPECT_EQ(Invoice(2).PayStatusFlag.clipped(), "O");
       }},
      {"an electronic transfer voucher",
       [] { Printed(2, "EFT17", 20000, 0, 0, 3); },
       [] {
         const auto pays = Payments();
         GLTRANS.clear();
         GLT.RecordID = pays.back().GLTID;
         ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
         EXPECT_EQ(GLT.CheckNo.clipped(), "EFT17");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(klv::db::logout_all(5), 0);  // the check run's transaction
    c.print();
    klv::ui::ScriptDriver s;
    EXPECT_EQ(RunPosting(), 99);
    s.verify_done();
    EXPECT_FALSE(klv::db::in_transaction());
    c.check();
    ExpectBooksAgree();
  }
}

// The checking account's next numbers: {next check, next voucher}.
std::pair<long long, long long> NextNumbers() {
  GLMASTER.clear();
  GLM.Account = "1000";
  EXPECT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  return {klv::rt::Dec(GLM.NextCheckNo).to_int64(), klv::rt::Dec(GLM.NextVoucherNumber).to_int64()};
}
void SetNextNumbers(long long check, long long voucher) {
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  GLM.NextCheckNo = check;
  GLM.NextVoucherNumber = voucher;
  ASSERT_EQ(GLMASTER.put(), 0);
}

TEST_F(PostChecksTest, APreviewRunOrARefusalRollsTheRunBack) {
  SetNextNumbers(2001, 5001);
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "closed period");
    const std::string before = Snapshot();
    ASSERT_EQ(klv::db::logout_all(5), 0);
    Printed(1, "2001", 100000);
    klv::ui::ScriptDriver s;
    if (!preview) s.answer("&OK", "is not open");
    EXPECT_EQ(RunPosting(preview ? 1 : 0, preview ? 12 : 1), 0);
    s.verify_done();
    EXPECT_FALSE(klv::db::in_transaction());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(NextNumbers(), (std::pair<long long, long long>{2001, 5001})) << "the numbers were not used";
    ExpectBooksAgree();
  }
}

// The posting moves the checking account's next check number past the highest check the
// run printed and its next voucher number past its last voucher, never down; vouchers on
// check stock continue the check numbers.
TEST_F(PostChecksTest, TheAccountsNextNumbersGoPastWhatTheRunPrinted) {
  struct Case {
    const char* name;
    std::pair<long long, long long> before;
    bool vouchers_on_check_stock;
    std::function<void()> print;
    std::pair<long long, long long> after;
  };
  const std::vector<Case> cases = {
      {"two checks", {1001, 5001}, false,
       [] {
         Printed(1, "1002", 100000);
         Printed(2, "1001", 20000);
       },
       {1003, 5001}},
      {"a voucher on blank paper", {1001, 5001}, false, [] { Printed(2, "EFT5001", 20000, 0, 0, 3); }, {1001, 5002}},
      {"a voucher on check stock after a check", {1001, 5001}, true,
       [] {
         Printed(1, "1001", 100000);
         Printed(2, "EFT1002", 20000, 0, 0, 3);
       },
       {1003, 5001}},
      {"numbers typed higher meanwhile stay", {3000, 6000}, false,
       [] {
         Printed(1, "1001", 100000);
         Printed(2, "EFT5001", 20000, 0, 0, 3);
       },
       {3000, 6000}},
      {"hand checks and card payments are not the run's numbers", {1001, 5001}, false,
       [] {
         Printed(1, "7777", 100000, 0, 0, 1);
         Printed(2, "Card", 20000, 0, 0, 2);
       },
       {1001, 5001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetNextNumbers(c.before.first, c.before.second);
    ASSERT_EQ(klv::db::logout_all(5), 0);  // the check run's transaction
    c.print();
    klvmisc::CheckRunVouchersOnCheckStock(c.vouchers_on_check_stock);
    klv::ui::ScriptDriver s;
    EXPECT_EQ(RunPosting(), 99);
    s.verify_done();
    EXPECT_EQ(NextNumbers(), c.after);
    ExpectBooksAgree();
  }
}

}  // namespace
