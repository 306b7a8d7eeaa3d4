// The Windows-1252 letters in ASCII, the postal states of the United States and name lines
// cut after whole words, for the tax authority's fixed-width file.
#include "klvap/tax1099/FileText.hpp"

#include <algorithm>
#include <array>

namespace klvap::tax1099 {

namespace {

// What each byte from 80 to FF hexadecimal becomes ("" a blank).
constexpr std::array<const char*, 128> kAsciiOfHighBytes = {
    // 80-8F: euro, -, quote, f, quote, ellipsis, dagger, dagger, ^, per mille, S caron, <, OE, -, Z caron, -
    "", "", "'", "f", "\"", "...", "", "", "^", "", "S", "'", "OE", "", "Z", "",
    // 90-9F: -, quotes, bullet, dashes, ~, TM, s caron, >, oe, -, z caron, Y diaeresis
    "", "'", "'", "\"", "\"", "", "-", "-", "~", "", "s", "'", "oe", "", "z", "Y",
    // A0-AF: no-break space, signs; ª a
    "", "", "", "", "", "", "", "", "", "", "a", "", "", "-", "", "",
    // B0-BF: signs; ² 2, ³ 3, ¹ 1, º o
    "", "", "2", "3", "'", "", "", "", "", "1", "o", "", "", "", "", "",
    // C0-CF
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    // D0-DF (D7 multiplication sign)
    "D", "N", "O", "O", "O", "O", "O", "", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    // E0-EF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // F0-FF (F7 division sign)
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y"};

constexpr std::array<std::string_view, 62> kPostalStates = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA",
    "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM",
    "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA",
    "WV", "WI", "WY", "AS", "FM", "GU", "MH", "MP", "PW", "PR", "VI", "AA", "AE", "AP"};

}  // namespace

std::string AsciiText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out.push_back(c);
    } else if (u >= 0x80) {
      const char* f = kAsciiOfHighBytes[u - 0x80];
      out += *f ? f : " ";
    } else {
      out.push_back(' ');
    }
  }
  return out;
}

bool UsPostalState(std::string_view code) {
  return std::find(kPostalStates.begin(), kPostalStates.end(), code) != kPostalStates.end();
}

std::string WholeWords(std::string_view text, std::size_t width, std::string* rest) {
  std::string line, left;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (left.empty() && line.size() + (line.empty() ? 0 : 1) + word.size() <= width) {
      line += (line.empty() ? "" : " ") + std::string(word);
    } else if (left.empty() && line.empty()) {  // one word longer than the line
      line = word.substr(0, width);
      left = word.substr(width);
    } else {
      left += (left.empty() ? "" : " ") + std::string(word);
    }
    at = end;
  }
  if (rest) *rest = left;
  return line;
}

}  // namespace klvap::tax1099
