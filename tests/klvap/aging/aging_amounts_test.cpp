// The aging amounts: buckets around today, the analysis of a row with and without retention
// in aging, the discount counted before and after its expiry, the printed lines of open,
// selected, fully paid and retention-only invoices, and the vendor totals' label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/aging/selection/AgingAmounts.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_aging_amounts_test {

namespace {

using namespace klvap::aging;
using klv::rt::Dec;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);

Dec D(const char* s) { return *Dec::parse(s); }

PQRecord Invoice(const char* approved, klv::rt::Long due = T) {
  PQRecord r;
  r.PQINVOICEID = 500;
  r.PQTYPE = "T";
  r.PQPAYSTATUSFLAG = "O";
  r.PQAPPROVEDAMOUNT = D(approved);
  r.PQDUEDATE = due;
  return r;
}

TEST(AgingAmounts, BucketsAroundToday) {
  struct Case {
    klv::rt::Long due;
    AgingBucket bucket;
  } cases[] = {{T + 5, AgingBucket::Current},    {T, AgingBucket::Current},       {T - 1, AgingBucket::Days1To30},
               {T - 30, AgingBucket::Days1To30}, {T - 31, AgingBucket::Days31To60}, {T - 60, AgingBucket::Days31To60},
               {T - 61, AgingBucket::Days61To90}, {T - 90, AgingBucket::Days61To90}, {T - 91, AgingBucket::Over90},
               {0, AgingBucket::Over90}};
  for (const auto& c : cases) EXPECT_EQ(BucketOf(c.due, T), c.bucket) << c.due - T;
}

TEST(AgingAmounts, RetentionIsAgedOnlyWithTheOption) {
  PQRecord r = Invoice("1000.00", T - 45);
  r.PQRETENTION = D("100.00");
  r.PQAPIPAMOUNT = D("300.00");
  r.PQPAYMENTS = D("300.00");
  for (bool withRetention : {false, true}) {
    SCOPED_TRACE(withRetention);
    AgingOptions o;
    o.retentionInAging = withRetention;
    AgingAnalysis a;
    AgeRow(r, o, T, a);
    EXPECT_EQ(a.PROCOPEN60, D(withRetention ? "700.00" : "600.00"));
    EXPECT_EQ(a.PROCOPENCURRENT + a.PROCOPEN30 + a.PROCOPEN90 + a.PROCOPEN91, Dec(0));
    EXPECT_EQ(a.PROCNETDUE, D("600.00"));
    EXPECT_EQ(a.PROCTOTALRETAINAGE, D("100.00"));
    EXPECT_EQ(a.PROCGROSSDUE, D("1000.00"));
    EXPECT_EQ(a.PROCTOTALPAID, D("300.00"));
    EXPECT_EQ(a.PROCPAIDCURRENT, D("300.00"));
  }
  // A vendor's analysis adds up into the job's and the report's.
  AgingAnalysis vendor, report;
  AgeRow(r, {}, T, vendor);
  AgeRow(Invoice("50.00", T + 1), {}, T, vendor);
  report.Add(vendor);
  report.Add(vendor);
  EXPECT_EQ(report.PROCOPEN60, D("1200.00"));
  EXPECT_EQ(report.PROCOPENCURRENT, D("100.00"));
}

TEST(AgingAmounts, DiscountCountedUntilItExpires) {
  struct Case {
    klv::rt::Long expires;
    const char* counted;
    const char* discExp;
  } cases[] = {{T + 1, "20.00", ""}, {T, "20.00", ""}, {T - 1, "0.00", "X"}, {0, "0.00", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expires ? c.expires - T : -999);
    PQRecord r = Invoice("500.00", T + 10);
    r.PQDISCOUNT = D("20.00");
    r.PQDISCOUNTEXPIRES = c.expires;
    EXPECT_EQ(DiscountCounted(r, T), D(c.counted));
    AgingOptions o;
    o.subtractDiscounts = true;
    AgingAnalysis a;
    AgeRow(r, o, T, a);
    EXPECT_EQ(a.PROCNETDUE, D("500.00") - D(c.counted));
    const auto lines = AgingLines(r, {}, o, T);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].DISCEXP, c.discExp);
    EXPECT_EQ(lines[0].AMOUNTPAID, D("480.00"));
    EXPECT_EQ(lines[0].STATFLAG, "Open (Pay:_________)");
  }
}

