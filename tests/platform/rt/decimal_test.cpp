// Exact decimals: parsing and plain text, doubles, exact arithmetic, wide quotients,
// division by zero, overflow, rounding half away from zero, comparisons, stored places and
// digits, worked amounts and the framework's functions.
#include "platform/rt/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

using namespace klv::rt;

namespace klv::rt {
inline void PrintTo(const Dec& d, std::ostream* os) { *os << d.to_string(); }
template <int N, int P>
void PrintTo(const Decimal<N, P>& d, std::ostream* os) { *os << d.to_string(); }
}  // namespace klv::rt

using Money = Decimal<15, 2>;

namespace {
Dec D(const char* s) {
  auto d = Dec::parse(s);
  if (!d) throw std::invalid_argument(s);
  return *d;
}
}  // namespace

TEST(Dec, ParseAndPlainText) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{{"825", "825"},
                                         {"82.50", "82.5"},
                                         {"-41.25", "-41.25"},
                                         {"  12  ", "12"},
                                         {"+7", "7"},
                                         {"-0", "0"},
                                         {"-0.00", "0"},
                                         {".5", "0.5"},
                                         {"5.", "5"},
                                         {"0001000.000", "1000"},
                                         {"0.05", "0.05"},
                                         // places past the 31st are rounded, halves away from zero
                                         {"0.12345678901234567890123456789015", "0.1234567890123456789012345678902"},
                                         {"-0.00000000000000000000000000000005", "-0.0000000000000000000000000000001"},
                                         {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"}}) {
    SCOPED_TRACE(c.in);
    auto d = Dec::parse(c.in);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->to_string(), c.out);
  }
  for (const char* bad : {"", "   ", "-", "+", ".", "-.", "1e5", "EFT3", "1,000", "1 2", "--1", "12-", "1.2.3", "$5"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Dec::parse(bad).has_value());
  }
  EXPECT_EQ(Dec::parse(std::string_view(" 12\0\0", 4))->to_string(), "12");  // zero bytes count as blanks
  EXPECT_THROW(Dec::parse("123456789012345678901234567890123456789"), Overflow);  // 39 whole digits
}

// A real, a truth value or a character never becomes a Dec on its own: the integer
// constructor would take a real's whole part (170.11 became 170). Reals go through
// Dec::from_double; a stored decimal takes them and rounds.
static_assert(!std::is_constructible_v<Dec, double>);
static_assert(!std::is_constructible_v<Dec, float>);
static_assert(!std::is_constructible_v<Dec, long double>);
static_assert(!std::is_convertible_v<double, Dec>);
static_assert(!std::is_constructible_v<Dec, bool>);
static_assert(!std::is_constructible_v<Dec, char>);
static_assert(std::is_constructible_v<Dec, int> && std::is_constructible_v<Dec, std::int64_t> &&
              std::is_constructible_v<Dec, Int128> && std::is_constructible_v<Dec, unsigned char>);
static_assert(std::is_constructible_v<Money, double> && std::is_constructible_v<Dec, Money>);

TEST(Dec, FromDoubleKeepsTheDigitsOfTheReal) {
  EXPECT_EQ(Dec::from_double(0.1).to_string(), "0.1");
  EXPECT_EQ(Dec::from_double(0.1 + 0.2).to_string(), "0.3");
  EXPECT_EQ(Dec::from_double(-41.25).to_string(), "-41.25");
  EXPECT_EQ(Dec::from_double(1e20).to_string(), "100000000000000000000");
  EXPECT_EQ(Dec::from_double(1234.56).to_string(), "1234.56");
  EXPECT_EQ(Dec::from_double(1e-40).to_string(), "0");
  // 0.35% of 130.00 is 0.455; the double product is 0.45499999999999996.
  EXPECT_EQ(Dec::from_double(0.35 / 100 * 130.0).to_string(), "0.455");
  EXPECT_THROW(Dec::from_double(1e300), Overflow);
  EXPECT_THROW(Dec::from_double(1.0 / 0.0 * 1.0), Overflow);
  EXPECT_DOUBLE_EQ(D("1234.56").to_double(), 1234.56);
  EXPECT_EQ(D("0.1").to_double(), 0.1);
}

