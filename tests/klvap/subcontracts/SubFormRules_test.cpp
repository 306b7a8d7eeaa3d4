// The entry rules of the subcontract invoice forms and the figures their billing entries keep
// consistent, as tables of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "klvap/subcontracts/SubFormCommon.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace {

using namespace klvap::subcontracts;
using klv::rt::date;

// Formats to two decimals, so that amounts written differently, such as "2500" and 2500.00,
// compare as the same text and a failure prints readable figures.
std::string cents(const Money& m) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.2f", m.to_double());
  return buf;
}

// With a code length of 6, one character after the code picks the type letter: 1 gives L, 2 M, 3
// S, 6 G, 9 B and a point E. A short code is filled with zeros on the right and gets S, so "12"
// becomes "120000S". An unlisted digit such as 7, an empty entry, or more than one extra character
// comes back unchanged.
TEST(SubFormRules, CostCodeShorthand) {
  struct Case {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"123456", "123456S"},  {"1234561", "123456L"}, {"1234562", "123456M"}, {"1234563", "123456S"},
      {"123456.", "123456E"}, {"1234566", "123456G"}, {"1234569", "123456B"}, {"1234567", "1234567"},
      {"12", "120000S"},      {"", ""},               {"12345678", "12345678"},
  };
  for (const auto& c : cases) EXPECT_EQ(CostCodeShorthand(c.typed, 6), c.expected) << c.typed;
}

// Zeros are added on the right, not the left, and an empty job stays empty rather than becoming
// "0000".
TEST(SubFormRules, JobPadding) {
  EXPECT_EQ(PadJobID("12", 4), "1200");
  EXPECT_EQ(PadJobID("1234", 4), "1234");
  EXPECT_EQ(PadJobID("", 4), "");
}

// Type "N" adds days to the invoice date; type "D" names a day of the next month, or of the month
// after that once the invoice day is past the cut-off. Invoiced 1/12 with cut-off 10, day 15 falls
// on 3/15. A cut-off of 0 means there is none.
TEST(SubFormRules, DueDateRules) {
  struct Case {
    const char* what;
    klv::rt::Date invoice;
    const char* type;
    int days, cutoff;
    klv::rt::Date new_vendor, changed_date;
  } cases[] = {
      {"net days", date(1, 15, 2025), "N", 30, 0, date(2, 14, 2025), date(2, 14, 2025)},
      {"day 30, short month", date(1, 15, 2025), "D", 30, 0, date(2, 28, 2025), date(3, 2, 2025)},
      {"day 29, leap February", date(1, 15, 2024), "D", 29, 0, date(2, 29, 2024), date(2, 29, 2024)},
      {"day 31 gives the last day", date(3, 5, 2025), "D", 31, 0, date(4, 30, 2025), date(5, 1, 2025)},
      {"past the cut-off", date(1, 12, 2025), "D", 15, 10, date(3, 15, 2025), date(3, 15, 2025)},
      {"before the cut-off", date(1, 15, 2025), "D", 10, 20, date(2, 10, 2025), date(2, 10, 2025)},
      {"after the cut-off", date(1, 25, 2025), "D", 10, 20, date(3, 10, 2025), date(3, 10, 2025)},
      {"December into the next year", date(12, 20, 2025), "D", 5, 0, date(1, 5, 2026), date(1, 5, 2026)},
  };
  // The two functions part only where the month lacks the day: for day 30 in February 2025 the
  // first stops at 2/28, the second runs on to 3/2. They are not interchangeable.
  for (const auto& c : cases) {
    EXPECT_EQ(DueDateForNewVendor(c.invoice, c.type, c.days, c.cutoff), c.new_vendor) << c.what;
    EXPECT_EQ(DueDateForInvoiceDate(c.invoice, c.type, c.days, c.cutoff), c.changed_date) << c.what;
  }
}

TEST(SubFormRules, ImportantNotesWrapAtBlanksEveryFiftyCharacters) {
  // Blanks stand at indexes 49, 60 and 121. A break replaces its blank with '|' in place, so
  // positions in the wrapped text match those in the original.
  const std::string text = std::string(49, 'a') + " " + std::string(10, 'b') + " " + std::string(60, 'c') + " end";
  const std::string wrapped = WrapNoteText(text);
  EXPECT_EQ(wrapped[49], '|');
  // The next break is looked for from 50 further on: the blank at 61 is passed over.
  EXPECT_EQ(wrapped[60], ' ');
  EXPECT_EQ(wrapped[121], '|');
  EXPECT_EQ(WrapNoteText("short note"), "short note");
}

