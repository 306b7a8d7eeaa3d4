// Text values and the string functions: assignment that cuts and pads, numbers as text,
// comparisons that ignore trailing blanks, positions from 1, sub, instring, justification
// and case, numeric tests, and far-off positions that neither overflow nor walk.
#include "platform/rt/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/encoding.hpp"
#include "platform/rt/types.hpp"

using namespace klv::rt;
using Money = Decimal<15, 2>;

// Record buffers are copied whole: the value types hold nothing but their bytes.
static_assert(sizeof(Text<7>) == 7 && std::is_trivially_copyable_v<Text<7>>);
static_assert(sizeof(CText<7>) == 7 && std::is_trivially_copyable_v<CText<7>>);
// Fifteen digits stay below 10^15, which fits a signed 64-bit integer, so the amount takes 8
// bytes.
static_assert(sizeof(Money) == 8 && std::is_trivially_copyable_v<Money>);
// Thirty-one digits are more than 64 bits can hold, so this width needs 16 bytes. A change to
// either size would shift the fields that follow a decimal in a record.
static_assert(sizeof(Decimal<31, 15>) == 16 && std::is_trivially_copyable_v<Decimal<31, 15>>);

// The width belongs to the type, so assignment always leaves exactly that many characters: a
// longer source loses its end without an error, a shorter one is filled up with blanks. A
// default-constructed text is already blank.
TEST(Text, AssignmentCutsAndPads) {
  Text<5> t;
  EXPECT_EQ(t.str(), "     ");
  t = "abc";
  EXPECT_EQ(t.str(), "abc  ");
  t = "abcdefg";
  EXPECT_EQ(t.str(), "abcde");
  t = std::string("xy");
  EXPECT_EQ(t.str(), "xy   ");
  t = "";
  EXPECT_TRUE(t.blank());

  // A 20-character default into a 15-character field keeps its first 15.
  Text<20> terms = "Net 30 days from inv";
  Text<15> due = terms;
  EXPECT_EQ(due.str(), "Net 30 days fro");
  // And a shorter text into a longer one is padded.
  Text<20> back = due;
  EXPECT_EQ(back.str(), "Net 30 days fro     ");

  // "Copy of " + a 40-character title, cut to 40.
  Text<40> title = std::string(40, 'T');
  // The join gives 8 + 40 = 48 characters, so the last 8 are dropped and 32 of the T's survive.
  Text<40> copy = "Copy of " + title;
  EXPECT_EQ(copy.str(), "Copy of " + std::string(32, 'T'));

  // Assigning a text to itself or to a part of itself.
  Text<6> s = "abcdef";
  // The source view points into the bytes being written. Blanking the target first, or copying in
  // the wrong direction, would destroy "cdef" before it had been moved to the front.
  s = std::string_view(s).substr(2);
  EXPECT_EQ(s.str(), "cdef  ");
}

TEST(Text, NumbersAreWrittenAsPlainText) {
  struct Case {
    Text<24> t;
    const char* out;
  };
  // Each number becomes a Text<24> by implicit conversion while the table is built. The reals are
  // the delicate rows: 0.1 + 0.2 is 0.30000000000000004 in a double yet must read "0.3", 1e20 must
  // come out without an exponent, and negative zero must lose its sign. A single-precision 0.1
  // must not show the stray digits it gains when widened to a double.
  for (const Case& c : std::vector<Case>{{825, "825"},
                                         {Long(-7), "-7"},
                                         {ULong(3333333333u), "3333333333"},
                                         {*Dec::parse("82.50"), "82.5"},
                                         {Decimal<15, 2>(*Dec::parse("-41.25")), "-41.25"},
                                         {Decimal<15, 2>(1000), "1000"},
                                         {Decimal<15, 2>(*Dec::parse("999.99")), "999.99"},
                                         {1000.0, "1000"},
                                         {0.1, "0.1"},
                                         {0.1 + 0.2, "0.3"},
                                         {2.5, "2.5"},
                                         {12.40, "12.4"},
                                         {3.125, "3.125"},
                                         {-0.00001, "-0.00001"},
                                         {1e20, "100000000000000000000"},
                                         {123456789012.5, "123456789012.5"},
                                         {0.0, "0"},
                                         {-0.0, "0"},
                                         {SReal(0.1f), "0.1"},
                                         {SReal(2.5f), "2.5"}}) {
    SCOPED_TRACE(c.out);
    // The padding up to 24 characters has to be clipped before comparing the exact spelling.
    EXPECT_EQ(c.t.clipped(), c.out);
  }
  // One of the 6 bytes is kept for the terminating zero, so only 5 digits fit. A number that is
  // too long is cut like any other text, without an error.
  CText<6> ct = 123456789;
  EXPECT_EQ(ct.str(), "12345");
}

