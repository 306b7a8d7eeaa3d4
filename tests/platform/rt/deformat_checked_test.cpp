// The checked deformat that entries use: what it reads, what it refuses and why; and the
// ranges of the variable types an entry stores into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/value.hpp"

using namespace klv::rt;
using S = DeformatStatus;

namespace {

const char* status_name(S s) {
  switch (s) {
    case S::Ok: return "Ok";
    case S::Unreadable: return "Unreadable";
    case S::Negative: return "Negative";
    case S::TooLarge: return "TooLarge";
    case S::NoSuchDate: return "NoSuchDate";
    case S::OutOfRange: return "OutOfRange";
  }
  return "?";
}

struct Case {
  const char* picture;
  const char* typed;
  S status;
  const char* value;  // the value read when Ok, as plain text (dates as m/d/yyyy)
};

class CheckedDeformat : public testing::Test {
 protected:
  // Two-digit years and "this year" read against a fixed today: 12 December 2026.
  void SetUp() override { fix_clock(date(12, 12, 2026), 1); }
  void TearDown() override { release_clock(); }

  static void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.picture << " <- \"" << c.typed << "\"");
      const Picture::Checked r = deformat_checked(c.typed, c.picture);
      EXPECT_STREQ(status_name(r.status), status_name(c.status)) << r.reason;
      EXPECT_EQ(r.ok(), r.reason.empty());
      if (!r.ok()) {
        EXPECT_NE(r.reason.find(std::string("\"") + c.typed), std::string::npos) << r.reason;
        continue;
      }
      const Picture pic = *Picture::parse(c.picture).picture;
      if (pic.kind() == Picture::Kind::Date) {
        const Date d = static_cast<Date>(r.value.as_int());
        const std::string shown = d == 0 ? "0" : std::to_string(month(d)) + "/" + std::to_string(day(d)) + "/" +
                                                     std::to_string(year(d));
        EXPECT_EQ(shown, c.value);
      } else {
        EXPECT_EQ(r.value.as_text(), c.value);
      }
    }
  }
};

TEST_F(CheckedDeformat, Numbers) {
  check({
      // read as typed, grouping, currency and literal texts passed over
      {"@n7.2", "12.5", S::Ok, "12.5"},
      {"@n7.2", "  1,234.5 ", S::Ok, "1234.5"},
      {"@n-15.2", "-1,000,000", S::Ok, "-1000000"},
      {"@n-15.2", "1000000-", S::Ok, "-1000000"},
      {"@n(15.2)", "(42.10)", S::Ok, "-42.1"},
      {"@n$-12.2", "-$5.25", S::Ok, "-5.25"},
      {"@n$-12.2", "$-5.25", S::Ok, "-5.25"},
      {"@n7.2~%~", "5.5%", S::Ok, "5.5"},
      {"@n12.`2", "1.234,5", S::Ok, "1234.5"},
      {"@n7v2", "1250", S::Ok, "12.5"},
      {"@n3", "+7", S::Ok, "7"},
      {"@n7.2", "", S::Ok, "0"},
      {"@n7.2", "-0", S::Ok, "0"},
      // rounded half away from zero to the picture's places, and kept when it still fits
      {"@n6.2", "99.999", S::Ok, "100"},
      {"@n7.2", "2.675", S::Ok, "2.68"},
      {"@n-7.2", "-2.675", S::Ok, "-2.68"},
      {"@n6", "2.5", S::Ok, "3"},
      // ... refused when the rounding pushes it past the width
      {"@n6.2", "999.995", S::TooLarge, ""},
      // too many digits for the width (grouping dropped first, as format does)
      {"@n2", "999", S::TooLarge, ""},
      {"@n3", "999", S::Ok, "999"},
      {"@n7.2", "1000", S::Ok, "1000"},
      {"@n7.2", "10000", S::TooLarge, ""},
      {"@n-15.2", "99999999999999999999999999999999999999999", S::TooLarge, ""},
      // a negative into a picture without a sign is refused, never stripped
      {"@n7.2", "-150", S::Negative, ""},
      {"@n3", "-1", S::Negative, ""},
      {"@n3", "(1)", S::Negative, ""},
      // what is not a number is not guessed at
      {"@n-15.2", "1e10", S::Unreadable, ""},
      {"@n7.2", "12x", S::Unreadable, ""},
      {"@n7.2", "1.2.3", S::Unreadable, ""},
      {"@n7.2", "1.2,3", S::Unreadable, ""},
      {"@n7.2", "-", S::Unreadable, ""},
      {"@n7.2", "$", S::Unreadable, ""},
      {"@n-7.2", "--5", S::Unreadable, ""},
      {"@n(7.2)", "(5", S::Unreadable, ""},
      {"@n7.2", "1 234", S::Unreadable, ""},
  });
}

