// Select All in the payment selection over posted invoices of every kind (job and ledger
// lines, a discount to take, retention, a line paid in full by a posted check, an invoice
// already selected), again over its own selections, and Deselect All: the books agree
// after each, and every selected invoice's pending rows and line shares add up.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

// Answers every message with its default button (the run's reminders).
struct Quiet : klv::ui::ScriptDriver {
  int message(const klv::ui::MessageBox&) override { return 0; }
};

class PaySelectBooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeSelectingCompany(root));
    klvap::ClearPaySelectModule();
    AddBatch(1);
    AddInvoice(1, {.id = 1, .vendor = 100,
                   .lines = {{.amount = 60000, .job = "J1", .cost_code = "01-100M"},
                             {.amount = 40000, .job = "J1", .cost_code = "02-200S"}}});
    AddInvoice(1, {.id = 2, .vendor = 100, .lines = {{.amount = 20000}, {.account = "5200", .amount = 5055}}});
    AddInvoice(1, {.id = 3, .vendor = 200, .type = 'S', .lines = {{.account = "5200", .amount = 100000}},
                   .retention = 10000});
    AddInvoice(1, {.id = 4, .vendor = 300,
                   .lines = {{.amount = 33333, .job = "J1", .cost_code = "01-100M"},
                             {.amount = 33333, .job = "J1", .cost_code = "01-100M"},
                             {.amount = 33334}}});
    AddInvoice(1, {.id = 5, .vendor = 300,
                   .lines = {{.amount = 25000, .job = "J1", .cost_code = "01-100M"}, {.amount = 15000}}});
    AddInvoice(1, {.id = 6, .vendor = 200, .lines = {{.amount = 12345, .job = "J1", .cost_code = "02-200S"}}});
    {
      Quiet q;
      ASSERT_EQ(Post({1}), 99);
    }
    // A discount of 10.01 to take on invoice 4 (shared among its three lines).
    APINV.clear();
    API.InvoiceID = 4;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.Discount.set_units(1001);
    API.DiscountExpires = kToday + 5;
    ASSERT_EQ(APINV.put(), 0);
    // Invoice 5's first line paid in full by a posted check.
    {
      Quiet q;
      ASSERT_EQ(klv::db::logout_all(5), 0);  // the check run's transaction
      PrintedPayment(5, "1001", 25000);
      ASSERT_EQ(PostChecks(), 99);
      ASSERT_FALSE(klv::db::in_transaction());
    }
  }
  void TearDown() override {
    if (klv::db::in_transaction()) klv::db::rollback();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Runs Select All (first..last: a marked block, 0 for every row) on a fresh list.
  static void SelectAll(long first = 0, long last = 0) {
    klvap::PaySelection s;
    klvap::LoadPaySelectList(s);
    std::vector<std::string> skipped, warned;
    Quiet q;
    klvap::PaySelectAll(s, first, last, skipped, warned);
    EXPECT_EQ(s.DataMismatchFound, 0);
  }

  // Every invoice in full: its pending amount is its open amount less the discount taken,
  // its pending rows add up to it, and each open line's share rows carry the line's
  // open amount.
  static void ExpectSelectedInFull(const std::vector<klv::rt::Long>& ids) {
    for (klv::rt::Long id : ids) {
      APINV.clear();
      API.InvoiceID = id;
      ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
      const APINV_Record inv = API;
      EXPECT_EQ(inv.PendingPayments.units() + inv.DiscountToBePosted.units(),
                inv.ApprovedAmount.units() - inv.Retention.units() - inv.Payments.units() - inv.DiscountTaken.units())
          << "invoice " << id;
      std::map<klv::rt::Long, Cents> shares;
      APDETPMT.clear();
      ASSERT_EQ(APDETPMT.set(), 0);
      while (APDETPMT.next() == 0)
        if (APDP.Posted == 0) shares[APDP.DetailID] += APDP.AmountPaid.units();
      APDETAIL.clear();
      APD.InvoiceID = id;
      ASSERT_EQ(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), 0);
      while (APDETAIL.next() == 0 && APD.InvoiceID == id) {
        const Cents open = APD.TotalAmount.units() - APD.Payments.units();
        if (inv.Type.clipped() != "T") continue;
        EXPECT_EQ(APD.PendingPayments.units(), open) << "line " << APD.DetailID;
        EXPECT_EQ(shares[APD.DetailID], open) << "line " << APD.DetailID;
      }
    }
  }

  fs::path root;
};

TEST_F(PaySelectBooksTest, SelectAllTwiceAndDeselectAllKeepTheBooks) {
  // Invoice 1 selected on its own first: Select All replaces its pending rows.
  SelectAll(1, 1);
  ExpectBooksAgree();
  SelectAll();
  ExpectBooksAgree();
  ExpectSelectedInFull({1, 2, 3, 4, 5, 6});
  // One pending row per job and co-payee, which a ledger line joins: invoice 4's three
  // lines are paid by one; the discount's shares add up to the discount.
  Cents discount = 0;
  int rows = 0;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.InvoiceID == 4 && APIP.Posted == 0) {
      ++rows;
      discount += APIP.DiscountTaken.units();
    }
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(discount, 1001);
  SelectAll();
  ExpectBooksAgree();
  ExpectSelectedInFull({1, 2, 3, 4, 5, 6});
  klvap::PaySelection s;
  klvap::LoadPaySelectList(s);
  klvap::PayDeselectAll(s);
  ExpectBooksAgree();
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) EXPECT_EQ(APIP.Posted, 1) << "payment " << APIP.RecordID;
}

}  // namespace