TEST(Text, ComparisonIgnoresTrailingBlanksOnly) {
  Text<20> checkNumber = "1045";
  Text<15> checkNo = "1045";
  EXPECT_EQ(checkNumber, checkNo);
  EXPECT_EQ(Text<3>("ABC"), Text<10>("ABC"));
  EXPECT_EQ(checkNo, "1045");
  EXPECT_EQ("1045", checkNo);
  EXPECT_EQ(checkNo, std::string("1045  "));
  EXPECT_NE(Text<10>("Down"), "down");
  EXPECT_NE(Text<10>(" abc"), "abc");
  EXPECT_NE(Text<10>("a b"), "ab");
  // 30 characters against 20 remembered: equal only when the rest is blank.
  Text<30> longNo = std::string(20, '7') + "8";
  Text<20> remembered = longNo;
  // The two agree for 20 characters. At position 21 the shorter text counts as a blank while the
  // longer one has "8", so they differ.
  EXPECT_NE(longNo, remembered);

  // Order: blank first, byte values unsigned, the shorter padded with blanks.
  EXPECT_LT(Text<5>(""), Text<5>("A"));
  EXPECT_LT(Text<5>("abc"), "abd");
  EXPECT_LT(Text<5>("ABC"), Text<5>("abc"));
  // As a signed char, \xE9 would be negative and sort before "z"; as an unsigned byte it is 233
  // against 122.
  EXPECT_GT(Text<5>("\xE9"), "z");
  // The missing third character counts as a blank, 0x20. That is above \x01 here and below "!"
  // (0x21) in the next check, so a text is not simply less than a longer one it begins.
  EXPECT_GT(Text<5>("ab"), std::string("ab\x01"));
  EXPECT_LT(Text<5>("ab"), "ab!");
  EXPECT_TRUE(Text<5>("b") >= "a");
}

// A number on the other side turns the text into a number first. "99" against 100 shows the
// difference: as texts "99" would be the greater.
TEST(Text, ComparedWithNumbersAsNumbers) {
  EXPECT_EQ(Text<10>("  125"), 125);
  // Text that is not a number reads as 0, so equality with 0 does not prove that the field
  // contains a zero.
  EXPECT_EQ(Text<10>("POSTING"), 0);
  EXPECT_EQ(Text<5>("12.50"), Money(*Dec::parse("12.5")));
  EXPECT_LT(Text<10>("99"), 100);
  EXPECT_GT(Text<10>("1500"), ULong(200));
  EXPECT_EQ(Text<4>("2.5"), 2.5);
  EXPECT_EQ(CText<8>("42"), 42);
}

TEST(Text, JoinKeepsTrailingBlanks) {
  Text<5> period = "";
  // The blank field still adds its 5 characters: comma, blank and five more blanks, 7 in all.
  EXPECT_EQ(", " + period, ",      ");
  Text<5> a = "ab";
  EXPECT_EQ(a + "x", "ab   x");
  // Joining takes a field at its full width, so the caller has to clip it first to close the gap.
  EXPECT_EQ(clip(a) + "x", "abx");
  EXPECT_EQ(a + Text<3>("cd"), "ab   cd ");
  EXPECT_EQ(std::string("<") + a, "<ab   ");
  std::string s = "[";
  s += a;
  EXPECT_EQ(s, "[ab   ");
}

// Unlike the padded text, this one has a length of its own, up to one less than its size. Trailing
// blanks count towards that length but still have no weight in comparisons.
TEST(Text, ZeroTerminatedText) {
  CText<5> c = "abcdefg";
  EXPECT_EQ(c.str(), "abcd");
  EXPECT_EQ(c.length(), 4u);
  c = "ab  ";
  EXPECT_EQ(c.str(), "ab  ");  // trailing blanks kept
  EXPECT_EQ(c, Text<10>("ab"));
  EXPECT_EQ(c.clipped(), "ab");
  // The conversion stops at the terminator and fills the rest with blanks, so neither the zero nor
  // the bytes after it reach the padded field.
  Text<6> t = c;
  EXPECT_EQ(t.str(), "ab    ");
  CText<5> empty;
  EXPECT_EQ(empty.str(), "");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(empty, Text<3>());
}

