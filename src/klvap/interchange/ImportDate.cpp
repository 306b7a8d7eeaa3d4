// The import files' date reader: the twelve formats of an import source, parts read as whole
// numbers behind blanks, two-digit years in the window ending 20 years ahead, no date for an
// empty or all-zero field. It needs nothing but the date arithmetic of the runtime, so the
// fuzz target fuzz_import_date builds it alone.
#include "klvap/interchange/ImportDate.hpp"

#include <optional>

#include "klvap/interchange/ImportText.hpp"
#include "platform/rt/date.hpp"

namespace klvap::interchange {

namespace {

struct DateLayout {
  std::string_view format;
  char separator;      // 0: fixed places
  bool month_first;
};

constexpr DateLayout kLayouts[] = {
    {"MM/DD/YY", '/', true},  {"MM/DD/YYYY", '/', true},  {"MM-DD-YY", '-', true},  {"MM-DD-YYYY", '-', true},
    {"DD/MM/YY", '/', false}, {"DD/MM/YYYY", '/', false}, {"DD-MM-YY", '-', false}, {"DD-MM-YYYY", '-', false},
    {"MMDDYY", 0, true},      {"MMDDYYYY", 0, true},      {"DDMMYY", 0, false},     {"DDMMYYYY", 0, false},
};


const DateLayout* layout_of(std::string_view format) {
  format = ClipView(format);
  for (const DateLayout& l : kLayouts)
    if (l.format == format) return &l;
  return nullptr;
}

// A part: blanks, then one to nine digits, then blanks.
std::optional<long> whole_number(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  part = ClipView(part);
  if (part.empty() || part.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The digits of a part read by whole_number, without its blanks.
std::size_t digits(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  return ClipView(part).size();
}

}  // namespace

bool IsImportDateFormat(std::string_view format) { return layout_of(format) != nullptr; }

long ImportYear(long two_digit_year, long current_year) {
  const long last = current_year + 20;
  long back = (last - two_digit_year) % 100;
  if (back < 0) back += 100;
  return last - back;
}

ImportDate ParseImportDate(std::string_view field, std::string_view format, klv::rt::Date today) {
  const std::string_view text = ClipView(field);
  if (text.find_first_not_of(' ') == std::string_view::npos) return {};
  const DateLayout* layout = layout_of(format);
  if (!layout) return {DateVerdict::Bad, 0};
  std::string_view first, second, rest;
  if (layout->separator != 0) {
    const auto a = text.find(layout->separator);
    if (a == std::string_view::npos) return {DateVerdict::Bad, 0};
    const auto b = text.find(layout->separator, a + 1);
    if (b == std::string_view::npos) return {DateVerdict::Bad, 0};
    first = text.substr(0, a);
    second = text.substr(a + 1, b - a - 1);
    rest = text.substr(b + 1);
  } else {
    if (text.size() < 5) return {DateVerdict::Bad, 0};
    first = text.substr(0, 2);
    second = text.substr(2, 2);
    rest = text.substr(4);
  }
  const auto p1 = whole_number(first), p2 = whole_number(second), p3 = whole_number(rest);
  if (!p1 || !p2 || !p3) return {DateVerdict::Bad, 0};
  if (*p1 == 0 && *p2 == 0 && *p3 == 0) return {};
  const long month = layout->month_first ? *p1 : *p2;
  const long day = layout->month_first ? *p2 : *p1;
  // Only a year written in two digits is placed in the window; any other is taken as
  // written, so "0000" or "1" is no year of the calendar (once 2000 and 2001).
  long year = *p3;
  if (digits(rest) == 2) year = ImportYear(year, klv::rt::year(today));
  if (month < 1 || month > 12 || day < 1 || year < 1801 || year > 9999 || day > klv::rt::days_in_month(month, year))
    return {DateVerdict::Bad, 0};
  const klv::rt::Date d = klv::rt::date(month, day, year);
  if (d == 0) return {DateVerdict::Bad, 0};
  return {DateVerdict::Valid, d};
}

}  // namespace klvap::interchange