TEST_F(CheckedDeformat, DatesAndTimes) {
  check({
      {"@d1", "3/7/24", S::Ok, "3/7/2024"},
      {"@d1", "030724", S::Ok, "3/7/2024"},
      {"@d1", "March 7, 2024", S::Ok, "3/7/2024"},
      {"@d2", "12/31/9999", S::Ok, "12/31/9999"},
      {"@d17", "2/29/2024", S::Ok, "2/29/2024"},
      {"@d6", "31/12/2025", S::Ok, "12/31/2025"},
      {"@d18", "Friday, March 7, 2025", S::Ok, "3/7/2025"},
      {"@d1b", "", S::Ok, "0"},
      {"@d1b", "   ", S::Ok, "0"},
      // a date that does not exist is refused, not taken as no date
      {"@d2", "13/45/2020", S::NoSuchDate, ""},
      {"@d2", "02/30/2021", S::NoSuchDate, ""},
      {"@d17", "2/29/2023", S::NoSuchDate, ""},
      {"@d6", "12/31/2025", S::NoSuchDate, ""},
      // dates the picture cannot show or read back
      {"@d1", "12/31/9999", S::OutOfRange, ""},
      {"@d1", "12/31/1945", S::OutOfRange, ""},
      {"@d1", "1/1/1946", S::Ok, "1/1/1946"},
      {"@d1", "12/31/2045", S::Ok, "12/31/2045"},
      {"@d1", "1/1/2046", S::OutOfRange, ""},
      {"@d2", "1/1/1800", S::OutOfRange, ""},
      {"@d2", "1/1/10000", S::OutOfRange, ""},
      // not a date at all
      {"@d1", "soon", S::Unreadable, ""},
      {"@d1", "3/7/24x", S::Unreadable, ""},
      {"@d1", "1/2/3/4", S::Unreadable, ""},
      {"@d1", "1234", S::Unreadable, ""},
      // times
      {"@t1", "9:05", S::Ok, std::to_string(make_time(9, 5)).c_str()},
      {"@t1", "", S::Ok, "0"},
      {"@t1", "25:00", S::NoSuchDate, ""},
      {"@t3", "13:00pm", S::NoSuchDate, ""},
      {"@t1", "noon", S::Unreadable, ""},
  });
}

TEST_F(CheckedDeformat, PatternsAndStrings) {
  check({
      {"@p(###) ###-####p", "(619) 555-1234", S::Ok, "6195551234"},
      {"@p#####p", "02134", S::Ok, "02134"},
      {"@p#####p", "123456", S::TooLarge, ""},
      {"@p#####p", "12a34", S::Unreadable, ""},
      {"@s5", "anything at all", S::Ok, "anything at all"},
  });
}

TEST_F(CheckedDeformat, RefusalsKeepTheLenientReading) {
  // Callers that want the old guess still get it beside the status.
  const Picture::Checked r = deformat_checked("-150", "@n7.2");
  EXPECT_EQ(r.value.as_text(), deformat("-150", "@n7.2").as_text());
}

TEST(PictureRange, NumberPicturesKnowWhatTheyShow) {
  struct R {
    const char* picture;
    const char* low;
    const char* high;
  };
  for (const R& r : std::vector<R>{{"@n3", "0", "999"},
                                   {"@n2", "0", "99"},
                                   {"@n7.2", "0", "9999.99"},
                                   {"@n-7.2", "-999.99", "9999.99"},
                                   {"@n-15.2", "-99999999999.99", "999999999999.99"},
                                   {"@n(8.2)", "-999.99", "9999.99"},
                                   {"@n$10.2", "0", "999999.99"}}) {
    SCOPED_TRACE(r.picture);
    const Picture p = *Picture::parse(r.picture).picture;
    EXPECT_EQ(p.lowest().to_string(), r.low);
    EXPECT_EQ(p.highest().to_string(), r.high);
  }
}

TEST(RefBounds, IntegerTypesAndDecimals) {
  Byte b = 7;
  Short s = 0;
  UShort us = 0;
  Long l = 0;
  ULong ul = 0;
  Decimal<5, 2> d5;
  Text<10> t;
  Real r = 0;
  struct B {
    Ref ref;
    const char* low;
    const char* high;
    std::vector<const char*> holds, refuses;
  };
  const std::vector<B> cases = {
      {ref(b), "0", "255", {"0", "255", "255.9"}, {"256", "300", "-1", "1000"}},
      {ref(s), "-32768", "32767", {"-32768", "32767"}, {"-32769", "32768"}},
      {ref(us), "0", "65535", {"0", "65535"}, {"-1", "65536"}},
      {ref(l), "-2147483648", "2147483647", {"-2147483648", "2147483647"}, {"2147483648", "3333333333"}},
      {ref(ul), "0", "4294967295", {"4294967295"}, {"-1", "4294967296"}},
      {ref(d5), "-999.99", "999.99", {"999.99", "-999.99", "999.994"}, {"1000", "999.995", "-1000"}},
  };
  for (const B& c : cases) {
    SCOPED_TRACE(type_name(c.ref.type));
    Dec low, high;
    ASSERT_TRUE(c.ref.bounds(low, high));
    EXPECT_EQ(low.to_string(), c.low);
    EXPECT_EQ(high.to_string(), c.high);
    for (const char* v : c.holds) EXPECT_TRUE(c.ref.holds(Value(*Dec::parse(v)))) << v;
    for (const char* v : c.refuses) EXPECT_FALSE(c.ref.holds(Value(*Dec::parse(v)))) << v;
  }
  EXPECT_EQ(b, 7);  // asking stores nothing
  Dec low, high;
  EXPECT_FALSE(ref(t).bounds(low, high));
  EXPECT_TRUE(ref(t).holds(Value("1e3")));
  EXPECT_TRUE(ref(r).holds(Value(1e300)));
}

} // namespace
