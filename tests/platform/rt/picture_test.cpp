// Display pictures, case tables of formats and deformats: amounts, whole numbers and ids,
// currency, signs and justification, strings, dates, times, patterns, pictures built at run
// time, invalid pictures, widths, round trips and the cache across threads.
#include "platform/rt/picture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/rt/date.hpp"

using namespace klv::rt;

namespace {

Value D(const char* text) { return Value(*Dec::parse(text)); }
std::string rj(std::size_t width, std::string_view s) { return std::string(width - s.size(), ' ') + std::string(s); }
std::string blanks(std::size_t width) { return std::string(width, ' '); }

struct FormatCase {
  const char* picture;
  Value value;
  std::string expected;
};

void check_formats(const std::vector<FormatCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "picture " << c.picture << ", value " << c.value.as_text());
    Picture::Parsed parsed = Picture::parse(c.picture);
    ASSERT_TRUE(parsed) << parsed.error;
    const std::string shown = parsed.picture->format(c.value);
    EXPECT_EQ(shown, c.expected);
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(parsed.picture->width()));
    EXPECT_EQ(format(c.value, c.picture), c.expected);  // through the cache
  }
}

class PictureTest : public testing::Test {
 protected:
  void SetUp() override { fix_clock(date(6, 1, 2026), make_time(9, 0)); }
  void TearDown() override { release_clock(); }
};

} // namespace

TEST_F(PictureTest, SignedGroupedAmounts) {
  check_formats({
      {"@n-21.2", D("1234.5"), rj(21, "1,234.50")},
      {"@n-21.2", D("-1234.5"), rj(21, "-1,234.50")},
      {"n-21.2", 0, rj(21, "0.00")},
      {"@n-21.2b", 0, blanks(21)},
      {"n-21.2b", D("-0.004"), blanks(21)},  // rounds to zero: blank, and no "-0.00"
      {"n-21.2B", D("1234567.891"), rj(21, "1,234,567.89")},
      {"n-21.3b", D("2.5"), rj(21, "2.500")},
      {"n-22.2b", -5, rj(22, "-5.00")},
      {"@n-17.2", D("99999.995"), rj(17, "100,000.00")},  // half away from zero
      {"@n-17.2", D("-0.005"), rj(17, "-0.01")},
      {"n-17.2", D("-99999999999.99"), rj(17, "-99999999999.99")},  // fits only without separators
      {"n-18.2", 1250, rj(18, "1,250.00")},
      {"n-19.2", 0, rj(19, "0.00")},
      {"n-19.2b", 0, blanks(19)},
      {"n-19.2B", D("12.345"), rj(19, "12.35")},
      {"n-19.3b", D("-1.0005"), rj(19, "-1.001")},
      {"n-19.4", D("3.14159"), rj(19, "3.1416")},
      {"@n-20.4", D("1234.56789"), rj(20, "1,234.5679")},
      {"n-20.4b", 0, blanks(20)},
      {"@n-11.4", D("-12.5"), rj(11, "-12.5000")},
      {"@n-9.4", D("1.25"), "   1.2500"},
      {"@n-12.2b", 100, rj(12, "100.00")},
      {"@n-12.4b", D("0.0001"), rj(12, "0.0001")},
      {"@n-13.2", D("-99999.99"), rj(13, "-99,999.99")},
      {"@n-13.2b", 0, blanks(13)},
      {"@n-13.4b", 1, rj(13, "1.0000")},
      {"@n-14", -123456, rj(14, "-123,456")},
      {"@n-14.2", 1000, rj(14, "1,000.00")},
      {"n-14.2b", 0, blanks(14)},
      {"n-12.2", D("-1234.5"), "   -1,234.50"},
      {"n-13.2", D("0.5"), rj(13, "0.50")},
      {"n-15.2", 5000, rj(15, "5,000.00")},
      {"n-15.2B", 0, blanks(15)},
      {"n-15.2b", D("-7.1"), rj(15, "-7.10")},
      {"n-15.4", D("2.5"), rj(15, "2.5000")},
      {"n-15.5", D("12.4"), rj(15, "12.40000")},
      {"@n-7.2", D("8.25"), "   8.25"},
      {"@n-7.2", D("-12.5"), " -12.50"},
      {"n-8.3", 6, "   6.000"},
      {"n-8.3", D("7.25"), "   7.250"},
      {"n-8", -42, "     -42"},
      {"n-7b", 0, "       "},
      {"n-7b", -30, "    -30"},
      {"n-6", -5, "    -5"},
      {"n-2", -1, "-1"},
      {"n-2", -10, "##"},
      {"n-1", 5, "5"},
      {"n-15.2", 2.5, rj(15, "2.50")},  // a real
      {"n-15.2", Value::text(" 1250.5"), rj(15, "1,250.50")},  // a text is read as a number
  });
}

