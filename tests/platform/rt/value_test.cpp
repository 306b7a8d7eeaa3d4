// The dynamic value: arithmetic kinds, conversions, comparison, texts cut and padded,
// integers truncated and wrapped, reals and decimals, and references rebased onto another
// copy of a record.
#include "platform/rt/value.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace klv::rt;

namespace klv::rt {
// GoogleTest finds these printers by argument-dependent lookup, so they have to be in the
// namespace of the types they print.
inline void PrintTo(const Value& v, std::ostream* os) {
  // The kind's numeric value is the index, so the names must follow the order of the enumerators,
  // and a new kind needs an entry here.
  static const char* kinds[] = {"text", "int", "dec", "real"};
  *os << kinds[static_cast<int>(v.kind())] << " '" << v.as_text() << "'";
}
inline void PrintTo(const Dec& d, std::ostream* os) { *os << d.to_string(); }
}  // namespace klv::rt

namespace {
// The parse result is dereferenced without a check, so pass only literals that are valid decimals.
Dec D(const char* s) { return *Dec::parse(s); }
using K = Value::Kind;
}  // namespace

TEST(Value, ArithmeticKinds) {
  struct Case {
    Value result;
    K kind;
    const char* text;
  };
  // Integers stay integers except in division, which gives a decimal even when it comes out even,
  // as in 8 / 2. A result outside 64 bits becomes a decimal instead of wrapping, and a real on
  // either side makes the result real. A zero divisor gives 0 in the kind the operation would have
  // had. INT64_MIN % -1 has a row because the plain C++ expression is undefined.
  for (const Case& c : std::vector<Case>{
           {Value(2) + Value(3), K::Int, "5"},
           {Value(2) - Value(3), K::Int, "-1"},
           {Value(6) * Value(7), K::Int, "42"},
           {Value(7) / Value(2), K::Dec, "3.5"},
           {Value(8) / Value(2), K::Dec, "4"},
           {Value(1) / Value(3), K::Dec, "0.3333333333333333333333333333333"},
           {Value(7) % Value(3), K::Int, "1"},
           {Value(-7) % Value(3), K::Int, "-1"},
           {Value(2) + Value(D("0.5")), K::Dec, "2.5"},
           {Value(D("0.1")) + Value(D("0.2")), K::Dec, "0.3"},
           {Value(2) + Value(2.5), K::Real, "4.5"},
           {Value(D("1.5")) * Value(2.0), K::Real, "3"},
           {Value(INT64_MAX) + Value(1), K::Dec, "9223372036854775808"},
           {Value(INT64_MIN) - Value(1), K::Dec, "-9223372036854775809"},
           {Value(INT64_MAX) * Value(2), K::Dec, "18446744073709551614"},
           {-Value(INT64_MIN), K::Dec, "9223372036854775808"},
           {Value(INT64_MIN) % Value(-1), K::Int, "0"},
           {Value("100") + Value("250"), K::Int, "350"},
           {Value("2.5") * Value(2), K::Dec, "5"},
           {Value("abc") + Value(1), K::Int, "1"},
           {-Value(" 12"), K::Int, "-12"},
           {Value(UINT64_MAX), K::Dec, "18446744073709551615"},
           {Value(5) / Value(0), K::Dec, "0"},
           {Value(5) % Value(0), K::Int, "0"},
           {Value(D("5.5")) / Value(0), K::Dec, "0"},
           {Value(5.5) / Value(0), K::Real, "0"},
           {Value(5.5) % Value(0.0), K::Real, "0"},
           {Value(5.5) % Value(2), K::Real, "1.5"},
       }) {
    SCOPED_TRACE(c.text);
    // The text alone would not show a wrong kind: integer 4 and decimal 4 both read "4".
    EXPECT_EQ(c.result.kind(), c.kind);
    EXPECT_EQ(c.result.as_text(), c.text);
  }
}

