// Comparisons of decimals with whole numbers and with decimals of the same places, which
// compare stored units, give what the exact decimal comparison gives.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/rt/decimal.hpp"

namespace {

using klv::rt::Dec;
using klv::rt::Decimal;

template <class A, class B>
void expect_same_order(const A& a, const B& b, const std::string& what) {
  SCOPED_TRACE(what);
  const auto want = Dec::cmp(Dec(a), Dec(b));
  EXPECT_EQ(a <=> b, want);
  EXPECT_EQ(b <=> a, 0 <=> want);
  EXPECT_EQ(a == b, want == 0);
  EXPECT_EQ(b == a, want == 0);
  EXPECT_EQ(a < b, want < 0);
  EXPECT_EQ(b > a, want < 0);
  EXPECT_EQ(a != b, want != 0);
}

TEST(DecimalCompare, WithWholeNumbersAndSamePlaces) {
  struct Case {
    const char* value;
    long long number;
  } cases[] = {{"1.00", 1}, {"0.99", 1}, {"1.01", 1}, {"-0.01", 0}, {"0", 0}, {"-3", -3},
               {"-2.99", -3}, {"9999999999999.99", 9999999999999}, {"-9999999999999.99", -10000000000000}};
  for (const auto& c : cases) {
    const Decimal<15, 2> d(std::string_view(c.value));
    expect_same_order(d, c.number, std::string(c.value) + " vs " + std::to_string(c.number));
    expect_same_order(d, static_cast<int>(c.number % 1000000), std::string(c.value) + " vs int");
    const Decimal<11, 2> e(std::string_view("1.00"));
    expect_same_order(d, e, std::string(c.value) + " vs 1.00 of other digits");
  }
  // Numbers at the ends of the integer types, decimals of many places and of none.
  const Decimal<15, 2> big(std::string_view("9999999999999.99"));
  expect_same_order(big, std::numeric_limits<std::uint64_t>::max(), "largest unsigned");
  expect_same_order(big, std::numeric_limits<std::int64_t>::min(), "smallest signed");
  const Decimal<31, 20> fine(std::string_view("1.00000000000000000001"));
  expect_same_order(fine, 1, "twenty places");
  const Decimal<25, 18> wide(std::string_view("-0.000000000000000001"));
  expect_same_order(wide, 0, "eighteen places");
  const Decimal<9, 0> whole(-7);
  expect_same_order(whole, -7, "no places");
}

}  // namespace