TEST(AgingAmounts, PrintedLinesOfPaidSelectedHeldAndRetentionOnlyInvoices) {
  // Fully paid by two checks, listed with "Fully Paid": a line per check, no open line.
  PQRecord paid = Invoice("1000.00", T - 20);
  paid.PQPAYSTATUSFLAG = "P";
  paid.PQAPIPAMOUNT = D("990.00");
  paid.PQAPIPDISCOUNT = D("10.00");
  std::vector<CQRecord> checks(2);
  checks[0].INVOICEID = checks[1].INVOICEID = 500;
  checks[0].CHECKNO = "1201";
  checks[0].CHECKAMOUNT = D("600.00");
  checks[0].DISCOUNT = D("10.00");
  checks[0].CHECKDATE = T - 5;
  checks[1].CHECKNO = "EFT";
  checks[1].CHECKAMOUNT = D("390.00");
  checks[1].CHECKDATE = T - 2;
  AgingOptions listPaid;
  listPaid.listPaid = true;
  auto lines = AgingLines(paid, checks, listPaid, T);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].PAYMENTSTRING, "Paid");
  EXPECT_EQ(lines[0].EXPIRATIONSTRING, "Taken");
  EXPECT_EQ(lines[0].STATFLAG, "06/10/25 Ck#1201");
  EXPECT_EQ(lines[1].STATFLAG, "06/13/25 EFT");
  EXPECT_EQ(lines[1].EXPIRATIONSTRING, "");
  EXPECT_TRUE(AgingLines(paid, checks, {}, T).empty());

  // Everything paid but the retention held: one line of 0.00 with the retention.
  PQRecord retention = Invoice("1000.00", T - 20);
  retention.PQRETENTION = D("100.00");
  retention.PQAPIPAMOUNT = D("900.00");
  retention.PQPAYMENTS = D("900.00");
  retention.PQPAIDDATE = T - 3;
  retention.PQCHECKNO = "1300";
  lines = AgingLines(retention, {}, {}, T);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].AMOUNTPAID, Dec(0));
  EXPECT_EQ(lines[0].RETENTIONPAID, D("100.00"));
  EXPECT_EQ(lines[0].PAYMENTSTRING, "Retainage only");
  EXPECT_EQ(lines[0].STATFLAG, "06/12/25 Ck#1300");

  // Pending payments by kind.
  struct Case {
    int kind;
    const char* checkNo;
    const char* status;
  } cases[] = {{0, "", "Selected (Pay: 250.00)"},
               {1, "Card", "Selected (DCard: 250.00)"},
               {1, "1234", "Selected (HCheck: 250.00)"},
               {2, "", "Selected (CCard: 250.00)"},
               {3, "", "Open (Pay:_________)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    PQRecord r = Invoice("400.00", T - 3);
    r.PQPENDINGPAYMENTS = D("250.00");
    r.PQHANDCHECK = static_cast<klv::rt::Byte>(c.kind);
    r.PQHANDCHECKNO = c.checkNo;
    lines = AgingLines(r, {}, {}, T);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].STATFLAG, c.status);
    EXPECT_EQ(lines[0].PAYMENTSTRING.rfind("06/12/25 (-", 0), 0u) << lines[0].PAYMENTSTRING;
    EXPECT_EQ(SelectedTotal(r), D("250.00"));
  }

  // Held, voided and the type texts.
  PQRecord held = Invoice("80.00", T + 3);
  held.PQHOLDPAYMENT = 1;
  held.PQHOLDREASON = "Disputed";
  held.PQTYPE = "S";
  lines = AgingLines(held, {}, {}, T);
  EXPECT_EQ(lines[0].STATFLAG, "HOLD - Disputed");
  EXPECT_EQ(lines[0].TYPEFLAG, "Sub");
  EXPECT_EQ(lines[0].PAYMENTSTRING.rfind("06/18/25 (", 0), 0u) << lines[0].PAYMENTSTRING;
  PQRecord voided = Invoice("80.00");
  voided.PQVOIDED = 700;
  voided.PQVOIDREASON = "Entered twice";
  EXPECT_EQ(FirstStatus(voided), "Voided by Ref #700");
  EXPECT_EQ(AgingLines(voided, {}, {}, T)[0].VOIDREASON, "Reason: Entered twice");
  voided.PQVOIDED = 200;
  EXPECT_EQ(FirstStatus(voided), "Voids Ref #200");
}

TEST(AgingAmounts, CheckTextsAndVendorTotalsLabels) {
  EXPECT_EQ(CheckText("1234"), "Ck#1234");
  EXPECT_EQ(CheckText("A:17"), "Ck#A:17");
  EXPECT_EQ(CheckText("EFT"), "EFT");
  EXPECT_EQ(VendorTotalsLabel("Rocky Mountain Steel Supply", true), "Totals for Rocky Mountain:");
  EXPECT_EQ(VendorTotalsLabel("Rocky Mountain Steel Supply", false), "Totals for Rocky Mountain Steel:");
  EXPECT_EQ(VendorTotalsLabel("Able Concrete", false), "Totals for Able Concrete:");
  EXPECT_EQ(VendorTotalsLabel("Bakersfield", true), "Totals for Bakersfield:");
}

}  // namespace

}  // namespace aging_aging_amounts_test