TEST(Value, Conversions) {
  EXPECT_EQ(Value(82.5).as_text(), "82.5");
  EXPECT_EQ(Value(1000.0).as_text(), "1000");
  EXPECT_EQ(Value(0.1f).as_text(), "0.1");
  EXPECT_EQ(Value(Decimal<15, 2>(D("-41.25"))).as_text(), "-41.25");
  EXPECT_EQ(Value(Text<6>("ab")).as_text(), "ab    ");  // a text at its full width
  EXPECT_EQ(Value('x').as_text(), "x");
  // Conversion to an integer drops the fraction towards zero; rounding down would give -3.
  EXPECT_EQ(Value(-2.7).as_int(), -2);
  EXPECT_EQ(Value(D("2.9")).as_int(), 2);
  EXPECT_EQ(Value("2051.1").as_int(), 2051);
  EXPECT_EQ(Value("  125").as_int(), 125);
  // The real is converted by its short decimal form, not by its exact binary value, which is
  // slightly more than 0.1.
  EXPECT_EQ(Value(0.1).as_dec(), D("0.1"));
  EXPECT_EQ(Value("EFT3").as_dec(), Dec(0));
  EXPECT_DOUBLE_EQ(Value(D("12.4")).as_real(), 12.4);
  // Both this and 10^19 below are beyond the signed 64-bit limit of about 9.22 * 10^18. Reading
  // them as integers throws instead of returning a wrapped number.
  EXPECT_THROW(Value(1e30).as_int(), Overflow);
  EXPECT_THROW(Value(D("10000000000000000000")).as_int(), Overflow);

  for (const Value& v : {Value(""), Value("   "), Value(0), Value(D("0.00")), Value(0.0)}) {
    SCOPED_TRACE(v.as_text());
    EXPECT_FALSE(v.truthy());
  }
  // A text is true when it is not blank, whatever it says, so "0" is true while the number 0 is
  // false.
  for (const Value& v : {Value("0"), Value(" x"), Value(-1), Value(D("0.01")), Value(0.5)}) {
    SCOPED_TRACE(v.as_text());
    EXPECT_TRUE(v.truthy());
  }
  EXPECT_EQ(join(Value("Vendor "), Value(125)).as_text(), "Vendor 125");
  // Joining uses the text form of both sides, so a fixed-width text brings its padding along.
  EXPECT_EQ(join(Value(Text<4>("ab")), Value(2.5)).as_text(), "ab  2.5");
}

TEST(Value, Comparison) {
  struct Case {
    Value a, b;
    std::strong_ordering order;
  };
  using O = std::strong_ordering;
  // The kinds of both sides select the rule, which is why "10" is less than the text "9" but
  // greater than the number 9. The INT64_MAX row needs exact comparison: as doubles, it and
  // 9223372036854775806 would round to the same value and look equal.
  for (const Case& c : std::vector<Case>{
           {Value("abc   "), Value("abc"), O::equal},   // texts: trailing blanks ignored
           {Value(" abc"), Value("abc"), O::less},     // leading blanks count
           {Value("Down"), Value("down"), O::less},    // case counts
           {Value(""), Value("A"), O::less},           // blank sorts first
           {Value("10"), Value("9"), O::less},         // two texts: as texts
           {Value("  125"), Value(125), O::equal},     // text against number: as numbers
           {Value(125), Value("125.00"), O::equal},
           {Value("10"), Value(9), O::greater},
           {Value("POSTING"), Value(0), O::equal},
           {Value("EFT3"), Value(100), O::less},
           {Value(3), Value(D("3.00")), O::equal},     // numbers exactly
           {Value(D("0.1")), Value(0.1), O::equal},    // with a real: in double precision
           {Value(INT64_MAX), Value(D("9223372036854775806")), O::greater},
           {Value(D("1000.01")), Value(1000), O::greater},
           {Value(-1), Value(D("-0.5")), O::less},
           {Value(2.5), Value("2.5"), O::equal},
       }) {
    SCOPED_TRACE(c.a.as_text() + " vs " + c.b.as_text());
    EXPECT_EQ(compare(c.a, c.b), c.order);
    // Swapping the operands must reverse the answer; comparing 0 with the ordering turns less into
    // greater and leaves equal alone.
    EXPECT_EQ(compare(c.b, c.a), 0 <=> c.order);
  }
  // A text of more numerals than a decimal holds still compares, as a real.
  std::string huge = "  " + std::string(40, '9');
  EXPECT_EQ(compare(Value(huge), Value(5)), std::strong_ordering::greater);
  EXPECT_EQ(compare(Value("-" + std::string(40, '9')), Value(5)), std::strong_ordering::less);
  // Arithmetic falls back in the same way: 40 nines do not fit a decimal, so the sum is real.
  EXPECT_TRUE((Value(huge) + Value(1)).is_real());
  EXPECT_TRUE(Value("abc ") == Value("abc"));
  EXPECT_TRUE(Value(1) < Value("2"));
  // Comparing equal is not enough to be identical: these hold the same number in different kinds.
  EXPECT_FALSE(Value(1).identical(Value(D("1"))));
}