TEST(Dec, ExactArithmetic) {
  EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
  EXPECT_EQ((D("1000.00") - D("0.01")).to_string(), "999.99");
  EXPECT_EQ((Dec(10) / Dec(4)).to_string(), "2.5");
  EXPECT_EQ((Dec(1) / Dec(3)).to_string(), "0.3333333333333333333333333333333");
  EXPECT_EQ((Dec(2) / Dec(3)).to_string(), "0.6666666666666666666666666666667");
  EXPECT_EQ((Dec(-2) / Dec(3)).to_string(), "-0.6666666666666666666666666666667");
  EXPECT_EQ((Dec(7) % Dec(3)).to_string(), "1");
  EXPECT_EQ((Dec(-7) % Dec(3)).to_string(), "-1");
  EXPECT_EQ((D("5.5") % Dec(2)).to_string(), "1.5");
  EXPECT_EQ((D("-1.5") * D("-1.5")).to_string(), "2.25");
  EXPECT_EQ(-D("3.25"), D("-3.25"));
  // Scales differ: aligned exactly, even far apart.
  EXPECT_EQ((D("10000000000000000000000000000000") + D("0.5")).to_string(), "10000000000000000000000000000000.5");
}

TEST(Dec, WideQuotientsKeepThirtyEightDigits) {
  Dec big = Dec::from_parts(detail::pow10(37), 0);
  EXPECT_EQ((big / Dec(3)).to_string(), "3333333333333333333333333333333333333.3");
  EXPECT_EQ((big * Dec(2) / Dec(3)).to_string(), "6666666666666666666666666666666666666.7");
  // Sums of two 38-digit mantissas go past 128 bits on the way.
  EXPECT_EQ((D("-9925775138635274951009893094807006679.1") + D("-8020695606861712687267299040930411743.7")).to_string(),
            "-17946470745496987638277192135737418423");
  EXPECT_THROW(D("99999999999999999999999999999999999999") + D("99999999999999999999999999999999999999"), Overflow);
  EXPECT_THROW(D("-99999999999999999999999999999999999999") - D("99999999999999999999999999999999999999"), Overflow);
  // A sum that needs more than 38 digits gives up places, rounding.
  EXPECT_EQ((D("1000000") + D("0.0000000000000000000000000000005")).to_string(),
            "1000000.0000000000000000000000000000005");  // 38 digits: exact
  EXPECT_EQ((D("100000000") + D("0.0000000000000000000000000000051")).to_string(),
            "100000000.00000000000000000000000000001");  // 40 digits: rounded to 38
}

TEST(Dec, DivisionAndRemainderByZeroGiveZero) {
  EXPECT_TRUE((Dec(5) / Dec(0)).is_zero());
  EXPECT_TRUE((D("5.5") % Dec(0)).is_zero());
  Dec x = 7;
  x /= 0;
  EXPECT_TRUE(x.is_zero());
}

TEST(Dec, OverflowThrowsInsteadOfWrapping) {
  Dec big = Dec::from_parts(detail::pow10(37), 0);
  EXPECT_THROW(big * Dec(10), Overflow);
  EXPECT_THROW(big + big * Dec(9), Overflow);
  EXPECT_THROW(D("100000000000000000000") * D("100000000000000000000"), Overflow);
  EXPECT_THROW(D("10000000000000000000").to_int64(), Overflow);
  EXPECT_THROW(big / D("0.01"), Overflow);
}