TEST_F(PictureTest, UnsignedAndWholeNumbers) {
  check_formats({
      {"@n14.2", D("1234.5"), rj(14, "1,234.50")},
      {"n14.2", D("-1234.5"), rj(14, "1,234.50")},  // no sign in the picture: none shown
      {"@n19.2", D("1234567.5"), rj(19, "1,234,567.50")},
      {"n19.2b", 0, blanks(19)},
      {"n19.3b", D("1.5"), rj(19, "1.500")},
      {"n21.2b", 12, rj(21, "12.00")},
      {"n20.2", 1250, rj(20, "1,250.00")},
      {"n11.2", 100000, " 100,000.00"},
      {"@n12.2", 25, rj(12, "25.00")},
      {"@n10.2", D("1234.5"), "  1,234.50"},
      {"@n10.3", D("7.25"), "     7.250"},
      {"n10.4b", D("0.5"), "    0.5000"},
      {"@n6.2", D("12.5"), " 12.50"},
      {"@n5.2", D("2.5"), " 2.50"},
      {"n5.2", 100, "#####"},  // "100.00" does not fit
      {"N3", 7, "  7"},
      {"N3", 100, "100"},
      {"N3", 1000, "###"},
      {"N4", 12, "  12"},
      {"N4", 1234, "1234"},   // separators are dropped when only the digits fit
      {"n4", 2024, "2024"},
      {"n4", 0, "   0"},
      {"n5", 12345, "12345"},
      {"n5", 123456, "#####"},
      {"@n6", 123456, "123456"},
      {"n6b", 0, blanks(6)},
      {"n6b", 42, "    42"},
      {"@n10", 1234567, " 1,234,567"},
      {"@n13", 12, rj(13, "12")},
      {"n13", 1234567, rj(13, "1,234,567")},
      {"n15", 1000000000, rj(15, "1,000,000,000")},
      {"n18", 0, rj(18, "0")},
      {"n20", 1250, rj(20, "1,250")},
      {"n2", 5, " 5"},
      {"n2b", 0, "  "},
      {"n3", 0, "  0"},
      {"n3b", 0, "   "},
      {"@n3b", 2, "  2"},
      {"@n3", -7, "  7"},
      {"@n1", 1, "1"},
      {"n13", D("12.7"), rj(13, "13")},  // rounded to the picture's places
  });
}