TEST(Ref, TextsCutAndPad) {
  Text<5> t;
  // The reference works on the field itself and keeps no copy, so what is set through it shows in
  // t, and a later direct assignment to t shows in r.
  Ref r = ref(t);
  r.set(Value("abcdefg"));
  EXPECT_EQ(t.str(), "abcde");
  r.set(Value(12.5));
  EXPECT_EQ(t.str(), "12.5 ");
  r.set(Value(D("-41.25")));
  // The number is written as "-41.25" and then cut to 5 characters. It is not rounded, and reading
  // the field back gives the shortened value.
  EXPECT_EQ(t.str(), "-41.2");
  EXPECT_EQ(r.get().as_text(), "-41.2");
  t = "ab";
  EXPECT_EQ(r.text(), "ab   ");
  EXPECT_TRUE(r.get().is_text());

  CText<5> c;
  Ref rc = ref(c);
  rc.set(Value("abcdefg"));
  EXPECT_EQ(c.str(), "abcd");
  rc.set(Value("x "));
  EXPECT_EQ(rc.get().as_text(), "x ");
  // The terminator has to be written right after the new text. The field held "abcd" before, and
  // without the zero at index 2 it would read "x cd".
  EXPECT_EQ(c.data()[2], '\0');
}

TEST(Ref, IntegersTruncateAndWrap) {
  Byte b = 0;
  Short s = 0;
  UShort us = 0;
  Long l = 0;
  ULong ul = 0;
  struct Case {
    Ref r;
    Value in;
    std::int64_t out;
  };
  // The fraction is dropped towards zero first, then the low bits that fit the field are kept. So
  // 40000 becomes 40000 - 65536 = -25536 in a Short, 70000 becomes 70000 - 65536 = 4464 in a
  // UShort, and 3333333333 becomes 3333333333 - 4294967296 = -961633963 in a Long.
  for (const Case& c : std::vector<Case>{
           {ref(b), Value(255), 255},
           {ref(b), Value(256), 0},  // a byte counter wraps after 255
           {ref(b), Value(-1), 255},
           {ref(s), Value(40000), -25536},
           {ref(s), Value(-32768), -32768},
           {ref(us), Value(70000), 4464},  // a 32-bit id keeps its low 16 bits
           {ref(us), Value(-1), 65535},
           {ref(l), Value(3333333333LL), -961633963},  // unsigned bits read as a signed Long
           {ref(l), Value(2222222222LL), -2072745074},
           {ref(l), Value(2.9), 2},
           {ref(l), Value(-2.9), -2},
           {ref(l), Value(D("-7.99")), -7},
           {ref(l), Value("2051.1"), 2051},
           {ref(l), Value("  125"), 125},
           {ref(l), Value("EFT3"), 0},
           {ref(ul), Value(-1), 4294967295LL},
           {ref(ul), Value(3333333333LL), 3333333333LL},
       }) {
    SCOPED_TRACE(std::string(type_name(c.r.type)) + " <- " + c.in.as_text());
    c.r.set(c.in);
    Value got = c.r.get();
    EXPECT_TRUE(got.is_int());
    EXPECT_EQ(got.as_int(), c.out);
  }
  // Wrapping starts from a 64-bit integer. A value that does not even fit that throws.
  EXPECT_THROW(ref(l).set(Value(1e30)), Overflow);

  Long day = 0, time = 0;
  // Dates and times are stored in an ordinary Long, so the type alone cannot tell them apart; the
  // separate functions mark the reference as a date or a time. Reading it as text still gives the
  // bare number.
  ref_date(day).set(Value(45000));
  ref_time(time).set(Value("360001"));
  EXPECT_EQ(day, 45000);
  EXPECT_EQ(time, 360001);
  EXPECT_EQ(ref_date(day).type, Ref::Type::Date);
  EXPECT_EQ(ref_date(day).text(), "45000");
}

