// The retention payment's spreads and release arithmetic, without the window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "klvap/subcontracts/Retention.hpp"
#include "platform/rt/date.hpp"

namespace {

using klv::rt::Dec;
using namespace klvap::subcontracts;

Dec d(const char* text) { return *Dec::parse(text); }

// An amount as decimal text with two places ("300.00", "-5.00"), read from its digits, not
// through a double. An amount with a part of a cent left shows every place it holds
// ("33.333"), so it never passes for the cents it would round to.
std::string money(const Dec& x) {
  std::string t = x.to_string();
  if (x != x.round(2)) return t;
  const auto dot = t.find('.');
  if (dot == std::string::npos) return t + ".00";
  return t + std::string(2 - (t.size() - dot - 1), '0');
}

std::vector<std::string> texts(const std::vector<Dec>& v) {
  std::vector<std::string> out;
  for (const auto& x : v) out.push_back(money(x));
  return out;
}

TEST(RetentionApportion, ByPercentSharesRoundAndTheLastLineTakesTheRest) {
  struct Case {
    const char* payment;
    std::vector<Dec> outstanding;
    std::vector<std::string> shares;
  };
  const std::vector<Case> cases = {
      {"500.00", {d("600.00"), d("300.00"), d("100.00")}, {"300.00", "150.00", "50.00"}},
      {"100.00", {d("100.00"), d("100.00"), d("100.00")}, {"33.33", "33.33", "33.34"}},
      // Half a cent goes away from zero: 0.125 x 1 -> 0.13 on the first line.
      {"0.25", {d("1.00"), d("1.00")}, {"0.13", "0.12"}},
      // The payment above what is held (the button allows it): shares exceed the lines.
      {"20.00", {d("5.00"), d("5.00")}, {"10.00", "10.00"}},
      // A zero total divides nothing: the last line takes the whole payment.
      {"10.00", {d("5.00"), d("-5.00")}, {"0.00", "10.00"}},
      {"10.00", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(ApportionByPercent(d(c.payment), c.outstanding)), c.shares) << c.payment;
}

TEST(RetentionApportion, OldestFirstPaysTheOldestInFullWhateverTheLineOrder) {
  const auto jan = klv::rt::date(1, 10, 2025), feb = klv::rt::date(2, 10, 2025), mar = klv::rt::date(3, 10, 2025);
  // Lines in the order March, January, February.
  const std::vector<OutstandingRetention> lines = {{mar, d("200.00")}, {jan, d("400.00")}, {feb, d("300.00")}};
  EXPECT_EQ(texts(ApportionOldestFirst(d("500.00"), lines)), (std::vector<std::string>{"0.00", "400.00", "100.00"}));
  // More than all of it: each line in full, the rest unapplied.
  EXPECT_EQ(texts(ApportionOldestFirst(d("1000.00"), lines)),
            (std::vector<std::string>{"200.00", "400.00", "300.00"}));
  // One date: the line order decides.
  const std::vector<OutstandingRetention> same = {{jan, d("50.00")}, {jan, d("50.00")}};
  EXPECT_EQ(texts(ApportionOldestFirst(d("60.00"), same)), (std::vector<std::string>{"50.00", "10.00"}));
}

TEST(RetentionApportion, AmountsOfTheNotAppliedMessageArePlain) {
  EXPECT_EQ(PlainAmount(d("1000.00")), "1000");
  EXPECT_EQ(PlainAmount(d("999.99")), "999.99");
  EXPECT_EQ(PlainAmount(d("1234.50")), "1234.5");
  EXPECT_EQ(PlainAmount(d("0")), "0");
}

TEST(RetentionRelease, MovesEachPostedInvoiceByNewLessOldOverOldAndNewLines) {
  const std::map<klv::rt::ULong, Dec> opened = {{1, d("300.00")}, {2, d("100.00")}, {3, d("50.00")}};
  const std::map<klv::rt::ULong, Dec> now = {{1, d("250.00")}, {2, d("100.00")}, {4, d("20.00")}};
  const auto change = ReleaseChanges(opened, now);
  ASSERT_EQ(change.size(), 3u);  // invoice 2 does not move
  EXPECT_EQ(change.at(1), d("-50.00"));
  EXPECT_EQ(change.at(3), d("-50.00"));  // a line that went
  EXPECT_EQ(change.at(4), d("20.00"));   // a line that came
  EXPECT_EQ(RetentionAvailable(d("600.00"), d("100.00"), d("150.00")), d("350.00"));
}

}  // namespace