TEST_F(PictureTest, IdsWithoutGroupingAndFillMarks) {
  check_formats({
      {"@N_6", 123, "   123"},
      {"@n_6", 123456, "123456"},
      {"n_6", 1234567, "######"},
      {"n_6b", 0, blanks(6)},
      {"n_6b", 125, "   125"},
      {"@n_5b", 0, blanks(5)},
      {"@n_5", 12345, "12345"},
      {"n_5b", 7, "    7"},
      {"n_4", 7, "   7"},
      {"n_4b", 0, "    "},
      {"n_7", 1234567, "1234567"},
      {"@n_8", 125, "     125"},
      {"n_8", 1234, "    1234"},
      {"n_8b", 0, blanks(8)},
      {"@n_10", 1234567890, "1234567890"},
      {"n_10b", 0, blanks(10)},
      {"@n_13", 42, rj(13, "42")},
      {"n_13", 1234567, rj(13, "1234567")},
      {"@n6_", 12345, "12 345"},   // blank as the thousands separator
      {"@n6_", 123456, "123456"},
      {"n15_.2", D("1234567.5"), rj(15, "1 234 567.50")},
      {"n-_20.2b", D("-1234.5"), rj(20, "-1234.50")},
      {"n-_20.2b", 0, blanks(20)},
      {"N02", 1, "01"},  // numbering pictures: N0 and a digit count
      {"N02", 12, "12"},
      {"N01", 3, "3"},
      {"@n06", 42, "000042"},
      {"@n-06", -42, "-00042"},
      {"@n*8.2", D("12.5"), "***12.50"},
  });
}

TEST_F(PictureTest, CurrencyAndLiteralTexts) {
  check_formats({
      {"n$-15.2", 5000, "      $5,000.00"},
      {"n$-15.2", -5000, "     -$5,000.00"},
      {"n$-18.2", 1250, rj(18, "$1,250.00")},
      {"n$20.2", 1250, rj(20, "$1,250.00")},
      {"n$-21.2", 300, rj(21, "$300.00")},
      {"n$-21.2B", 0, blanks(21)},
      {"n$-21.2b", 0, blanks(21)},
      {"n$-16.2", D("1234567.89"), rj(16, "$1,234,567.89")},
      {"n$-17.2", D("-0.5"), rj(17, "-$0.50")},
      {"n$-12.2", D("99999.99"), rj(12, "$99,999.99")},
      {"n$-12.2B", 0, blanks(12)},
      {"n$-14.2", 12, rj(14, "$12.00")},
      {"n$-15.2b", 0, blanks(15)},
      {"n$-16.2b", 1, rj(16, "$1.00")},
      {"n$-16.2B", 0, blanks(16)},
      {"n$-11.2b", D("12345678.9"), "###########"},
      {"n$-11.2b", D("1234567.8"), "$1234567.80"},
      {"n$-20.2b", -250, rj(20, "-$250.00")},
      {"n7.2~%~", 5, "  5.00%"},
      {"n7.2~%~", D("12.345"), " 12.35%"},
      {"n7.2~%~b", 0, blanks(7)},
      {"n7.2~%~b", D("2.5"), "  2.50%"},
      {"n10.3~%~", 7, "    7.000%"},
      {"@n4~%~", 50, " 50%"},
      {"n4~%~", 100, "100%"},
      {"n4~%~b", 0, "    "},
      {"N7.3~%~b", D("8.25"), " 8.250%"},
      {"n8.2~%~", D("2.5"), "   2.50%"},
      {"n-8.2~%~", D("-12.5"), " -12.50%"},
      {"N-8.2~%~", D("33.333"), "  33.33%"},
      {"n10.2~%~b", 100, "   100.00%"},
      {"n~Kr ~12.2", 5, "     Kr 5.00"},
  });
}

TEST_F(PictureTest, SignPlacesAndJustificationForms) {
  check_formats({
      {"n9.2-", -5, "    5.00-"},
      {"n9.2-", 5, "    5.00 "},  // positives keep the sign's place
      {"n(10.2)", -5, "    (5.00)"},
      {"n(10.2)", 5, "     5.00 "},
      {"n$(12.2)", D("-1234.5"), " ($1,234.50)"},
      {"n12.`2", D("1234.5"), "    1.234,50"},  // period grouping, comma as the decimal point
      {"n12_`2", D("1234.5"), "    1 234,50"},
      {"n12`2", D("1234.5"), "    1.234,50"},  // a comma point groups with periods
      {"n8v2", D("12.5"), "    1250"},  // places without a point
      {"n<10.2", 5, "5.00      "},
      {"n<-12.2", D("-1234.5"), "-1,234.50   "},
  });
}