TEST(Dec, RoundingIsHalfAwayFromZero) {
  struct Case {
    const char* in;
    int places;
    const char* rounded;
    const char* truncated;
  };
  for (const Case& c : std::vector<Case>{{"1.005", 2, "1.01", "1"},
                                         {"-1.005", 2, "-1.01", "-1"},
                                         {"2.345", 2, "2.35", "2.34"},
                                         {"-2.345", 2, "-2.35", "-2.34"},
                                         {"0.0049", 2, "0", "0"},
                                         {"-0.5", 0, "-1", "0"},
                                         {"2.5", 0, "3", "2"},
                                         {"0.9999", 2, "1", "0.99"},
                                         {"12.3", 4, "12.3", "12.3"},
                                         {"0.44999", 1, "0.4", "0.4"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(D(c.in).round(c.places).to_string(), c.rounded);
    EXPECT_EQ(D(c.in).trunc(c.places).to_string(), c.truncated);
  }
  EXPECT_EQ(D("-2.9").to_int64(), -2);
  EXPECT_EQ(D("2051.1").to_int64(), 2051);
}

TEST(Dec, Comparisons) {
  EXPECT_EQ(D("1.10"), D("1.1"));
  EXPECT_LT(D("-1"), D("0.5"));
  EXPECT_LT(D("-2.5"), D("-2.25"));
  EXPECT_GT(D("1000.01"), D("1000"));
  EXPECT_FALSE(D("1000.00") > D("1000"));
  EXPECT_EQ(D("0.0000000000000000000000000000001") <=> Dec(0), std::strong_ordering::greater);
  EXPECT_EQ(Dec(3), 3);
  EXPECT_LT(2, D("2.01"));
}

TEST(Decimal, StoringRoundsToItsPlacesAndChecksItsDigits) {
  Decimal<15, 2> m;
  m = D("1.005");
  EXPECT_EQ(m.units(), 101);
  m = -0.125;
  EXPECT_EQ(m.units(), -13);
  m = 1.005;  // a real: through its digits, so the half is seen
  EXPECT_EQ(m.units(), 101);
  m = "12.345";
  EXPECT_EQ(m.units(), 1235);
  m = "EFT3";
  EXPECT_EQ(m.units(), 0);

  Decimal<5, 2> small = D("999.99");
  EXPECT_EQ(small.units(), 99999);
  EXPECT_THROW(small = 1000, Overflow);
  EXPECT_THROW(small = D("999.995"), Overflow);  // rounds to 1000.00
  EXPECT_EQ(small.units(), 99999);               // unchanged after a refused store
  EXPECT_THROW(small.set_units(100000), Overflow);
  Decimal<3, 0> whole = 999;
  EXPECT_THROW(whole += 1, Overflow);
  EXPECT_EQ(whole.to_string(), "999");

  // A narrower decimal widens on a copy; a wider one rounds into fewer places.
  Decimal<15, 4> q = D("1.23456");
  EXPECT_EQ(q.to_string(), "1.2346");
  Decimal<15, 2> m2 = q;
  EXPECT_EQ(m2.to_string(), "1.23");
  Decimal<17, 2> wide = m2;
  EXPECT_EQ(wide, m2);
}

TEST(Decimal, WorkedExamplesFromTheAmounts) {
  // 2.5% of 1,234.56 with the rate a real.
  double rate = 2.5;
  Decimal<15, 2> amount = D("1234.56");
  Decimal<15, 2> fee = rate / 100 * amount;
  EXPECT_EQ(fee.to_string(), "30.86");

  // Six times 99,999.99, summed and multiplied.
  Decimal<15, 2> sum;
  for (int i = 0; i < 6; ++i) sum += Decimal<15, 2>(D("99999.99"));
  EXPECT_EQ(sum.to_string(), "599999.94");
  EXPECT_EQ(6 * Money(D("99999.99")), D("599999.94"));

  // Quantity times price to 2 places: 3 x 0.3333 = 0.9999 -> 1.00.
  Decimal<15, 4> qty = 3, price = D("0.3333");
  Decimal<15, 2> ext = qty * price;
  EXPECT_EQ(ext.units(), 100);

  // Tax = taxable x rate / 100 to the cent, the rate a real.
  struct Tax {
    const char* taxable;
    double rate;
    const char* tax;
  };
  for (const Tax& t : std::vector<Tax>{{"150.00", 6, "9"},
                                       {"1000.00", 8.25, "82.5"},
                                       {"200.00", 8, "16"},
                                       {"130.00", 0.35, "0.46"},
                                       {"112.50", 0.12, "0.14"}}) {
    SCOPED_TRACE(t.taxable);
    Decimal<15, 2> taxable = D(t.taxable);
    Decimal<15, 2> tax = taxable * t.rate / 100;
    EXPECT_EQ(tax.to_string(), t.tax);
  }

  // A tax share over lines: 8.00 x 60.00 / 108.00 = 4.44, remainder 3.56.
  Decimal<15, 2> totalTax = 8, line1 = 60, total = 108;
  Decimal<15, 2> share = totalTax * line1 / total;
  EXPECT_EQ(share.to_string(), "4.44");
  EXPECT_EQ((totalTax - share).to_string(), "3.56");

  // 100.00 split three ways: the last line takes the remainder.
  Decimal<15, 2> whole = 100, part = whole / 3;
  EXPECT_EQ(part.to_string(), "33.33");
  EXPECT_EQ(Money(whole - part - part).to_string(), "33.34");

  // Amounts compare as 2-place values.
  EXPECT_FALSE(Money(1000) > 1000);
  EXPECT_TRUE(Money(D("1000.01")) > 1000);
  EXPECT_TRUE(Money(D("1000.01")) > 1000.0);
}

TEST(Decimal, ThirtyOneDigitUnitCosts) {
  Decimal<31, 15> unitCost = D("1234567.123456789012345");
  static_assert(sizeof(unitCost.units()) == 16);
  Decimal<15, 4> qty = D("1000.5");
  Dec exact = unitCost * qty;
  EXPECT_EQ(exact.to_string(), "1235184407.0185174068511725");
  Decimal<15, 2> ext = exact;
  EXPECT_EQ(ext.to_string(), "1235184407.02");
  Decimal<31, 15> back = exact;
  EXPECT_EQ(back.to_string(), "1235184407.018517406851173");
  Decimal<31, 15> maxed = D("9999999999999999.999999999999999");
  EXPECT_THROW(maxed += D("0.000000000000001"), Overflow);
}

TEST(Decimal, MixedWithRealsGivesReals) {
  Decimal<15, 2> a = D("10.50");
  auto r = a * 0.5;
  static_assert(std::is_same_v<decltype(r), double>);
  EXPECT_DOUBLE_EQ(r, 5.25);
  auto e = a + 1;
  static_assert(std::is_same_v<decltype(e), Dec>);
  EXPECT_EQ(a / 0.0, 0.0);
  a += 0.005;  // computed as a real, rounded when stored
  EXPECT_EQ(a.to_string(), "10.51");
  a *= Dec(2);
  EXPECT_EQ(a.to_string(), "21.02");
}

TEST(Decimal, FrameworkFunctions) {
  EXPECT_EQ(round(D("1234.5678"), 0.01).to_string(), "1234.57");
  EXPECT_EQ(round(D("-1234.565"), D("0.01")).to_string(), "-1234.57");
  EXPECT_EQ(round(D("-2.5"), 1).to_string(), "-3");
  EXPECT_EQ(round(D("7"), 5).to_string(), "5");
  EXPECT_EQ(round(D("7.5"), 5).to_string(), "10");
  EXPECT_EQ(round(D("1234"), 100).to_string(), "1200");
  EXPECT_EQ(round(D("3.7"), 0).to_string(), "3.7");
  // A real whose binary value lies just below the half still rounds up.
  EXPECT_EQ(round(2.675, 0.01), 2.68);
  EXPECT_EQ(round(-2.675, 0.01), -2.68);
  Decimal<15, 2> m = D("-2.75");
  EXPECT_EQ(int_part(m).to_string(), "-2");
  EXPECT_EQ(int_part(-2.7), -2.0);
  EXPECT_EQ(abs(m).to_string(), "2.75");
}