TEST(Text, CharactersCountFromOne) {
  Text<5> t = "abc";
  EXPECT_EQ(t.at(1), 'a');
  // Padding is part of the text, so position 5 is valid although only three characters were
  // assigned.
  EXPECT_EQ(t.at(5), ' ');
  t.at(2) = 'X';
  EXPECT_EQ(t.str(), "aXc  ");
  EXPECT_THROW(t.at(0), std::out_of_range);
  EXPECT_THROW(t.at(6), std::out_of_range);
  CText<5> c = "ab";
  EXPECT_EQ(c.at(2), 'b');
  // Here the limit is the current length, 2, and not the declared size of 5.
  EXPECT_THROW(c.at(3), std::out_of_range);
}

TEST(Text, SubAndLength) {
  struct Case {
    long start, len;
    const char* out;
  };
  const std::string_view s = "ABCDEFGH";
  // Start and length describe a window of positions, of which only those inside the text are
  // returned. A start below 1 is not moved up to 1: start 0 with length 3 covers positions 0, 1
  // and 2 and gives "AB", and start -1 covers -1, 0 and 1 and gives "A". A zero or negative length
  // gives an empty result.
  for (const Case& c : std::vector<Case>{{1, 3, "ABC"},
                                         {6, 5, "FGH"},
                                         {8, 1, "H"},
                                         {9, 2, ""},
                                         {3, 0, ""},
                                         {3, -1, ""},
                                         {0, 3, "AB"},
                                         {-1, 3, "A"}}) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(sub(s, c.start, c.len), c.out);
  }
  EXPECT_EQ(sub(s, 3), "CDEFGH");
  EXPECT_EQ(sub(s, 20), "");
  // The first 5 characters of a ZIP, characters 7 to 10.
  Text<10> zip = "12345-6789";
  EXPECT_EQ(sub(zip, 1, 5), "12345");
  EXPECT_EQ(sub(zip, 7, 4), "6789");
  EXPECT_EQ(len(Text<12>("abc")), 12u);
  // Without the clip, a padded field reports its declared width, here 12, whatever was assigned to
  // it.
  EXPECT_EQ(len(clip(Text<12>("abc"))), 3u);
  EXPECT_EQ(len(CText<12>("abc ")), 4u);
}

TEST(Text, Instring) {
  struct Case {
    const char* needle;
    const char* hay;
    long step, start;
    std::size_t pos;
  };
  const char* codes = "ABBCMBNBNLNTNSNUONPEQCSKYT";
  // The search tests start, start + step, and so on, and returns a position counted from the
  // beginning of the text, or 0 when nothing matches. A step of 2 keeps two-letter codes aligned:
  // "CM" occurs at position 4, across two codes, and must not be found. A negative step searches
  // backwards. An empty needle gives 0, and a step of 0 must still return.
  for (const Case& c : std::vector<Case>{{";", "a;b;c", 1, 1, 2},
                                         {";", "a;b;c", 1, 3, 4},
                                         {";", "abc", 1, 1, 0},
                                         {"@", "x@y.com", 1, 1, 2},
                                         {"BC", codes, 2, 1, 3},
                                         {"BB", codes, 1, 1, 2},
                                         {"BB", codes, 2, 1, 0},  // only odd positions
                                         {"CM", codes, 2, 1, 0},
                                         {"YT", codes, 2, 1, 25},
                                         {"\\", "C:\\a\\b.txt", -1, 10, 5},  // the last backslash
                                         {".", "C:\\a.b\\c", -1, 8, 5},
                                         {"x", "abc", -1, 3, 0},
                                         {"", "abc", 1, 1, 0},
                                         {"abcd", "abc", 1, 1, 0},
                                         {"c", "abc", 1, 9, 0},
                                         {"a", "abc", 0, 1, 1},
                                         {" ", "12345678901 3", 1, 10, 12}}) {
    SCOPED_TRACE(std::string(c.needle) + " in " + c.hay);
    EXPECT_EQ(instring(c.needle, c.hay, c.step, c.start), c.pos);
  }
}