TEST_F(PictureTest, Strings) {
  check_formats({
      {"@s5", Value::text("Hello, world"), "Hello"},
      {"s10", Value::text("abc"), "abc       "},
      {"S10", Value::text("  abc"), "  abc     "},
      {"@s1", Value::text("Y"), "Y"},
      {"s6", D("2.5"), "2.5   "},   // a number is shown as its plain text
      {"s10", 125, "125       "},
      {"s3", Value::text(""), "   "},
  });
  const int sizes[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 20, 22, 24, 25, 29, 30, 33, 35,
                       38, 40, 45, 50, 60, 70, 80, 100, 120, 150, 200, 255};
  const std::string long_text(300, 'x');
  for (int n : sizes) {
    const std::string pic = "@s" + std::to_string(n);
    EXPECT_EQ(format(Value::text(long_text), pic), std::string(static_cast<std::size_t>(n), 'x')) << pic;
    EXPECT_EQ(format(Value::text("ab"), pic).size(), static_cast<std::size_t>(n)) << pic;
    EXPECT_EQ(picture_width(pic), n);
  }
}

TEST_F(PictureTest, Dates) {
  const Date march7 = date(3, 7, 2024), jan5 = date(1, 5, 2024), dec31 = date(12, 31, 1999);
  check_formats({
      {"d01", march7, "03/07/24"},
      {"d01", jan5, "01/05/24"},
      {"@d01", dec31, "12/31/99"},
      {"d01", 0, "00/00/00"},  // no blanking without b
      {"@d01b", 0, blanks(8)},
      {"d01B", 0, blanks(8)},
      {"d01b", march7, "03/07/24"},
      {"d02", march7, "03/07/2024"},
      {"d02b", jan5, "01/05/2024"},
      {"d02b", 0, blanks(10)},
      {"@d1", march7, " 3/07/24"},
      {"@d1", dec31, "12/31/99"},
      {"@d1b", 0, blanks(8)},
      {"d1B", 0, blanks(8)},
      {"d1b", -3, blanks(8)},  // not a date
      {"@d17", march7, "3/7/2024  "},
      {"@d17", date(12, 31, 2024), "12/31/2024"},
      {"@d017", march7, "03/07/2024"},
      {"@d2", march7, " 3/07/2024"},
      {"@d3", march7, "Mar  7, 2024"},
      {"@d03", march7, "Mar 07, 2024"},
      {"@d4", march7, "March 7, 2024     "},
      {"@d4", date(9, 30, 2024), "September 30, 2024"},
      {"@d5", march7, " 7/03/24"},
      {"@d6", march7, " 7/03/2024"},
      {"@d06", march7, "07/03/2024"},
      {"@d7", march7, " 7 Mar 24"},
      {"@d08", march7, "07 Mar 2024"},  // two-digit day, three-letter month, four-digit year
      {"@d9", march7, "24/03/07"},
      {"@d10", march7, "2024/03/07"},
      {"@d11", march7, "240307"},
      {"@d12", march7, "20240307"},
      {"@d13", march7, " 3/24"},
      {"@d14", march7, " 3/2024"},
      {"@d15", march7, "24/03"},
      {"@d16", march7, "2024/03"},
      {"@d18", march7, "Thursday, March 7, 2024" + blanks(6)},
      {"@d1-", march7, " 3-07-24"},
      {"@d06.", march7, "07.03.2024"},
      {"@d2_", march7, " 3 07 2024"},
      {"@d08-", march7, "07-Mar-2024"},
      {"@d10-b", march7, "2024-03-07"},
      {"@d1", Value(static_cast<double>(march7)), " 3/07/24"},
  });
  // The check's month and day are the first five characters in d01b.
  EXPECT_EQ(format(Value(march7), "d01b").substr(0, 5), "03/07");
}

