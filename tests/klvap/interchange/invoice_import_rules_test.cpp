// The invoice import's rules for what a file leaves out: due and discount dates by terms
// with cutoffs and month overflow, the terms' discount, card payments and account chains,
// tax shares with the remainder on the last line, and the account text of a line.
#include "klvap/interchange/InvoiceImportRules.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_invoice_import_rules_test {

namespace {

using namespace klvap::interchange;
using klv::rt::date;
using klv::rt::Dec;

Dec dec(const char* s) { return Dec::parse(s).value(); }

TEST(InvoiceImportRules, DueDatesByTerms) {
  struct Case {
    const char* type;
    long days, cutoff;
    klv::rt::Date invoice, want;
  } cases[] = {
      {"D", 10, 25, date(3, 27, 2025), date(5, 10, 2025)},   // after the cutoff: a month later
      {"D", 10, 25, date(3, 25, 2025), date(4, 10, 2025)},   // on the cutoff day
      {"D", 10, 0, date(3, 27, 2025), date(4, 10, 2025)},
      {"D", 31, 0, date(3, 5, 2025), date(4, 30, 2025)},     // the last day of April
      {"D", 30, 0, date(1, 5, 2025), date(2, 28, 2025)},     // February has no 30th
      {"D", 29, 0, date(1, 5, 2024), date(2, 29, 2024)},     // a leap February has
      {"D", 30, 0, date(2, 5, 2025), date(3, 30, 2025)},
      {"D", 15, 0, date(12, 20, 2025), date(1, 15, 2026)},   // into the next year
      {"D", 15, 10, date(12, 20, 2025), date(2, 15, 2026)},
      {"D", 31, 10, date(12, 20, 2025), date(3, 3, 2026)},   // 31 January, a month later: 31 February runs on
      {"N", 30, 25, date(3, 27, 2025), date(4, 26, 2025)},   // days after; no cutoff
      {"D", 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    VendorTerms t;
    t.DueType = c.type;
    t.DueDays = c.days;
    t.DueCutoff = c.cutoff;
    EXPECT_EQ(TermsDueDate(c.invoice, t), c.want) << c.type << " " << c.days << " " << c.cutoff << " " << c.invoice;
  }
}

TEST(InvoiceImportRules, DiscountByTerms) {
  VendorTerms t;
  t.DiscountType = "N";
  t.DiscountDays = 10;
  t.DiscountRate = dec("2.00");
  EXPECT_EQ(TermsDiscountDate(date(6, 1, 2025), t), date(6, 11, 2025));
  EXPECT_EQ(TermsDiscount(dec("500.00"), t).to_string(), "10");
  EXPECT_EQ(TermsDiscount(dec("123.45"), t).to_string(), "2.47");
  t.DiscountType = "D";
  EXPECT_EQ(TermsDiscountDate(date(6, 20, 2025), t), date(7, 10, 2025));
  t.DiscountCutoff = 15;
  EXPECT_EQ(TermsDiscountDate(date(6, 20, 2025), t), date(8, 10, 2025));
  EXPECT_EQ(TermsDiscountDate(date(11, 20, 2025), t), date(1, 10, 2026));
}

TEST(InvoiceImportRules, CardPaymentsAndAccountChains) {
  EXPECT_TRUE(IsCardPayment("CARD"));
  EXPECT_TRUE(IsCardPayment("Card  "));
  EXPECT_TRUE(IsCardPayment("cArD"));
  EXPECT_FALSE(IsCardPayment("CARDS"));
  EXPECT_FALSE(IsCardPayment("1042"));
  EXPECT_FALSE(IsCardPayment(""));
  EXPECT_EQ(FirstAccount({"   ", "", "1010  ", "1020"}), "1010");
  EXPECT_EQ(FirstAccount({"", " "}), "");
}

TEST(InvoiceImportRules, TaxSharesAddUpToTheTax) {
  struct Case {
    const char* tax;
    const char* total;
    std::vector<const char*> amounts, want;
  } cases[] = {
      {"8.00", "100.00", {"60.00", "40.00"}, {"4.8", "3.2"}},
      {"8.00", "108.00", {"60.00", "40.00"}, {"4.44", "3.56"}},
      {"1.00", "3.00", {"1.00", "1.00", "1.00"}, {"0.33", "0.33", "0.34"}},
      {"5.00", "50.00", {"50.00"}, {"5"}},
      {"0", "100.00", {"60.00", "40.00"}, {"0", "0"}},
      {"8.00", "0", {"60.00", "40.00"}, {"0", "0"}},
      {"-2.00", "-20.00", {"-10.00", "-10.00"}, {"-1", "-1"}},
  };
  for (const Case& c : cases) {
    std::vector<Dec> amounts;
    for (const char* a : c.amounts) amounts.push_back(dec(a));
    const std::vector<Dec> shares = TaxShares(dec(c.tax), dec(c.total), amounts);
    std::vector<std::string> got;
    for (const Dec& s : shares) got.push_back(s.to_string());
    EXPECT_EQ(got, std::vector<std::string>(c.want.begin(), c.want.end())) << c.tax << " " << c.total;
  }
}

TEST(InvoiceImportRules, LineAccountDisplay) {
  LineAccountParts p;
  p.JobID = "900001    ";
  p.JobName = "Main Street Remodel";
  p.CostCode = "01-100M  ";
  p.CostCodeDescription = "Lumber";
  p.Account = "5000";
  p.AccountDescription = "Materials";
  EXPECT_EQ(LineAccountDisplay(p), "Job   900001   Main Stree     01-100M   Lumber");
  p.CostCode = "";  // a job without a cost code shows the account
  EXPECT_EQ(LineAccountDisplay(p), "Account   5000   Materials");
  p.EquipmentID = "EQ1";
  p.EquipmentDescription = "Backhoe 310";
  p.CostCategory = "FUEL";
  p.CategoryDescription = "";
  EXPECT_EQ(LineAccountDisplay(p), "Equipment   EQ1   Backhoe 31     FUEL   ");
  p = {};
  p.Account = "5000";
  p.AccountDescription = std::string(120, 'd');
  EXPECT_EQ(LineAccountDisplay(p).size(), 100u);
}

}  // namespace

}  // namespace interchange_invoice_import_rules_test
