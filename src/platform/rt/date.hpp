#pragma once
// Dates and times as the framework counts them.
//
// A date is a day number: day 4 is 1 January 1801 and day 0 (28 December 1800, a Sunday)
// is the epoch, so the day of the week is simply d % 7. 0 means "no date"; the calendar
// runs to 31 December 9999. A time is the time of day in hundredths of a second since
// midnight, plus one, so that 0 can mean "no time": 1 is midnight, 8640000 is 23:59:59.99.
#include <string>

#include "platform/rt/types.hpp"

namespace klv::rt {

inline constexpr Date kFirstDate = 4;        // 1 January 1801
inline constexpr Date kLastDate = 2994626;   // 31 December 9999
inline constexpr Time kLastTime = 8640000;   // 23:59:59.99
inline constexpr Time kTimeOneHour = 360000; // hundredths in an hour

bool is_leap_year(Long year);
// Days in a month of a year, month 1..12 (0 for any other month).
Long days_in_month(Long month, Long year);

// The day number of month/day/year with the framework's carrying rules: a month above 12
// carries into the following years (month 13 is January of the next year), month 0 is
// December of the year before and negative months carry further back; a day beyond the
// month's length runs into the next month (31 February is 3 March, or 2 March in a leap
// year), day 0 is the last day of the month before and negative days run further back.
// A year of 0 to 99 is a two-digit year and takes its century from full_year(). All three
// parts 0 gives 0 (no date), as does a result outside 1 January 1801 .. 31 December 9999.
Date date(Long month, Long day, Long year);

// A two-digit year (0..99) in the century window: the year with those last two digits
// that lies from 80 years before the current year to 19 years after it. Other years are
// returned as they are.
Long full_year(Long year);

// Parts of a day number; each is 0 for a day number outside the calendar (0 included).
Long year(Date d);
Long month(Date d);
Long day(Date d);
// 0 Sunday .. 6 Saturday; 0 for no date (d % 7 of the epoch's Sunday).
Long day_of_week(Date d);
// True for a day number within 1 January 1801 .. 31 December 9999.
bool is_valid_date(Date d);

// The age of one date at another as a count with its unit: whole days up to 60 days
// ("45 DAYS"), whole months below two years ("23 MOS"), whole years after that ("12 YRS").
// The span is taken between the two dates whichever comes first; callers that mark a date
// in the past add their own "-". Empty when either date is outside the calendar.
std::string age(Date from, Date at);
std::string age(Date from);  // at today()

// Today's day number and the time of day (hundredths since midnight, plus one) by the
// local system clock. Call it klv::rt::clock() where <ctime>'s ::clock is also visible.
Date today();
Time clock();

// A time from its parts, carried like the date parts (61 minutes is an hour and one
// minute); the result is not wrapped at midnight.
Time make_time(Long hours, Long minutes, Long seconds = 0, Long hundredths = 0);
// Parts of a time; 0 for no time (t <= 0).
Long hours(Time t);
Long minutes(Time t);
Long seconds(Time t);
Long hundredths(Time t);

// Test support: while fixed, today() and clock() answer the given values instead of
// reading the system clock. Process-wide.
void fix_clock(Date today, Time now);
void release_clock();

} // namespace klv::rt
