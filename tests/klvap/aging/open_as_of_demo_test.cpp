// The open-as-of rebuilding over the demo company with its posted history, around its
// hand check of 0.00 that paid a subcontractor's retention: before the check the retention
// is open, after it the check counts (nothing of the retention is to be posted) and the
// vendor's gross is its balance; while retention of the invoice is to be posted the check
// does not count. Over every invoice of the demo the rows are those of a SQL rebuild.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "demo/demo_history.hpp"
#include "demo/demo_retention_hand_check.hpp"
#include "klvap/aging/selection/AsOfRollBack.hpp"
#include "klvap/vendors/CalcAPValues.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_open_as_of_demo_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::Long;
using Cents = std::int64_t;
using Open = std::pair<Cents, Cents>;  // net due, retention open

class OpenAsOfDemo : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    char tmpl[] = "/tmp/klvasofdemoXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 300;
    o.as_of = klv::rt::date(6, 25, 2026);
    o.admin_password = "demo-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = 1000;
    o.history = [](const demo::DemoOptions& opts) { klvap::post_demo_history(opts); };
    demo::create_demo_company(root / "demo", o);
    klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);
    USERID = "ADM";
    find_case();
  }
  void TearDown() override {
    klv::rt::release_clock();
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  klv::rt::ULong vendor = 0;
  Long invoice = 0;
  int current = 0;  // the period of the 0.00 hand check
  int billed = 0;   // the period of the invoice and its first payment
  Cents approved = 0, retention = 0, paid = 0, retention_paid = 0;
  klv::rt::ULong check_row = 0;  // the 0.00 hand check's cash row
  std::string check_no;

  void find_case() {
    for (APVENDOR.set(); APVENDOR.next() == 0;)
      if (APV.VendorName.clipped() == klvap::DemoRetentionHandCheckVendor) vendor = APV.VendorID;
    ASSERT_NE(vendor, 0u);
    for (APINV.set(); APINV.next() == 0;)
      if (static_cast<klv::rt::ULong>(API.VendorID) == vendor &&
          API.InvoiceNo.clipped() == klvap::DemoRetentionHandCheckInvoice) {
        invoice = API.InvoiceID;
        billed = API.FPPosted;
        approved = API.ApprovedAmount.units();
        retention = API.Retention.units();
        EXPECT_TRUE(API.RetentionToBePosted.is_zero());
        EXPECT_EQ(API.RetentionBillingsApplied.units(), retention);
      }
    ASSERT_NE(invoice, 0);
    int payments = 0;
    for (APINVPMT.set(); APINVPMT.next() == 0;) {
      if (APIP.InvoiceID != invoice) continue;
      ++payments;
      EXPECT_EQ(APIP.Posted, 1);
      EXPECT_EQ(APIP.HandCheck, 1);
      if (APIP.AmountPaid.is_zero()) {
        current = APIP.FPPosted;
        retention_paid = APIP.RetentionPaid.units();
        check_row = static_cast<klv::rt::ULong>(APIP.GLTID);
        check_no = APIP.CheckNo.clipped();
      } else {
        EXPECT_EQ(APIP.FPPosted, billed);
        paid = APIP.AmountPaid.units();
      }
    }
    EXPECT_EQ(payments, 2);
    ASSERT_GT(current, billed);
    ASSERT_GT(paid, 0);
    ASSERT_EQ(retention_paid, retention);
  }

  // The rebuilt rows of every vendor's invoices of every type as of the period.
  static std::map<Long, Open> rebuilt(int period) {
    APLIMITS.clear();
    APL.Report = "Open As Of";
    APL.ReportFormat = "St";
    APL.InvoiceType = "B";
    APL.CostCodeTo = "A";
    APL.InvoicePrintOrder = "P";
    APL.RefFrom = period;
    klvap::reports::ManagedJobs none;
    const auto s = klvap::aging::RollBackInvoicesAsOf(false, false, none);
    EXPECT_TRUE(s.error.empty()) << s.error;
    std::map<Long, Open> out;
    for (const auto& r : s.rows)
      out[static_cast<Long>(r.PQINVOICEID)] = {(r.PQAMOUNTOPEN.dec() * 100).to_int64(),
                                               (r.PQRETENTIONOPEN.dec() * 100).to_int64()};
    return out;
  }

  // The same from one SQL statement over the files.
  static std::map<Long, Open> sql(int period) {
    auto& st = klv::db::connection().prepare(
        "SELECT i.InvoiceID, i.ApprovedAmount - i.Retention - COALESCE((SELECT SUM(p.AmountPaid + p.DiscountTaken) "
        "FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND p.Posted = 1 AND p.FPPosted BETWEEN 1 AND ?1 AND NOT "
        "(p.HandCheck = 1 AND p.AmountPaid = 0 AND i.RetentionToBePosted <> 0)), 0), i.Retention - COALESCE((SELECT "
        "SUM(p.RetentionPaid) FROM APINVPMT p WHERE p.InvoiceID = i.InvoiceID AND p.Posted = 1 AND p.FPPosted BETWEEN "
        "1 AND ?1 AND NOT (p.HandCheck = 1 AND p.AmountPaid = 0 AND i.RetentionToBePosted <> 0)), 0) - COALESCE((SELECT "
        "SUM(d.AmtRec) FROM APDETAIL d JOIN APINV r ON r.InvoiceID = d.InvoiceID WHERE d.RecInvID = i.InvoiceID AND "
        "r.FPPosted <= ?1), 0) FROM APINV i WHERE i.FPPosted <= ?1");
    st.reset();
    st.bind_int(1, period);
    std::map<Long, Open> out;
    while (st.step())
      if (st.column_int(1) != 0 || st.column_int(2) != 0)
        out[static_cast<Long>(st.column_int(0))] = {st.column_int(1), st.column_int(2)};
    st.reset();
    return out;
  }

  void retention_to_be_posted(Cents amount) {
    APINV.clear();
    API.InvoiceID = invoice;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.RetentionToBePosted.set_units(amount);
    ASSERT_EQ(APINV.put(), 0);
  }
};

