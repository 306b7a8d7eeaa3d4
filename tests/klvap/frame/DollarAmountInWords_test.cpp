// Amounts in words as on a check, a table of amounts from cents to millions, and stored
// decimals taken as they are.
#include "klvap/frame/DollarAmountInWords.hpp"

#include <gtest/gtest.h>

#include "platform/rt/decimal.hpp"

namespace {
using klv::rt::Dec;
using klv::rt::Decimal;

// The parse result is dereferenced unchecked, so each amount passed here must be text that parses
// as a decimal.
Dec d(const char* text) { return *Dec::parse(text); }

TEST(DollarAmountInWords, WordsOfAmounts) {
  struct Case {
    const char* amount;
    // Non-zero adds the closing word "Dollars", zero leaves it out: "0.07" with 0 gives just "
    // 7/100". The message for too many digits carries no such word even with 1.
    int dollars;
    const char* words;
  };
  // Cents below ten are padded with a blank to two places, so 20.05 has two blanks before 5/100,
  // and zero cents read "No". Amounts under one dollar have no dollar words and no "and". Empty
  // groups of three digits are skipped: 2000000300 goes from billions straight to "Three Hundred".
  const Case cases[] = {
      {"1234.56", 1, "One Thousand Two Hundred Thirty Four and 56/100 Dollars"},
      {"1000.00", 1, "One Thousand and No/100 Dollars"},
      {"20.05", 1, "Twenty and  5/100 Dollars"},
      {"0.45", 1, "45/100 Dollars"},
      {"0.00", 1, "No/100 Dollars"},
      {"0.07", 0, " 7/100"},
      {"1000001.00", 1, "One Million One and No/100 Dollars"},
      {"115.00", 0, "One Hundred Fifteen and No/100"},
      {"21", 1, "Twenty One and No/100 Dollars"},
      {"101", 1, "One Hundred One and No/100 Dollars"},
      {"110.10", 1, "One Hundred Ten and 10/100 Dollars"},
      {"19", 0, "Nineteen and No/100"},
      {"90", 0, "Ninety and No/100"},
      {"100000", 0, "One Hundred Thousand and No/100"},
      {"2000000300", 0, "Two Billion Three Hundred and No/100"},
      // The largest amount a check field (15 digits, 2 places) holds.
      {"9999999999999.99", 1,
       "Nine Trillion Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred "
       "Ninety Nine Thousand Nine Hundred Ninety Nine and 99/100 Dollars"},
      // 21 digits reach the quintillions.
      {"100000000000000000001", 0, "One Hundred Quintillion One and No/100"},
      {"999999999999999999999.99", 0,
       "Nine Hundred Ninety Nine Quintillion Nine Hundred Ninety Nine Quadrillion Nine Hundred Ninety "
       "Nine Trillion Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred "
       "Ninety Nine Thousand Nine Hundred Ninety Nine and 99/100"},
      {"1234567890123456789012", 1, "Too Many Digits (22) The limit is Decimal(23,2)."},
      {"-12.50", 1, "Minus Twelve and 50/100 Dollars"},
  };
  // The amount is streamed so that a failing row can be told from the others in the table.
  for (const Case& c : cases) EXPECT_EQ(klvap::DollarAmountInWords(d(c.amount), c.dollars), c.words) << c.amount;
}

TEST(DollarAmountInWords, TakesStoredDecimals) {
  // The amount is handed over as a Decimal<15, 2>, not as the Dec used in the table. Its empty
  // hundreds are skipped and the 9 cents are padded with a blank.
  Decimal<15, 2> amount = d("3004.09");
  EXPECT_EQ(klvap::DollarAmountInWords(amount, 1), "Three Thousand Four and  9/100 Dollars");
}
}  // namespace
