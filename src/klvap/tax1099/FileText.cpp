// The Windows-1252 letters in ASCII, the postal states of the United States, name lines
// cut after whole words and the street and suite shortened as the post office does, for
// the tax authority's files.
#include "klvap/tax1099/FileText.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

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

// The post office's usual abbreviations of street suffixes, secondary units and
// directions (word, abbreviation).
constexpr std::pair<std::string_view, std::string_view> kPostalAbbreviations[] = {
    {"ALLEY", "Aly"},       {"AVENUE", "Ave"},      {"BOULEVARD", "Blvd"},  {"BYPASS", "Byp"},
    {"CAUSEWAY", "Cswy"},   {"CENTER", "Ctr"},      {"CENTRE", "Ctr"},      {"CIRCLE", "Cir"},
    {"COURT", "Ct"},        {"COVE", "Cv"},         {"CRESCENT", "Cres"},   {"CROSSING", "Xing"},
    {"DRIVE", "Dr"},        {"EXPRESSWAY", "Expy"}, {"EXTENSION", "Ext"},   {"FREEWAY", "Fwy"},
    {"GARDENS", "Gdns"},    {"HEIGHTS", "Hts"},     {"HIGHWAY", "Hwy"},     {"JUNCTION", "Jct"},
    {"LANE", "Ln"},         {"MANOR", "Mnr"},       {"MEADOWS", "Mdws"},    {"MOUNTAIN", "Mtn"},
    {"PARKWAY", "Pkwy"},    {"PLACE", "Pl"},        {"PLAZA", "Plz"},       {"POINT", "Pt"},
    {"RIDGE", "Rdg"},       {"ROAD", "Rd"},         {"ROUTE", "Rte"},       {"SQUARE", "Sq"},
    {"STATION", "Sta"},     {"STREET", "St"},       {"TERRACE", "Ter"},     {"TRAIL", "Trl"},
    {"TURNPIKE", "Tpke"},   {"VILLAGE", "Vlg"},
    {"APARTMENT", "Apt"},   {"BASEMENT", "Bsmt"},   {"BUILDING", "Bldg"},   {"DEPARTMENT", "Dept"},
    {"FLOOR", "Fl"},        {"FRONT", "Frnt"},      {"HANGAR", "Hngr"},     {"LOBBY", "Lbby"},
    {"LOWER", "Lowr"},      {"OFFICE", "Ofc"},      {"PENTHOUSE", "Ph"},    {"ROOM", "Rm"},
    {"SPACE", "Spc"},       {"SUITE", "Ste"},       {"TRAILER", "Trlr"},    {"UPPER", "Uppr"},
    {"NORTH", "N"},         {"SOUTH", "S"},         {"EAST", "E"},          {"WEST", "W"},
    {"NORTHEAST", "NE"},    {"NORTHWEST", "NW"},    {"SOUTHEAST", "SE"},    {"SOUTHWEST", "SW"}};

std::string postal_upper(std::string_view w) {
  std::string u(w);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The words of the text, as the blanks (one or more) part them.
std::vector<std::string> postal_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The text with single blanks and no blanks at either end.
std::string postal_joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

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
  for (const std::string& word : postal_words(text)) {
    if (left.empty() && line.size() + (line.empty() ? 0 : 1) + word.size() <= width) {
      line += (line.empty() ? "" : " ") + word;
    } else if (left.empty() && line.empty()) {  // one word longer than the line
      line = word.substr(0, width);
      left = word.substr(width);
    } else {
      left += (left.empty() ? "" : " ") + word;
    }
  }
  if (rest) *rest = left;
  return line;
}

bool PayeeNameLines(std::string_view name, std::string_view dba, std::size_t width, NameLines& out) {
  out = {};
  std::string rest, more;
  out.first = WholeWords(name, width, &rest);
  const std::string business = postal_joined(postal_words(dba));
  if (rest.empty()) {
    if (business.size() <= width)
      out.second = business;
    else
      out.dbaLeftOut = true;
    return postal_joined(postal_words(name)) == out.first;  // false: one word longer than the line
  }
  out.second = WholeWords(rest, width, &more);
  out.dbaLeftOut = !business.empty();
  return more.empty() && postal_joined(postal_words(name)) == out.first + " " + out.second;
}

std::string PostalAbbreviations(std::string_view text) {
  const std::vector<std::string> words = postal_words(text);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // A comma after a word stays after its abbreviation ("Suite," Ste,), a period goes
    // ("Suite." Ste); a word the table does not name stays as typed ("Bldg.").
    std::string word = words[i], tail;
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) {
      tail.insert(tail.begin(), word.back());
      word.pop_back();
    }
    const std::string u = postal_upper(word);
    if (u == "POST" && i + 2 < words.size() && postal_upper(words[i + 1]) == "OFFICE" &&
        postal_upper(words[i + 2]).rfind("BOX", 0) == 0) {
      out.emplace_back("PO");
      ++i;  // "Office" goes; "Box" follows as it stands
      continue;
    }
    std::string shortened = words[i];
    for (const auto& [full, abbreviation] : kPostalAbbreviations)
      if (u == full) {
        shortened = std::string(abbreviation) + (tail.find(',') != std::string::npos ? "," : "");
        break;
      }
    out.push_back(shortened);
  }
  return postal_joined(out);
}

bool StreetOnOneLine(std::string_view street, std::string_view suite, std::size_t width, StreetLines& out) {
  out = {};
  out.first = postal_joined(postal_words(street));
  out.second = postal_joined(postal_words(suite));
  auto line = [&out] { return out.first + (out.first.empty() || out.second.empty() ? "" : " ") + out.second; };
  out.line = line();
  if (out.line.size() <= width) return true;
  out.first = PostalAbbreviations(out.first);
  out.second = PostalAbbreviations(out.second);
  out.shortened = true;
  out.line = line();
  return out.line.size() <= width;
}

bool TownLine(std::string_view text) {
  const std::size_t comma = text.rfind(", ");
  if (comma == std::string_view::npos) return false;
  const std::string_view after = text.substr(comma + 2);
  const std::size_t from = after.find_first_not_of(' '), to = after.find_last_not_of(' ');
  if (from == std::string_view::npos) return false;
  const std::string_view words = after.substr(from, to - from + 1);
  std::size_t blanks = 0;
  for (std::size_t i = 0; i < words.size(); ++i) blanks += words[i] == ' ' && words[i - 1] != ' ';
  // The state, the ZIP code, a postal code in two parts: no more than four words, one digit at least.
  return blanks <= 3 && words.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace klvap::tax1099