TEST_F(OpenAsOfDemo, TheRetentionHandCheckCountsOnceNothingOfTheRetentionIsToBePosted) {
  // The check as its posting leaves it: its cash row in the register for the retention, and
  // the year's amount paid of the vendor holding both payments.
  GLTRANS.clear();
  GLT.RecordID = static_cast<decltype(GLT.RecordID)>(check_row);
  ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
  EXPECT_EQ(GLT.AccountNumber.clipped(), "1010");
  EXPECT_EQ(GLT.DebitCredit.clipped(), "C");
  EXPECT_EQ(GLT.CheckNo.clipped(), check_no);
  EXPECT_EQ(GLT.Amount.units(), retention);
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = 2026;
  ASSERT_EQ(APHIST.get(APHIST.KeyVendorYear), 0);
  EXPECT_EQ(APH.Amount.units(), paid + retention);

  const Open due{approved - retention - paid, retention};
  // Before the invoice nothing; before the check its retention is open; after it, paid.
  EXPECT_EQ(rebuilt(billed - 1).count(invoice), 0u);
  EXPECT_EQ(rebuilt(billed).at(invoice), due);
  const auto now = rebuilt(current);
  EXPECT_EQ(now.at(invoice), Open(due.first, 0));
  // The vendor's gross as of the current period is the balance the postings keep.
  Cents gross = 0;
  for (const auto& [id, open] : now) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    if (static_cast<klv::rt::ULong>(API.VendorID) == vendor) gross += open.first + open.second;
  }
  EXPECT_EQ(gross, due.first);
  EXPECT_EQ(gross, klvap::CalcAPValues(vendor).units());

  // While retention of the invoice is to be posted (another retention payment pending) the
  // 0.00 hand check does not count; the check that paid an amount still does.
  retention_to_be_posted(retention / 2);
  EXPECT_EQ(rebuilt(current).at(invoice), due);
  EXPECT_EQ(rebuilt(billed).at(invoice), due);
  retention_to_be_posted(0);
  EXPECT_EQ(rebuilt(current).at(invoice), Open(due.first, 0));
}

TEST_F(OpenAsOfDemo, EveryInvoiceAgreesWithASqlRebuildAroundTheCheck) {
  for (const bool pending : {false, true}) {
    retention_to_be_posted(pending ? retention : 0);
    for (int period : {billed - 1, billed, current}) {
      SCOPED_TRACE(::testing::Message() << "period " << period << (pending ? ", retention to be posted" : ""));
      const auto expected = sql(period);
      EXPECT_GT(expected.size(), 10u);
      EXPECT_EQ(rebuilt(period), expected);
    }
  }
}

}  // namespace

}  // namespace aging_open_as_of_demo_test
