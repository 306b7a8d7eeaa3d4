// The terms dates, the province percents and the share arithmetic of the spreads, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/invoices/CalcDiscountExpires.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_TermsAndSpreads_test {

namespace {

using klv::rt::date;
using klv::rt::Dec;
using klvap::invoices::SpreadShares;
using klvap::invoices::TermsDate;

TEST(TermsDate, DueAndDiscountDatesFollowTheTerms) {
  struct Case {
    const char* type;
    int days, cutoff;
    klv::rt::Date invoice, expected;
  };
  const Case cases[] = {
      {"N", 30, 0, date(1, 31, 2024), date(3, 1, 2024)},     // days from the invoice date
      {"N", 0, 0, date(5, 7, 2025), date(5, 7, 2025)},       // 0 days: the invoice date
      {"D", 15, 0, date(12, 20, 2024), date(1, 15, 2025)},   // December rolls into January
      {"D", 30, 0, date(1, 10, 2024), date(2, 29, 2024)},    // leap February's last day
      {"D", 30, 0, date(1, 10, 2025), date(2, 28, 2025)},
      {"D", 30, 0, date(2, 10, 2025), date(3, 30, 2025)},
      {"D", 29, 0, date(3, 3, 2025), date(4, 29, 2025)},
      {"D", 31, 0, date(3, 3, 2025), date(4, 30, 2025)},     // 31: always the last day
      {"D", 31, 0, date(6, 3, 2025), date(7, 31, 2025)},
      {"D", 31, 15, date(12, 20, 2024), date(3, 3, 2025)},   // past the cut-off: Feb 31 is Mar 3
      {"D", 31, 15, date(12, 15, 2024), date(1, 31, 2025)},  // on the cut-off day: not moved
      {"D", 31, 0, date(1, 15, 2025), date(2, 28, 2025)},
      {"D", 31, 10, date(1, 12, 2025), date(3, 28, 2025)},   // the month after next
      {"D", 10, 5, date(1, 31, 2025), date(3, 10, 2025)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TermsDate(c.type, c.days, c.cutoff, c.invoice), c.expected)
        << c.type << " " << c.days << " cut-off " << c.cutoff << " invoice " << klv::rt::month(c.invoice) << "/"
        << klv::rt::day(c.invoice) << "/" << klv::rt::year(c.invoice);
}

TEST(ProvincePercent, TheTableAndCodesOutsideIt) {
  EXPECT_EQ(klvap::invoices::ProvincePercent("QC")->to_string(), Dec::parse("9.975")->to_string());
  EXPECT_EQ(klvap::invoices::ProvincePercent("ON")->to_double(), 8.0);
  EXPECT_EQ(klvap::invoices::ProvincePercent("AB")->to_double(), 0.0);
  EXPECT_FALSE(klvap::invoices::ProvincePercent("").has_value());
  EXPECT_FALSE(klvap::invoices::ProvincePercent("OR").has_value());
}

std::vector<Dec> decs(std::initializer_list<const char*> v) {
  std::vector<Dec> out;
  for (const char* s : v) out.push_back(*Dec::parse(s));
  return out;
}

TEST(SpreadShares, ProportionalRoundedHalfAwayRemainderOnTheLastQualifyingLine) {
  struct Case {
    std::vector<Dec> amounts;
    std::vector<bool> qualifies;
    const char* total;
    std::vector<Dec> expected;
  };
  const Case cases[] = {
      {decs({"100", "100", "100"}), {true, true, true}, "10.00", decs({"3.33", "3.33", "3.34"})},
      {decs({"50", "-50"}), {true, true}, "10.00", decs({"0", "10.00"})},            // base 0
      {decs({"100", "0", "100"}), {true, true, true}, "10.00", decs({"5.00", "0", "5.00"})},
      {decs({"100", "100", "0"}), {true, true, true}, "10.00", decs({"5.00", "5.00", "0"})},
      {decs({"100", "100", "100"}), {true, true, false}, "10.00", decs({"5.00", "5.00", "0"})},
      {decs({"1", "1", "1", "1"}), {true, true, true, true}, "0.02", decs({"0.01", "0.01", "0.01", "-0.01"})},
      {decs({"10", "30"}), {true, true}, "0.10", decs({"0.03", "0.07"})},            // 0.025 rounds up
      {decs({"-10", "-30"}), {true, true}, "-0.10", decs({"-0.03", "-0.07"})},       // and away from zero
      {decs({"100", "200"}), {false, false}, "10.00", decs({"0", "0"})},
  };
  for (const auto& c : cases) {
    const auto got = SpreadShares(c.amounts, c.qualifies, *Dec::parse(c.total));
    ASSERT_EQ(got.size(), c.expected.size());
    Dec sum(0);
    bool any = false;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].to_double(), c.expected[i].to_double()) << "total " << c.total << " line " << i + 1;
      sum += got[i];
      any = any || c.qualifies[i];
    }
    if (any) {
      EXPECT_EQ(sum.to_double(), Dec::parse(c.total)->to_double()) << "shares add up to " << c.total;
    }
  }
}

}  // namespace

}  // namespace invoices_TermsAndSpreads_test
