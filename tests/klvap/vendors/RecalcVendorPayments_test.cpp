// The payment history recalculation of one vendor (the vendor form) and of all vendors
// (the vendor browse).
#include "klvap/vendors/RecalcVendorPayments.hpp"

#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_RecalcVendorPayments_test {

namespace {

using namespace v3test;
using klv::rt::date;

class Recalc : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    klv::rt::fix_clock(date(6, 15, 2026), 1);
    add_vendor(1042, "Acme Supply");
    add_vendor(1043, "Other Vendor");
  }
  void TearDown() override {
    klv::rt::release_clock();
    CompanyTest::TearDown();
  }

  static void invoice(klv::rt::Long id, klv::rt::Long vendor, const char* payments, const char* retentionBilled = "0") {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.Payments = std::string_view(payments);
    API.RetentionBillingsApplied = std::string_view(retentionBilled);
    ASSERT_EQ(APINV.add(), 0);
  }
  static void payment(klv::rt::Long invoiceId, klv::rt::Date paid, const char* amount, const char* retention,
                      int posted = 1) {
    APINVPMT.clear();
    APIP.InvoiceID = invoiceId;
    APIP.PaidDate = paid;
    APIP.AmountPaid = std::string_view(amount);
    APIP.RetentionPaid = std::string_view(retention);
    APIP.Posted = posted;
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  static void gl(klv::rt::ULong vendor, klv::rt::Date d, const char* amount, const char* dc, const char* description,
                 const char* journal = "G/J", const char* check = "1001") {
    GLTRANS.clear();
    GLT.VendorID = vendor;
    GLT.TransDate = d;
    GLT.Amount = std::string_view(amount);
    GLT.DebitCredit = dc;
    GLT.Description = description;
    GLT.JournalCode = journal;
    GLT.CheckNo = check;
    ASSERT_EQ(GLTRANS.add(), 0);
  }
  static void history(klv::rt::ULong vendor, int year, const char* amount, const char* box1 = "0") {
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount = std::string_view(amount);
    APH.Box1 = std::string_view(box1);
    ASSERT_EQ(APHIST.add(), 0);
  }
  // The vendor's history as "year=amount" texts, by year.
  static std::vector<std::string> rows(klv::rt::ULong vendor) {
    std::vector<std::string> out;
    APHIST.clear();
    APH.VendorID = vendor;
    APHIST.set(APHIST.KeyVendorYear, APHIST.KeyVendorYear);
    while (APHIST.next() == 0 && APH.VendorID == vendor)
      out.push_back(std::to_string(APH.Year) + "=" + klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Amount), "@n-12.2"))) +
                    (APH.Box1 != 0 ? " box1=" + klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Box1), "@n-12.2"))) : ""));
    return out;
  }
  static void load_vendor(klv::rt::ULong id) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  }
};

TEST_F(Recalc, VendorPaymentsByYearCountsPostedPaymentsAndInstantChecks) {
  invoice(1, 1042, "300.00");
  payment(1, date(3, 1, 2026), "100.00", "10.00");
  payment(1, date(4, 1, 2026), "50.00", "0", 0);  // pending: never counts
  payment(1, date(12, 30, 2024), "25.00", "0");   // the year before last
  invoice(2, 1042, "0");                           // no payments: skipped with its rows
  payment(2, date(3, 1, 2026), "999.00", "0");
  invoice(3, 1043, "40.00");
  payment(3, date(3, 1, 2026), "40.00", "0");
  gl(1042, date(5, 1, 2026), "200.00", "C", "  Instant Check to Acme Supply");  // leading blanks count
  gl(1042, date(5, 2, 2026), "30.00", "D", "Instant Check to Acme Supply");     // a debit reduces
  gl(1042, date(5, 3, 2026), "70.00", "C", "instant check to Acme Supply");     // case counts
  gl(1042, date(5, 4, 2026), "80.00", "C", "Instant Check to Acme", "A/P");     // another journal
  gl(1042, date(5, 5, 2026), "90.00", "C", "Instant Check to Acme", "G/J", ""); // no check number
  gl(1042, date(1, 5, 2025), "60.00", "C", "Instant Check to Acme");
  const auto years = klvap::VendorPaymentsByYear(1042);
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(klv::rt::format(years.at(2026), "@n-12.2"), "      280.00");  // 110 + 200 - 30
  EXPECT_EQ(klv::rt::format(years.at(2025), "@n-12.2"), "       60.00");
  EXPECT_EQ(klv::rt::format(years.at(2024), "@n-12.2"), "       25.00");
}

// A check that paid only retention leaves the invoice's payments at 0 and its retention
// billed above 0: both recalculations count it, as the posting did.
TEST_F(Recalc, ARetentionOnlyPaymentCountsInBothRecalculations) {
  invoice(1, 1042, "0", "18.70");
  payment(1, date(3, 1, 2026), "0", "18.70");
  invoice(2, 1042, "100.00", "5.00");
  payment(2, date(3, 2, 2026), "100.00", "5.00");
  invoice(3, 1042, "0", "0");  // neither: skipped with its rows
  payment(3, date(3, 3, 2026), "999.00", "0");
  const auto years = klvap::VendorPaymentsByYear(1042);
  ASSERT_EQ(years.size(), 1u);
  EXPECT_EQ(klv::rt::format(years.at(2026), "@n-12.2"), "      123.70");

  load_vendor(1042);
  BoxDriver s;
  s.answer("&Proceed").answer("&OK");
  klvap::RecalcVendorPayments();
  s.verify_done();
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2026=123.70"}));
  klvap::RecalcAllVendorBalances({});
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2026=123.70"}));
  load_vendor(1042);
  EXPECT_EQ(APV.PaidThisYear, klv::rt::Dec::parse("123.70").value());
}