TEST(Text, JustifyAndCase) {
  EXPECT_EQ(clip("  ab  "), "  ab");
  // Without a width the result keeps the length of its input, so the leading blanks move to the
  // end.
  EXPECT_EQ(left("  ab  "), "ab    ");
  EXPECT_EQ(left("  ab", 3), "ab ");
  EXPECT_EQ(right("ab    "), "    ab");
  EXPECT_EQ(right("ab", 5), "   ab");
  // Even when justifying to the right, text that is too long loses its end, not its beginning.
  EXPECT_EQ(right("abcdef", 3), "abc");
  EXPECT_EQ(center("ab    "), "  ab  ");
  // Three blanks are left over; the odd one goes to the right.
  EXPECT_EQ(center("ab", 5), " ab  ");
  EXPECT_EQ(trim("  a b  "), "a b");

  // Adding or subtracting 0x20 is not enough above ASCII: \xE9 becomes \xC9 by that distance, but
  // \xFF becomes \x9F and \x9A becomes \x8A, while \xDF and \xF7 stay as they are.
  EXPECT_EQ(upper("abc Supply \xE9\xFF\x9A\xDF\xF7"), "ABC SUPPLY \xC9\x9F\x8A\xDF\xF7");
  EXPECT_EQ(lower("ABC \xC9\x9F\x8A\xD7"), "abc \xE9\xFF\x9A\xD7");
  // A letter after a blank or a hyphen starts a word; one after an apostrophe or a digit does not,
  // hence "O'brien" and "3rd-Party". The remaining letters are lowered.
  EXPECT_EQ(cap("hello wORLD o'brien 3rd-party \xE9t\xC9"), "Hello World O'brien 3rd-Party \xC9t\xE9");
  EXPECT_EQ(cap("  "), "  ");
}

TEST(Text, NumericTestAndTextReadAsANumber) {
  struct Case {
    std::string_view in;
    bool numeric;
    const char* value;
  };
  // The whole text must be a number once surrounding blanks and trailing zero bytes are set aside;
  // "12abc" yields 0, not 12. Blank text also reads as 0 but is not numeric, so a caller that must
  // tell a missing value from a zero has to ask is_numeric.
  for (const Case& c : std::vector<Case>{{"", false, "0"},
                                         {"     ", false, "0"},
                                         {"  125", true, "125"},
                                         {"125  ", true, "125"},
                                         {"2051.1", true, "2051.1"},
                                         {"-12.5 ", true, "-12.5"},
                                         {"+7", true, "7"},
                                         {"007", true, "7"},
                                         {".5", true, "0.5"},
                                         {"EFT3", false, "0"},
                                         {"-", false, "0"},
                                         {".", false, "0"},
                                         {"1e5", false, "0"},
                                         {"1,000", false, "0"},
                                         {"12abc", false, "0"},
                                         {"1 2", false, "0"},
                                         {"Y", false, "0"},
                                         {std::string_view("12\0\0", 4), true, "12"}}) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(is_numeric(c.in), c.numeric);
    EXPECT_EQ(to_number(c.in).to_string(), c.value);
  }
  // Hash totals add ids read from text.
  EXPECT_EQ(to_number("100") + to_number("250"), 350);
}

TEST(Text, OtherEdits) {
  EXPECT_EQ(all("-", 5), "-----");
  // The pattern is repeated and cut at the requested length, even in the middle of a repetition.
  EXPECT_EQ(all("ab", 5), "ababa");
  EXPECT_EQ(all("Z").size(), 255u);
  EXPECT_EQ(chr(149), std::string(1, BULLET));
  // The byte is read as unsigned; as a signed char it would give -107.
  EXPECT_EQ(val('\x95'), 149);
  EXPECT_EQ(val(""), 0);
  // Three blanks become two: the first pair is replaced, the third blank is copied, and the result
  // is not scanned again.
  EXPECT_EQ(replace_all("a  b   c", "  ", " "), "a b  c");  // one pass
  EXPECT_EQ(replace_all("1,234,567", ",", ""), "1234567");
  EXPECT_EQ(remove_chars("1,234.56", ",."), "123456");
  EXPECT_EQ(keep_digits("(555) 123-4567"), "5551234567");
  EXPECT_EQ(strip_leading("000120", '0'), "120");
  EXPECT_EQ(pad_left("42", 5, '0'), "00042");
  // Padding sets a minimum width only, so a longer input comes back uncut.
  EXPECT_EQ(pad_left("123456", 5, '0'), "123456");
  EXPECT_EQ(pad_right("J1", 6, '0'), "J10000");
  EXPECT_EQ(split("a,b,,c d", ','), (std::vector<std::string>{"a", "b", "", "c d"}));
  // Empty input still gives one empty part, so the number of parts is the number of separators
  // plus one.
  EXPECT_EQ(split("", ','), (std::vector<std::string>{""}));

  // Trailing blanks of the sought text are dropped, so a search field at its full width can be
  // passed as it is. A blank one is then empty and matches.
  EXPECT_TRUE(contains_nocase("Acme Supply Co", "supply  "));
  EXPECT_TRUE(contains_nocase("Acme Supply Co", "   "));
  EXPECT_FALSE(contains_nocase("Acme Supply Co", " acme"));  // leading blanks take part
  EXPECT_TRUE(starts_with_nocase("  Instant Check to X", "  instant"));
  EXPECT_FALSE(starts_with_nocase("Instant Check to X", "check"));
  EXPECT_TRUE(starts_with_nocase("J1", "j1   "));
  EXPECT_FALSE(starts_with_nocase("J", "J1"));
  EXPECT_TRUE(starts_with("Card 1234", "Card"));
  EXPECT_FALSE(starts_with("card 1234", "Card"));
}