TEST(Ref, RealsAndDecimals) {
  SReal f = 0;
  Real d = 0;
  ref(f).set(Value(D("0.1")));
  EXPECT_EQ(ref(f).get().as_text(), "0.1");
  EXPECT_TRUE(ref(f).get().is_real());
  ref(d).set(Value(D("12.4")));
  EXPECT_EQ(d, 12.4);
  ref(d).set(Value("2.5"));
  EXPECT_EQ(d, 2.5);

  Decimal<15, 2> m;
  Ref rm = ref(m);
  EXPECT_EQ(rm.digits, 15);
  EXPECT_EQ(rm.places, 2);
  EXPECT_FALSE(rm.wide);
  rm.set(Value(1.005));
  // The double nearest to 1.005 lies slightly below it, so scaling and rounding the binary value
  // would give 100. The expected 101 requires rounding the decimal form.
  EXPECT_EQ(m.units(), 101);
  rm.set(Value("12.345"));
  EXPECT_EQ(m.units(), 1235);
  rm.set(Value(-0.125));
  // Halves are rounded away from zero: -12.5 units become -13.
  EXPECT_EQ(m.units(), -13);
  rm.set(Value(7));
  EXPECT_EQ(rm.get().as_dec(), Dec(7));
  EXPECT_TRUE(rm.get().is_dec());
  EXPECT_EQ(rm.text(), "7");

  Decimal<5, 2> small;
  // Five digits with two places leave three before the point, so 999.99 is the largest value.
  // Unlike the integer fields, a decimal does not wrap, and the failed set leaves the old value in
  // place.
  EXPECT_THROW(ref(small).set(Value(1000)), Overflow);
  EXPECT_TRUE(small.is_zero());

  Decimal<31, 15> cost;
  Ref rw = ref(cost);
  // The flag tells the reference that the field is stored in 16 bytes, so that it reads and writes
  // the right number of them.
  EXPECT_TRUE(rw.wide);
  rw.set(Value(D("1234567.123456789012345")));
  EXPECT_EQ(cost.to_string(), "1234567.123456789012345");
  EXPECT_EQ(rw.get().as_dec(), D("1234567.123456789012345"));
  rw.set(Value(D("-0.0000000000000005")));
  // The value is exactly half a unit in the 15th place, so it rounds away from zero to one whole
  // unit.
  EXPECT_EQ(cost.to_string(), "-0.000000000000001");
}

TEST(Ref, RebasedFollowsTheSameFieldInAnotherCopy) {
  struct Rec {
    Long id = 0;
    Text<10> name;
    Decimal<15, 2> amount;
  };
  Rec a, b;
  Ref name = ref(a.name);
  Ref amount = ref(a.amount);
  // The field's distance from the start of a is applied to b, so the first address must be that of
  // the record the reference was made from. The result is a new reference, and a stays blank.
  name.rebased(&a, &b).set(Value("Acme"));
  amount.rebased(&a, &b).set(Value(D("10.50")));
  EXPECT_EQ(b.name, "Acme");
  EXPECT_TRUE(a.name.blank());
  EXPECT_EQ(b.amount, D("10.5"));
  EXPECT_TRUE(a.amount.is_zero());
}
