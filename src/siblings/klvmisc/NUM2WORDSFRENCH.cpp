// An amount in French words as a cheque spells it, by the traditional rules, with the cents
// as a fraction.
#include "siblings/klvmisc/NUM2WORDSFRENCH.hpp"

#include <array>
#include <cstdint>

#include "klvdata/globals.hpp"

namespace klvmisc {

namespace {

// The amount is turned into whole hundredths, split into cents and a whole part, and the whole
// part is spelled in groups of three digits from the lowest up. below1000 spells a group with the
// help of below100, and kScales names its power of a thousand. For 1234.05 the groups are 234 and
// 1, giving "Mille deux cent trente-quatre et 05/100".
constexpr std::array<const char*, 20> kSmall = {"",      "un",       "deux",     "trois",    "quatre",
                                                "cinq",  "six",      "sept",     "huit",     "neuf",
                                                "dix",   "onze",     "douze",    "treize",   "quatorze",
                                                "quinze", "seize",   "dix-sept", "dix-huit", "dix-neuf"};
constexpr std::array<const char*, 7> kTens = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

// 1..99. `plural`: "quatre-vingts" takes its s only when nothing that agrees follows.
std::string below100(int n, bool plural) {
  if (n < 20) return kSmall[static_cast<std::size_t>(n)];
  if (n < 70) {
    const int u = n % 10;
    std::string w = kTens[static_cast<std::size_t>(n / 10)];
    if (u == 1) return w + " et un";
    if (u > 1) w += std::string("-") + kSmall[static_cast<std::size_t>(u)];
    return w;
  }
  // The seventies count on from sixty, so 75 takes kSmall[15] and reads "soixante-quinze"; 71
  // alone is joined by "et".
  if (n < 80) return n == 71 ? "soixante et onze" : std::string("soixante-") + kSmall[static_cast<std::size_t>(n - 60)];
  if (n == 80) return plural ? "quatre-vingts" : "quatre-vingt";
  // Covers 81 to 99 without "et": 81 takes kSmall[1], and 95 takes kSmall[15] for
  // "quatre-vingt-quinze".
  return std::string("quatre-vingt-") + kSmall[static_cast<std::size_t>(n - 80)];
}

// 1..999; `plural` as above, for "cents" and "quatre-vingts".
std::string below1000(int n, bool plural) {
  const int h = n / 100, r = n % 100;
  std::string w;
  if (h == 1) w = "cent";
  // 200 gives "deux cents", but 201 gives "deux cent un", and 200 before "mille" stays "deux cent"
  // because `plural` is false there.
  if (h > 1) w = std::string(kSmall[static_cast<std::size_t>(h)]) + " cent" + (r == 0 && plural ? "s" : "");
  if (r != 0) w += (w.empty() ? "" : " ") + below100(r, plural);
  return w;
}

struct Scale {
  const char* one;
  const char* many;
  bool noun;  // a noun ("million") lets "cents" and "vingts" keep their s; "mille" does not
};
// Indexed by the power of a thousand, so the order of the rows must not change.
constexpr std::array<Scale, 7> kScales = {{{"", "", true},
                                           {"mille", "mille", false},
                                           {"million", "millions", true},
                                           {"milliard", "milliards", true},
                                           {"billion", "billions", true},
                                           {"billiard", "billiards", true},
                                           {"trillion", "trillions", true}}};

}  // namespace

std::string FrenchAmountInWords(const klv::rt::Dec& amount) {
  // Rounding comes before the split so that 1.999 carries into the whole part as 2.00.
  const klv::rt::Dec cents_total = amount.round(2);
  klv::rt::Int128 units = cents_total.units(2);
  const bool negative = units < 0;
  // Made positive first, since % on a negative number would give negative cents and spoil the
  // digits.
  if (negative) units = -units;
  const int cents = static_cast<int>(units % 100);
  klv::rt::Int128 whole = units / 100;

  std::string words;
  for (std::size_t g = 0; whole > 0 && g < kScales.size(); ++g) {
    const int n = static_cast<int>(whole % 1000);
    whole /= 1000;
    // An empty group adds neither words nor scale: 1000001 reads "un million un".
    if (n == 0) continue;
    const Scale& s = kScales[g];
    std::string part;
    if (g == 0) {
      part = below1000(n, true);
    } else if (g == 1) {
      // One thousand is "mille", without "un" before it.
      part = n == 1 ? "mille" : below1000(n, false) + " mille";
    } else {
      part = below1000(n, s.noun) + " " + (n == 1 ? s.one : s.many);
    }
    words = words.empty() ? part : part + " " + words;
  }
  std::string out;
  if (negative) out = "moins ";
  if (!words.empty()) out += words + " et ";
  out += std::string(1, static_cast<char>('0' + cents / 10)) + static_cast<char>('0' + cents % 10) + "/100";
  out[0] = static_cast<char>(out[0] >= 'a' && out[0] <= 'z' ? out[0] - 'a' + 'A' : out[0]);
  return out;
}

void NUM2WORDSFRENCH() { klvdata::REPORTFILTER = FrenchAmountInWords(klvdata::DECIMALVARIABLE.dec()); }

}  // namespace klvmisc