TEST(Text, MessageWrapAndNameSwap) {
  std::string note = std::string(49, 'a') + " " + std::string(10, 'b') + " " + std::string(60, 'c') + " d   ";
  std::string wrapped = wrap_at_blanks(note);
  // A break replaces a blank in place, so the length and the positions of the other characters do
  // not change.
  ASSERT_EQ(wrapped.size(), note.size());
  EXPECT_EQ(wrapped[49], '|');    // the blank at position 50
  EXPECT_EQ(wrapped[60], ' ');    // within 50 of the last break: kept
  // The blank that follows position 100 most closely is at index 121, after the 60 c's, so a line
  // can run longer than 50 when no blank comes sooner.
  EXPECT_EQ(wrapped[121], '|');   // the first blank at or after position 100
  EXPECT_EQ(wrapped.substr(123), "   ");  // trailing blanks past the clipped text stay
  std::string noBlank(120, 'x');
  // Without a blank there is nowhere to break, and a long word is left whole.
  EXPECT_EQ(wrap_at_blanks(noBlank), noBlank);
  EXPECT_EQ(wrap_at_blanks("short text"), "short text");

  // The text is split at the first semicolon, both parts are trimmed, and the second is put before
  // the first with one blank between them.
  EXPECT_EQ(swap_at_semicolon("Smith;John"), "John Smith");
  EXPECT_EQ(swap_at_semicolon("  Smith; John   "), "John Smith");
  EXPECT_EQ(swap_at_semicolon("Smith; John; Jr"), "John; Jr Smith");  // later ";" stay
  // With nothing before the semicolon there is no swap, and the semicolon itself stays.
  EXPECT_EQ(swap_at_semicolon(";John"), ";John");
  EXPECT_EQ(swap_at_semicolon("Acme Supply"), "Acme Supply");
}

TEST(TextFunctions, FarOffPositionsNeitherOverflowNorWalk) {
  const long huge = std::numeric_limits<long>::max();
  const long tiny = std::numeric_limits<long>::min();
  // Computing the end as 3 + huge would overflow a signed long, so the length has to be limited by
  // what is left of the text.
  EXPECT_EQ(klv::rt::sub("abcdef", 3, huge), "cdef");
  EXPECT_EQ(klv::rt::sub("abcdef", huge, huge), "");
  EXPECT_EQ(klv::rt::sub("abcdef", tiny, huge), "");  // positions tiny .. -2
  EXPECT_EQ(klv::rt::sub("abcdef", -2, 5), "ab");       // positions -2 .. 2
  // Going up one position at a time from the smallest long would practically never finish; the
  // search has to jump to the first position on its path that lies inside the text.
  EXPECT_EQ(klv::rt::instring("c", "abcabc", 1, tiny), 3u);
  EXPECT_EQ(klv::rt::instring("c", "abcabc", -1, huge), 6u);
  // Only position 1 is tested, and it has an "a". The next position would be 1 + huge, which must
  // end the search instead of overflowing.
  EXPECT_EQ(klv::rt::instring("c", "abcabc", huge, 1), 0u);
  EXPECT_EQ(klv::rt::instring("c", "abcabc", huge, -4), 0u);   // the path never enters the text
  EXPECT_EQ(klv::rt::instring("c", "abcabc", -huge, 99), 0u);
  EXPECT_EQ(klv::rt::instring("c", "abcabc", 3, -2), 0u);  // -2, 1, 4: never on a "c"
  EXPECT_EQ(klv::rt::instring("c", "abcabc", 3, -3), 3u);  // -3, 0, 3
}