TEST(SubFormRules, BackchargeTargetReadsBackAsStored) {
  // The job is padded to the given 6 characters so that the cost code starts at a fixed offset.
  // Reading back splits there and drops the padding, which is why both calls must use the same job
  // length.
  const std::string stored = StoreBackchargeTarget("Job", "", "1200", "100100S", "", 6);
  EXPECT_EQ(stored, "1200  100100S");
  const auto back = ReadBackchargeTarget("Job", stored, 6, 6);
  EXPECT_EQ(back.job, "1200");
  EXPECT_EQ(back.costCode, "100100S");
  EXPECT_EQ(StoreBackchargeTarget("G/L Account", "5100", "1200", "x", "old", 6), "5100");
  EXPECT_EQ(ReadBackchargeTarget("G/L Account", "5100", 6, 6).account, "5100");
  // For "None" the account, job and cost code passed are ignored and the previous target is
  // returned.
  EXPECT_EQ(StoreBackchargeTarget("None", "5100", "1200", "x", "old", 6), "old");
}

TEST(SubFormRules, CostLineRecordID) {
  // The parts are padded to fixed widths: job 10, code 10, type 4. The length 6 tells where
  // "100100S" splits into code and type letter.
  EXPECT_EQ(CostLineRecordID("120000", "100100S", 6), "120000    100100    S   ");
}

TEST(SubFormRules, RatesRoundHalfAwayFromZeroToTheCent) {
  // 30.864 goes down to 30.86, while the exact halves 0.005 and -0.005 both move away from zero,
  // so a credit mirrors its charge.
  EXPECT_EQ(cents(RateOf(2.5, Money("1234.56"))), "30.86");
  EXPECT_EQ(cents(RateOf(10, Money("0.05"))), "0.01");
  EXPECT_EQ(cents(RateOf(10, Money("-0.05"))), "-0.01");
  // A zero base gives 0 instead of a division by zero.
  EXPECT_EQ(Percent(Money("5"), Money("0")), 0);
  EXPECT_DOUBLE_EQ(Percent(Money("2500"), Money("10000")), 25);
}

// The billing position of a contract of 10,000.00 with 4,000.00 billed before.
struct Billing : ::testing::Test {
  BillingFigures b;
  klvdata::APINVB_Record inv{};
  // Public, unlike the usual protected override, because the table test below calls it again for
  // each case.
  void SetUp() override {
    b.CurrentBudget = Money("10000");
    b.PriorBillingAmount = Money("4000");
    b.RetentionRate = 10;
  }
};