TEST_F(PictureTest, Times) {
  const Time pm = make_time(17, 30, 15), am = make_time(9, 5);
  check_formats({
      {"T3", pm, " 5:30PM"},
      {"t3", am, " 9:05AM"},
      {"T3", make_time(0, 0), "12:00AM"},
      {"T3", make_time(12, 0), "12:00PM"},
      {"T3", make_time(23, 59, 59, 99), "11:59PM"},
      {"@t1", pm, "17:30"},
      {"@t1", am, " 9:05"},
      {"@t01", am, "09:05"},
      {"@t2", am, "0905"},
      {"@t4", pm, "17:30:15"},
      {"@t5", pm, "173015"},
      {"@t6", pm, " 5:30:15PM"},
      {"@t7", pm, "5:30 PM "},
      {"@t8", pm, "5:30:15 PM "},
      {"@t1b", 0, blanks(5)},
      {"@t3b", 0, blanks(7)},
      {"@t4.", pm, "17.30.15"},
  });
}

TEST_F(PictureTest, Patterns) {
  check_formats({
      {"pPage: <<<#p", 5, "Page:    5"},
      {"pPage: <<<#p", 1234, "Page: 1234"},
      {"pPage: <<<#p", 0, "Page:    0"},
      {"pPage: <<<#p", 12345, "##########"},
      {"@p(###) ###-####p", Value::text("6195551234"), "(619) 555-1234"},
      {"@p(###) ###-####p", Value::text("(619) 555-1234"), "(619) 555-1234"},
      {"p###-##-####p", 123456789, "123-45-6789"},
      {"@p##-#######p", 951234567, "95-1234567"},
      {"@p#####p", Value::text("02134"), "02134"},
      {"@p#####pb", 0, blanks(5)},
      {"@p<<<<#p", D("42.9"), "   42"},
  });
}

TEST_F(PictureTest, LetterCaseAndTheLeadingAt) {
  for (const char* pic : {"n-15.2b", "N-15.2B", "@n-15.2b", "@N-15.2B", " @n-15.2b "})
    EXPECT_EQ(format(D("-1234.5"), pic), "      -1,234.50") << pic;
  EXPECT_EQ(format(date(3, 7, 2024), "D01B"), "03/07/24");
  EXPECT_EQ(format(5, "N-8.2~%~"), format(5, "n-8.2~%~"));
  EXPECT_EQ(format(5, "n8.2~PCT~"), " 5.00PCT");  // literal texts keep their case
}

TEST_F(PictureTest, PicturesBuiltAtRunTime) {
  // "@n-15." & places & "b", with places from 2 to 5.
  const char* expected[] = {"1,234.57", "1,234.568", "1,234.5679", "1,234.56789"};
  for (int d = 2; d <= 5; ++d) {
    const std::string pic = "@n-15." + std::to_string(d) + "b";
    EXPECT_EQ(format(D("1234.56789"), pic), rj(15, expected[d - 2])) << pic;
    EXPECT_EQ(format(0, pic), blanks(15)) << pic;
  }
}