TEST_F(Recalc, RebuildsEveryYearAndWritesOnlyTheTotals) {
  invoice(1, 1042, "300.00");
  payment(1, date(3, 1, 2026), "100.00", "10.00");
  payment(1, date(2, 1, 2025), "40.00", "0");
  payment(1, date(2, 1, 2023), "5.00", "0");
  gl(1042, date(5, 2, 2025), "70.00", "D", "Instant Check to Acme Supply");  // last year ends negative
  history(1042, 2026, "999.00");
  history(1042, 2019, "12.00");  // a year no source recreates
  history(1043, 2026, "77.00");  // another vendor's history stays

  load_vendor(1042);
  APV.VendorName = "Typed But Not Saved";
  int reloads = 0;
  BoxDriver s;
  s.answer("&Proceed", "This program will recalculate Year to Date Paid").answer("&OK", "Figures have been recalculated.");
  klvap::RecalcVendorPayments([&] { ++reloads; });
  s.verify_done();
  EXPECT_EQ(reloads, 1);
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[1].title, "Process Complete");
  // The form's buffer keeps its edit and gets the totals.
  EXPECT_EQ(APV.VendorName, "Typed But Not Saved");
  EXPECT_EQ(APV.PaidThisYear, 110);
  EXPECT_EQ(APV.PaidLastYear, -30);
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2023=5.00", "2025=-30.00", "2026=110.00"}));
  EXPECT_EQ(rows(1043), (std::vector<std::string>{"2026=77.00"}));
  load_vendor(1042);
  EXPECT_EQ(APV.VendorName, "Acme Supply");
  EXPECT_EQ(APV.PaidThisYear, 110);
  EXPECT_EQ(APV.PaidLastYear, -30);
}

TEST_F(Recalc, NothingPaidEmptiesTheHistoryAndCancelChangesNothing) {
  history(1042, 2026, "50.00");
  load_vendor(1042);
  APV.PaidThisYear = 50;
  APVENDOR.put();
  {
    BoxDriver s;
    s.answer("&Cancel");
    klvap::RecalcVendorPayments();
    s.verify_done();
    EXPECT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(rows(1042), (std::vector<std::string>{"2026=50.00"}));
  }
  load_vendor(1042);
  BoxDriver s;
  s.answer("&Proceed").answer("&OK");
  klvap::RecalcVendorPayments();
  s.verify_done();
  EXPECT_TRUE(rows(1042).empty());
  load_vendor(1042);
  EXPECT_EQ(APV.PaidThisYear, 0);
}

TEST_F(Recalc, AHandSplitOf1099BoxesStaysWithItsYear) {
  invoice(1, 1042, "300.00");
  payment(1, date(3, 1, 2026), "100.00", "0");
  payment(1, date(3, 1, 2025), "40.00", "0");
  history(1042, 2026, "100.00", "60.00");
  history(1042, 2024, "10.00", "10.00");
  load_vendor(1042);
  APV.Print1099Box = 99;
  APVENDOR.put();
  BoxDriver s;
  s.answer("&Proceed").answer("&OK");
  klvap::RecalcVendorPayments();
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2025=40.00", "2026=100.00 box1=60.00"}));
  // Without the hand split the rows are made anew with their amounts only.
  load_vendor(1042);
  APV.Print1099Box = 1;
  APVENDOR.put();
  BoxDriver s2;
  s2.answer("&Proceed").answer("&OK");
  klvap::RecalcVendorPayments();
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2025=40.00", "2026=100.00"}));
}

TEST_F(Recalc, RefusedWithoutTheRightOrInViewMode) {
  history(1042, 2026, "50.00");
  load_vendor(1042);
  for (bool viewOnly : {true, false}) {
    USERID = viewOnly ? "ADM" : "CLK";
    BoxDriver s;
    s.answer("&OK", "You do not have the rights to change vendors.");
    klvap::RecalcVendorPayments({}, viewOnly);
    s.verify_done();
  }
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2026=50.00"}));
}

TEST_F(Recalc, AllVendorsRebuildTheCurrentYearOnly) {
  add_vendor(1044, "Third Vendor");
  invoice(1, 1042, "300.00");
  payment(1, date(3, 1, 2026), "100.00", "10.00");
  payment(1, date(3, 1, 2025), "40.00", "0");
  gl(1043, date(5, 2, 2026), "30.00", "C", "Instant Check to Other");
  history(1042, 2026, "1.00");
  history(1042, 2025, "2.00");
  load_vendor(1044);
  APV.PaidThisYear = 500;
  APV.PaidLastYear = 7;
  APVENDOR.put();
  std::vector<int> bar;
  EXPECT_TRUE(klvap::RecalcAllVendorBalances(
      [](klv::rt::ULong id, klv::rt::Decimal<15, 2>& balance) {
        balance = klv::rt::Decimal<15, 2>(klv::rt::Dec(id));
        return 0;
      },
      [&](int p) { bar.push_back(p); }));
  EXPECT_EQ(bar, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(rows(1042), (std::vector<std::string>{"2025=2.00", "2026=110.00"}));
  EXPECT_EQ(rows(1043), (std::vector<std::string>{"2026=30.00"}));
  EXPECT_EQ(rows(1044), (std::vector<std::string>{"2026=0.00"}));
  load_vendor(1042);
  EXPECT_EQ(APV.PaidThisYear, 110);
  EXPECT_EQ(APV.CurrentBalance, 1042);
  load_vendor(1044);
  EXPECT_EQ(APV.PaidThisYear, 0);
  EXPECT_EQ(APV.PaidLastYear, 7);
}

}  // namespace

}  // namespace vendors_RecalcVendorPayments_test