// Each case writes its field as an entry would and lets TakeBillingEntry work out the rest. For
// 6,500.00 billed to date: less 4,000.00 before is 2,500.00 this invoice, 25% of the contract; 10%
// retention is 250.00, leaving 2,250.00 net.
TEST_F(Billing, EntriesKeepTheFiguresConsistent) {
  struct Case {
    const char* what;
    BillingEntry entry;
    void (*set)(BillingFigures&, klvdata::APINVB_Record&);
    const char *this_invoice, *billed, *retention, *approved, *net;
    double this_pct, billed_pct;
  } cases[] = {
      {"billed to date", BillingEntry::BilledToDate, [](auto& b, auto&) { b.BilledToDate = Money("6500"); }, "2500",
       "6500", "250", "2500", "2250", 25, 65},
      {"billed to date keeps a retention already entered", BillingEntry::BilledToDate,
       [](auto& b, auto& i) {
         // A retention already entered survives this entry, so net is 2,500.00 - 300.00 = 2,200.00
         // and not 2,250.00.
         b.BilledToDate = Money("6500");
         i.Retention = Money("300");
       },
       "2500", "6500", "300", "2500", "2200", 25, 65},
      {"this invoice recomputes the retention", BillingEntry::ThisInvoice,
       [](auto& b, auto& i) {
         // The same 300.00 is overwritten here: entering this invoice's amount sets retention back
         // to 10%, or 250.00.
         b.ThisInvoiceAmount = Money("2500");
         i.Retention = Money("300");
       },
       "2500", "6500", "250", "2500", "2250", 25, 65},
      {"billed to date percent", BillingEntry::BilledToDatePercent, [](auto& b, auto&) { b.BilledToDatePercent = 50; },
       "1000", "5000", "100", "1000", "900", 10, 50},
      {"this invoice percent", BillingEntry::ThisInvoicePercent, [](auto& b, auto&) { b.ThisInvoicePercent = 10; },
       "1000", "5000", "100", "1000", "900", 10, 50},
      {"backcharge", BillingEntry::BackCharged,
       [](auto& b, auto& i) {
         // Backcharges lower the approved amount, 1,000.00 - 100.00 = 900.00, and the retention of
         // 50.00 stays as entered, giving 850.00 net.
         b.ThisInvoiceAmount = Money("1000");
         i.BackCharged = Money("100");
         i.Retention = Money("50");
       },
       "1000", "0", "50", "900", "850", 0, 0},
  };
  for (const auto& c : cases) {
    // Both records start afresh, since figures left by the previous case would feed into the next
    // calculation.
    b = BillingFigures{};
    inv = {};
    SetUp();
    c.set(b, inv);
    TakeBillingEntry(c.entry, b, inv);
    EXPECT_EQ(cents(b.ThisInvoiceAmount), cents(Money(c.this_invoice))) << c.what;
    // The billed figure and percentages of the backcharge row are not compared, so its zeros there
    // state no expectation.
    if (c.entry != BillingEntry::BackCharged) {
      EXPECT_EQ(cents(b.BilledToDate), cents(Money(c.billed))) << c.what;
      EXPECT_NEAR(b.ThisInvoicePercent, c.this_pct, 1e-9) << c.what;
      EXPECT_NEAR(b.BilledToDatePercent, c.billed_pct, 1e-9) << c.what;
    }
    EXPECT_EQ(cents(inv.Retention), cents(Money(c.retention))) << c.what;
    EXPECT_EQ(cents(inv.ApprovedAmount), cents(Money(c.approved))) << c.what;
    EXPECT_EQ(cents(b.NetAmount), cents(Money(c.net))) << c.what;
    // approved = gross - backcharges; net = gross - backcharges - retention
    EXPECT_EQ(Money(Money(b.GrossAmount).dec() - b.BackCharges.dec()), inv.ApprovedAmount) << c.what;
    // Ties the results to each other as well as to the table, so a figure left stale by a
    // recalculation shows up.
    EXPECT_EQ(Money(inv.ApprovedAmount.dec() - inv.Retention.dec()), b.NetAmount) << c.what;
  }
}

TEST_F(Billing, NoContractGivesNoPercentagesAndNoAmountFromAPercentage) {
  // Percentages are shares of the contract, so with a zero contract they stay 0, and 25% of it
  // gives an amount of 0.00.
  b.CurrentBudget = 0;
  b.BilledToDate = Money("6500");
  TakeBillingEntry(BillingEntry::BilledToDate, b, inv);
  EXPECT_EQ(b.BilledToDatePercent, 0);
  EXPECT_EQ(b.ThisInvoicePercent, 0);
  b.ThisInvoicePercent = 25;
  TakeBillingEntry(BillingEntry::ThisInvoicePercent, b, inv);
  EXPECT_EQ(cents(b.ThisInvoiceAmount), "0.00");
}

TEST_F(Billing, QuantitiesBillAtTheUnitPrice) {
  b.UnitPrice = Money("12.50");
  b.UnitsToDate = Money("100");
  // 140 - 100 = 40 units, times 12.50 is 500.00; with 4,000.00 before, that makes 4,500.00 or 45%
  // of the contract.
  b.BilledToDateQuantity = Money("140");
  TakeBillingEntry(BillingEntry::BilledToDateQuantity, b, inv);
  EXPECT_EQ(cents(inv.Quantity), "40.00");
  EXPECT_EQ(cents(b.ThisInvoiceAmount), "500.00");
  EXPECT_EQ(cents(b.BilledToDate), "4500.00");
  EXPECT_NEAR(b.BilledToDatePercent, 45, 1e-9);
  // Without a unit price only the quantities move.
  b.UnitPrice = 0;
  // 100 units before plus 10 gives 110. The 500.00 checked below is still the amount from the
  // first entry.
  inv.Quantity = Money("10");
  TakeBillingEntry(BillingEntry::ThisInvoiceQuantity, b, inv);
  EXPECT_EQ(cents(b.BilledToDateQuantity), "110.00");
  EXPECT_EQ(cents(b.ThisInvoiceAmount), "500.00");
}