// Formatted for a text (a message, a note): left-justified and clipped, and a number too
// wide for its picture is written in full in the picture's form rather than as "#".
TEST_F(PictureTest, FormattedForATextAmountsKeepTheirFullWidth) {
  const struct {
    const char* picture;
    Value value;
    const char* expected;
  } cases[] = {
      {"@n14.2", D("1250"), "1,250.00"},
      {"@n14.2", D("123456789012.5"), "123,456,789,012.50"},  // "##############" in the picture
      {"@n$-18.2", D("-98765432109876.54"), "-$98,765,432,109,876.54"},
      {"@n-_15.2", D("-1234567890123456.7"), "-1234567890123456.70"},
      {"@n7.2~%~", D("123456.789"), "123,456.79%"},
      {"@n06", 1234567, "1234567"},
      {"@n4", 2024, "2024"},  // fits without separators: as the picture shows it
      {"@n-15.2b", 0, ""},
      {"@n-15.2", 0, "0.00"},
      {"@d1", date(1, 30, 2046), "1/30/46"},
      {"@s10", Value("  padded  "), "padded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(format_text(c.value, c.picture), c.expected);
  }
  EXPECT_EQ(format_text(D("1.5"), "@x9"), "1.5");  // an invalid picture: the plain text
}

// A figure that never shows otherwise than whole (a check's amount): as format() shows it
// while the picture holds it grouped, in full in the picture's form once it does not.
TEST_F(PictureTest, WholeFiguresNeverShowHashesNorLoseTheirSeparators) {
  const struct {
    const char* picture;
    Value value;
    const char* expected;
  } cases[] = {
      {"@n$-17.2", D("7777777777777.77"), "$7,777,777,777,777.77"},  // "$7777777777777.77" in the picture
      {"@n$-12.2B", D("9999999999999.99"), "$9,999,999,999,999.99"},  // "############"
      {"@n-15.2", D("-7777777777777.77"), "-7,777,777,777,777.77"},
      {"@n$-17.2", D("67923.68"), "       $67,923.68"},               // held: format()'s own
      {"@n$-12.2B", 0, "            "},
      {"@n*15.2", D("7777777777777.77"), "7777777777777.77"},          // asterisk fill groups nothing
      {"@n4", 2024, "2,024"},  // "2024" in the picture: a grouping picture's figure keeps its commas
      {"@s6", Value("abc"), "abc   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(format_whole(c.value, c.picture), c.expected);
  }
}

TEST_F(PictureTest, InvalidPictures) {
  for (const char* bad : {"", "@", "@x5", "@s", "@s0", "@s10x", "@n", "@n-", "@n--10", "@n10.2~%",
                          "@n10.2x", "@n0", "@n256", "@n10.32", "@d0", "@d19", "@d1q", "@t9",
                          "@p###", "@pabcp", "@pp", "@k##k", "N0"}) {
    Picture::Parsed parsed = Picture::parse(bad);
    EXPECT_FALSE(parsed) << '"' << bad << '"';
    EXPECT_FALSE(parsed.error.empty()) << '"' << bad << '"';
    EXPECT_EQ(picture_width(bad), 0) << bad;
  }
  // Through the free functions an invalid picture shows the plain value and reads text as it stands.
  EXPECT_EQ(format(D("12.50"), "@x5"), "12.5");
  Value back = deformat("abc", "@x5");
  ASSERT_TRUE(back.is_text());
  EXPECT_EQ(back.text_ref(), "abc");
}

TEST_F(PictureTest, Widths) {
  EXPECT_EQ(picture_width("@n-21.2b"), 21);
  EXPECT_EQ(picture_width("n7.2~%~"), 7);
  EXPECT_EQ(picture_width("d01b"), 8);
  EXPECT_EQ(picture_width("@d2"), 10);
  EXPECT_EQ(picture_width("@d17"), 10);
  EXPECT_EQ(picture_width("T3"), 7);
  EXPECT_EQ(picture_width("pPage: <<<#p"), 10);
  EXPECT_EQ(picture_width("@s255"), 255);
}

// ---------------------------------------------------------------- deformat

TEST_F(PictureTest, DeformatNumbers) {
  struct Case {
    const char* picture;
    const char* typed;
    const char* expected;
  } cases[] = {
      {"@n-21.2", "  -1,234.50", "-1234.5"},
      {"@n-21.2", "1234.5", "1234.5"},
      {"n$-15.2", "$5,000.00", "5000"},
      {"n$-15.2", "-$5,000.00", "-5000"},
      {"n$-15.2", "$-5,000.00", "-5000"},
      {"n$-15.2", "($5,000.00)", "-5000"},
      {"n-15.2", " 1 234.5 ", "1234.5"},
      {"n-15.2", "", "0"},
      {"n-15.2", "   ", "0"},
      {"n-15.2", "abc", "0"},
      {"n-15.2", ".5", "0.5"},
      {"n-15.2", "1,2,3", "123"},
      {"n-15.2", "007", "7"},
      {"n7.2~%~", "  5.00%", "5"},
      {"n7.2~%~", "12.5", "12.5"},
      {"n12.`2", "1.234,50", "1234.5"},
      {"n9.2-", "5.00-", "-5"},
      {"n_6", "000125", "125"},
      {"@N_6", "  125", "125"},
      {"n8v2", "1234", "12.34"},
      {"n8v2", "12.5", "12.5"},
      {"n~Kr ~12.2", "Kr 1,250.00", "1250"},
      {"n-21.2", "99999999999999999999999999999999999999999", "0"},  // beyond any decimal
      {"n-21.2", "0.123456789012345678901234567890123456", "0.1234567890123456789012345678901"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " <- \"" << c.typed << '"');
    Value v = deformat(c.typed, c.picture);
    ASSERT_TRUE(v.is_dec());
    EXPECT_EQ(v.dec_ref().to_string(), c.expected);
  }
}

TEST_F(PictureTest, DeformatDates) {
  struct Case {
    const char* picture;
    const char* typed;
    Date expected;
  } cases[] = {
      {"@d1", " 3/07/24", date(3, 7, 2024)},
      {"@d1", "3/7/24", date(3, 7, 2024)},
      {"@d1", "03-07-2024", date(3, 7, 2024)},
      {"@d1", "3.7.24", date(3, 7, 2024)},
      {"@d1", "3 7 24", date(3, 7, 2024)},
      {"@d01", "030724", date(3, 7, 2024)},
      {"@d01", "30724", date(3, 7, 2024)},
      {"@d2", "03072024", date(3, 7, 2024)},
      {"@d1", "12/31/99", date(12, 31, 1999)},  // two-digit years in the century window
      {"@d1", "12/31/45", date(12, 31, 2045)},
      {"@d1", "12/31/46", date(12, 31, 1946)},
      {"@d1", "3/7", date(3, 7, 2026)},         // no year: this year
      {"@d6", "7/3/2024", date(3, 7, 2024)},
      {"@d5", "31.12.24", date(12, 31, 2024)},
      {"@d10", "2024-03-07", date(3, 7, 2024)},
      {"@d12", "20240307", date(3, 7, 2024)},
      {"@d8", "7 mar 2024", date(3, 7, 2024)},
      {"@d1", "March 7, 2024", date(3, 7, 2024)},
      {"@d18", "Thursday, March 7, 2024", date(3, 7, 2024)},
      {"@d14", "3/2024", date(3, 1, 2024)},
      {"@d16", "2024/03", date(3, 1, 2024)},
      {"@d13", "0324", date(3, 1, 2024)},
      {"@d17", "3/7/2024", date(3, 7, 2024)},
      {"@d1", "", 0},
      {"@d1", "  /  /  ", 0},
      {"@d1", "2/30/24", 0},   // typed dates must exist
      {"@d1", "13/1/24", 0},
      {"@d1", "0/0/0", 0},
      {"@d1", "1/1/1800", 0},
      {"@d1", "99999999999999/1/1", 0},
      {"@d1", "abc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " <- \"" << c.typed << '"');
    Value v = deformat(c.typed, c.picture);
    ASSERT_TRUE(v.is_int());
    EXPECT_EQ(v.int_ref(), c.expected);
  }
}

TEST_F(PictureTest, DeformatTimes) {
  struct Case {
    const char* picture;
    const char* typed;
    Time expected;
  } cases[] = {
      {"T3", " 5:30PM", make_time(17, 30)},
      {"T3", "5:30 pm", make_time(17, 30)},
      {"T3", "12:00AM", make_time(0, 0)},
      {"T3", "12:15 PM", make_time(12, 15)},
      {"T3", "5p", make_time(17, 0)},
      {"@t1", "17:30", make_time(17, 30)},
      {"@t1", "1730", make_time(17, 30)},
      {"@t1", "9", make_time(9, 0)},
      {"@t4", "17:30:15", make_time(17, 30, 15)},
      {"@t4.", "17.30.15", make_time(17, 30, 15)},
      {"@t5", "173015", make_time(17, 30, 15)},
      {"@t4", "17:30:15.5", make_time(17, 30, 15, 50)},
      {"@t1", "25:00", 0},
      {"@t1", "10:60", 0},
      {"T3", "13:00 PM", 0},
      {"@t1", "", 0},
      {"@t1", "1234567", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " <- \"" << c.typed << '"');
    Value v = deformat(c.typed, c.picture);
    ASSERT_TRUE(v.is_int());
    EXPECT_EQ(v.int_ref(), c.expected);
  }
}

TEST_F(PictureTest, DeformatStringsAndPatterns) {
  Value s = deformat("  abc ", "@s10");
  ASSERT_TRUE(s.is_text());
  EXPECT_EQ(s.text_ref(), "  abc ");
  Value phone = deformat("(619) 555-1234", "@p(###) ###-####p");
  ASSERT_TRUE(phone.is_text());
  EXPECT_EQ(phone.text_ref(), "6195551234");
  Value zip = deformat("02134", "@p#####p");
  EXPECT_EQ(zip.text_ref(), "02134");  // leading zeros kept
}

TEST_F(PictureTest, RoundTrips) {
  // Signed pictures keep negatives; pictures without a sign show (and read back) magnitudes.
  const char* number_pictures[] = {"@n-21.2", "n$-15.2", "n-_20.2b", "n(12.2)", "n12.2-", "@n-20.4",
                                   "N-8.2~%~", "n15_.2", "n7.2~%~", "n12.`2", "n8v2", "n$20.2"};
  const char* numbers[] = {"0.01", "-0.01", "1", "-1", "999.99", "-1234.5", "12345.67", "-9876.54"};
  for (const char* pic : number_pictures) {
    const bool has_sign = std::string_view(pic).find_first_of("-(") != std::string_view::npos;
    for (const char* n : numbers) {
      const std::string shown = format(D(n), pic);
      if (shown.find('#') != std::string::npos) continue;  // too wide for the picture
      Dec expected = *Dec::parse(n);
      if (!has_sign) expected = abs(expected);
      EXPECT_EQ(deformat(shown, pic).as_dec().to_string(), expected.to_string())
          << pic << " " << n << " shown as \"" << shown << '"';
    }
  }
  // Every date picture reads its own text back, over days across the calendar.
  for (int f = 1; f <= 18; ++f) {
    for (const std::string lead : {"", "0"}) {
      const std::string pic = "@d" + lead + std::to_string(f);
      const bool two_digit_year = f == 1 || f == 5 || f == 7 || f == 9 || f == 11 || f == 13 || f == 15;
      const bool month_only = f >= 13 && f <= 16;
      for (Date d = date(1, 1, two_digit_year ? 1947 : 1801); d <= date(12, 31, two_digit_year ? 2045 : 9999);
           d += 997) {
        const Date expected = month_only ? date(month(d), 1, year(d)) : d;
        EXPECT_EQ(deformat(format(d, pic), pic).int_ref(), expected) << pic << " " << format(d, pic);
      }
    }
  }
  for (int f = 1; f <= 8; ++f) {
    const std::string pic = "@t" + std::to_string(f);
    const bool seconds = f == 4 || f == 5 || f == 6 || f == 8;
    for (Time t = 1; t <= kLastTime; t += 99 * 101) {
      const Time expected = seconds ? t - (t - 1) % 100 : t - (t - 1) % 6000;
      EXPECT_EQ(deformat(format(t, pic), pic).int_ref(), expected) << pic << " " << format(t, pic);
    }
  }
}

TEST_F(PictureTest, CacheIsSafeAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([i, &failures] {
      for (int k = 0; k < 2000; ++k) {
        const std::string pic = "@n-15." + std::to_string(2 + (k + i) % 4) + "b";
        const std::string shown = format(12, pic);
        const std::string expected = rj(15, "12." + std::string(static_cast<std::size_t>(2 + (k + i) % 4), '0'));
        if (shown != expected) ++failures[static_cast<std::size_t>(i)];
        if (format(date(3, 7, 2024), "d01") != "03/07/24") ++failures[static_cast<std::size_t>(i)];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}
