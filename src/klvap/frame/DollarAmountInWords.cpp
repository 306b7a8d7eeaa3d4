// A money amount written out in words as on a check, by groups of three digits with their
// scale words, the cents as "/100" and "Dollars" when asked.
#include "klvap/frame/DollarAmountInWords.hpp"

#include <array>

namespace klvap {

namespace {

constexpr std::array<const char*, 20> kSmall = {
    "",         " One",     " Two",       " Three",    " Four",     " Five",    " Six",
    " Seven",   " Eight",   " Nine",      " Ten",      " Eleven",   " Twelve",  " Thirteen",
    " Fourteen", " Fifteen", " Sixteen",  " Seventeen", " Eighteen", " Nineteen"};
constexpr std::array<const char*, 10> kTens = {"",       "",        " Twenty", " Thirty",  " Forty",
                                               " Fifty", " Sixty",  " Seventy", " Eighty", " Ninety"};
constexpr std::array<const char*, 7> kScale = {"",         " Thousand",    " Million",    " Billion",
                                               " Trillion", " Quadrillion", " Quintillion"};

constexpr std::size_t kMaxDigits = 21;

// One group of three digits with its scale word, ending in one space (empty for 000).
std::string group_words(std::string_view three, std::size_t group) {
  const int hundreds = three[0] - '0';
  const int n = (three[1] - '0') * 10 + (three[2] - '0');
  std::string w;
  if (hundreds != 0) w = std::string(kSmall[static_cast<std::size_t>(hundreds)]) + " Hundred";
  if (n >= 1 && n <= 19) {
    w += kSmall[static_cast<std::size_t>(n)];
  } else if (n >= 20) {
    w += kTens[static_cast<std::size_t>(n / 10)];
    w += kSmall[static_cast<std::size_t>(n % 10)];
  }
  if (w.empty()) return w;
  w += kScale[group];
  // The words were built with a leading space each: move the first to the end.
  return w.substr(1) + " ";
}

}  // namespace

std::string DollarAmountInWords(const klv::rt::Dec& amount, klv::rt::Byte withDollars) {
  const bool negative = amount.sign() < 0;
  const klv::rt::Dec value = negative ? -amount : amount;
  const klv::rt::Dec whole = value.trunc(0);
  std::string digits = whole.to_string();
  if (digits.size() > kMaxDigits)
    return "Too Many Digits (" + std::to_string(digits.size()) + ") The limit is Decimal(23,2).";
  const std::size_t used_groups = (digits.size() + 2) / 3;
  digits.insert(0, kMaxDigits - digits.size(), '0');

  std::string words;
  for (std::size_t group = 0; group < used_groups; ++group) {
    const std::size_t at = kMaxDigits - 3 * (group + 1);
    words = group_words(std::string_view(digits).substr(at, 3), group) + words;
  }
  if (!words.empty()) words += "and ";

  const klv::rt::Dec cents = klv::rt::Dec::mul(klv::rt::Dec::sub(value, whole), 100).trunc(0);
  const auto c = cents.to_int64();
  if (c == 0)
    words += "No";
  else
    words += (c < 10 ? " " : "") + std::to_string(c);
  words += "/100";
  if (withDollars != 0) words += " Dollars";
  if (negative) words = "Minus " + words;
  return words;
}

}  // namespace klvap