TEST_F(Billing, RetentionSurchargeAndDiscount) {
  b.ThisInvoiceAmount = Money("2500");
  inv.Retention = Money("250");
  // Works backwards from amount to rate: 250.00 of 2,500.00 is 10%. The retention also becomes the
  // non-discountable part, which the discount below depends on.
  TakeBillingEntry(BillingEntry::Retention, b, inv);
  EXPECT_NEAR(b.RetentionRate, 10, 1e-9);
  EXPECT_EQ(cents(inv.NonDiscountable), "250.00");
  b.DiscountRate = 2;
  TakeBillingEntry(BillingEntry::DiscountRate, b, inv);
  EXPECT_EQ(cents(inv.Discount), "45.00");  // 2% of 2,500.00 - 250.00
  b.InsBackChargeRate = 2.5;
  b.ThisInvoiceAmount = Money("1234.56");
  TakeBillingEntry(BillingEntry::SurchargeRate, b, inv);
  EXPECT_EQ(cents(inv.WCSurchargeAmount), "30.86");
  // The reverse of the entry above: 123.46 / 1,234.56 gives 10.000324%. The rate is not rounded to
  // two decimals, hence the narrow tolerance.
  inv.WCSurchargeAmount = Money("123.46");
  TakeBillingEntry(BillingEntry::SurchargeAmount, b, inv);
  EXPECT_NEAR(b.InsBackChargeRate, 10.000324, 1e-6);
}

TEST(SubFormRules, OpeningFiguresOfAChangedInvoice) {
  BillingFigures b;
  b.CurrentBudget = Money("10000");
  b.PriorBillingAmount = Money("4000");
  klvdata::APINVB_Record inv{};
  inv.ApprovedAmount = Money("1000");
  inv.Retention = Money("100");
  inv.Discount = Money("18");
  inv.NonDiscountable = Money("100");
  // Rebuilds the screen figures from the stored amounts: 4,000.00 + 1,000.00 billed, retention
  // 100.00 / 1,000.00 = 10%, and discount 18.00 / 900.00 = 2%, its base leaving out the
  // non-discountable 100.00.
  OpeningFigures(b, inv, false);
  EXPECT_EQ(cents(b.BilledToDate), "5000.00");
  EXPECT_NEAR(b.BilledToDatePercent, 50, 1e-9);
  EXPECT_NEAR(b.ThisInvoicePercent, 10, 1e-9);
  EXPECT_NEAR(b.RetentionRate, 10, 1e-9);
  EXPECT_NEAR(b.DiscountRate, 2, 1e-9);
  EXPECT_EQ(cents(b.NetAmount), "900.00");
}

// Pay types 1 and 2 pay approved less retention less discount: 1,000.00 - 100.00 - 20.00 = 880.00.
// Retention still held keeps the status at "O"; without it the invoice is "P". Type 0 pays nothing
// and stays open.
TEST(SubFormRules, PaymentFieldsOfPayTypes) {
  struct Case {
    int pay_type;
    const char* retention;
    const char* status;
    const char* payments;
  } cases[] = {{0, "0", "O", "0"}, {1, "0", "P", "980"}, {1, "100", "O", "880"}, {2, "0", "P", "980"}};
  for (const auto& c : cases) {
    klvdata::APINVB_Record inv{};
    inv.Prepaid = static_cast<klv::rt::Byte>(c.pay_type);
    inv.ApprovedAmount = Money("1000");
    inv.Retention = Money(c.retention);
    inv.Discount = Money("20");
    // The payment fields and the due date are filled for every pay type, so that the checks can
    // see which ones SetPaymentFields clears.
    inv.PaidDate = date(2, 1, 2025);
    inv.CheckNo = "1050";
    inv.CheckingAccount = "1000";
    inv.DueDate = date(3, 1, 2025);
    SetPaymentFields(inv);
    EXPECT_EQ(inv.PayStatusFlag.str(), c.status) << c.pay_type;
    EXPECT_EQ(cents(inv.Payments), cents(Money(c.payments))) << c.pay_type;
    // An unpaid invoice loses its paid date and check number but keeps its due date. A paid one
    // loses the due date, and its discount is carried to DiscountToBePosted.
    if (c.pay_type == 0) {
      EXPECT_EQ(inv.PaidDate, 0);
      EXPECT_EQ(klv::rt::clip(inv.CheckNo), "");
      EXPECT_EQ(inv.DueDate, date(3, 1, 2025));
    } else {
      EXPECT_EQ(inv.DueDate, 0);
      EXPECT_EQ(cents(inv.DiscountToBePosted), "20.00");
    }
  }
}

}  // namespace
