#pragma once
// Dates in import files: one reader for the twelve date formats an import source may name
// (JCL:JobTo), shared by the invoice and the purchase order imports.
//
// Each part of a date is read as a whole number and may stand behind blanks, so " 5/ 7/2024",
// "05/07/2024" and "5/7/2024" are one date. The two-digit and four-digit forms of a format
// read alike; a year written in two digits is placed in the 100 years that end 20 years
// after today, any other year is taken as written (a year before 1801 is bad). An
// empty field, or one whose parts are all zero (" 0/ 0/0000", as the exports write a missing
// date), is no date. Anything else that is not a day of the calendar is a bad date, which the
// import rejects on its line.
#include <string_view>

#include "platform/rt/types.hpp"

namespace klvap::interchange {

enum class DateVerdict { NoDate, Valid, Bad };

struct ImportDate {
  DateVerdict verdict = DateVerdict::NoDate;
  klv::rt::Date date = 0;  // the day number when Valid, else 0
  bool operator==(const ImportDate&) const = default;
};

// True for one of the twelve format texts (trailing blanks ignored).
bool IsImportDateFormat(std::string_view format);

// The date a field holds in `format`, with two-digit years placed by `today`'s year. A format
// that is none of the twelve reads every non-empty field as a bad date.
ImportDate ParseImportDate(std::string_view field, std::string_view format, klv::rt::Date today);

// A two-digit year (0 to 99) in the 100 years ending 20 years after `current_year`.
long ImportYear(long two_digit_year, long current_year);

}  // namespace klvap::interchange
