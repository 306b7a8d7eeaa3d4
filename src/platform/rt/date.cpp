// Dates and times as the framework counts them: day numbers to and from calendar dates,
// today and now (fixable for tests), and the date and time parts.
#include "platform/rt/date.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <utility>

namespace klv::rt {
namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (any month 1..12, any day).
constexpr std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February count as the end of the year before, which puts the leap day last. For 1
  // January 1970, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 =
  // 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Ymd {
  std::int64_t y, m, d;
};

constexpr Ymd civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr std::int64_t kEpoch = days_from_civil(1800, 12, 28);
static_assert(days_from_civil(1801, 1, 1) - kEpoch == kFirstDate);
static_assert(days_from_civil(9999, 12, 31) - kEpoch == kLastDate);

// Division in C++ rounds towards zero, which would put month 0 in the wrong year. Rounded down, -1
// / 12 is -1, and date() gets month 12 of the year before.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

Ymd parts(Date d) {
  if (!is_valid_date(d)) return {0, 0, 0};
  return civil_from_days(kEpoch + d);
}

std::atomic<bool> g_fixed{false};
std::atomic<Date> g_fixed_date{0};
std::atomic<Time> g_fixed_time{0};

struct LocalNow {
  Date date;
  Time time;
};

LocalNow local_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  const auto centis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  const Date d = static_cast<Date>(days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) - kEpoch);
  const Time t = make_time(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<Long>(centis));
  return {d, t};
}

} // namespace

bool is_leap_year(Long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

Long days_in_month(Long month, Long year) {
  static constexpr Long kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

namespace {

// The current year for the century window, read from the clock at most once a minute.
Long current_year() {
  // A fixed clock is asked first and bypasses the cache, so tests see their own year at once.
  if (g_fixed.load()) return year(g_fixed_date.load());
  static std::atomic<std::int64_t> cached{0};  // (seconds << 16) | year
  const std::int64_t secs = static_cast<std::int64_t>(std::time(nullptr));
  std::int64_t c = cached.load(std::memory_order_relaxed);
  // Seconds and year share one atomic, so a reader cannot pair one store's time with another's
  // year. A clock set back makes the difference negative and forces a new reading.
  if (c != 0 && secs - (c >> 16) >= 0 && secs - (c >> 16) < 60) return static_cast<Long>(c & 0xFFFF);
  const Long y = year(local_now().date);
  cached.store((secs << 16) | y, std::memory_order_relaxed);
  return y;
}

} // namespace

Long full_year(Long y) {
  if (y < 0 || y > 99) return y;
  const Long now = current_year();
  const Long low = (now > 0 ? now : 2000) - 80;  // the window is [low, low + 99]
  // With 2024 as the current year low is 1944: 44 gives 1944, while 43 gives 1943, which is below
  // low and becomes 2043.
  Long full = low - low % 100 + y;
  if (full < low) full += 100;
  return full;
}

Date date(Long month, Long day, Long year) {
  if (month == 0 && day == 0 && year == 0) return 0;
  // The century is settled before the month carries, so month 13 of year 99 is January after the
  // full year.
  const std::int64_t y0 = full_year(year);
  const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;  // months from January of y0
  const std::int64_t y = y0 + floor_div(m0, 12);
  const std::int64_t m = m0 - floor_div(m0, 12) * 12 + 1;
  if (y < 1700 || y > 10100) return 0;  // far outside; keeps the arithmetic small
  // The range is tested on the final day number and not on the year, so day 0 of January 10000
  // still gives 31 December 9999.
  const std::int64_t n = days_from_civil(y, m, 1) - kEpoch + (static_cast<std::int64_t>(day) - 1);
  if (n < kFirstDate || n > kLastDate) return 0;
  return static_cast<Date>(n);
}

bool is_valid_date(Date d) { return d >= kFirstDate && d <= kLastDate; }

Long year(Date d) { return static_cast<Long>(parts(d).y); }
Long month(Date d) { return static_cast<Long>(parts(d).m); }
Long day(Date d) { return static_cast<Long>(parts(d).d); }
Long day_of_week(Date d) { return is_valid_date(d) ? d % 7 : 0; }

std::string age(Date from, Date at) {
  if (!is_valid_date(from) || !is_valid_date(at)) return {};
  if (at < from) std::swap(from, at);
  const Long days = at - from;
  if (days <= 60) return std::to_string(days) + " DAYS";
  const Ymd a = parts(from), b = parts(at);
  // A month counts once its day is reached: 15 January 2020 to 14 January 2021 is 12 - 1 = 11
  // months.
  const std::int64_t months = (b.y - a.y) * 12 + (b.m - a.m) - (b.d < a.d ? 1 : 0);
  if (months < 24) return std::to_string(months) + " MOS";
  return std::to_string(months / 12) + " YRS";
}

std::string age(Date from) { return age(from, today()); }

Date today() {
  if (g_fixed.load()) return g_fixed_date.load();
  return local_now().date;
}

Time clock() {
  if (g_fixed.load()) return g_fixed_time.load();
  return local_now().time;
}

Time make_time(Long h, Long m, Long s, Long cs) {
  // The added 1 keeps midnight apart from "no time": 13:05 is 785 * 6000 + 1 = 4710001. Results
  // below 0 become 0 and large ones stop at INT32_MAX.
  const std::int64_t t = ((static_cast<std::int64_t>(h) * 60 + m) * 60 + s) * 100 + cs + 1;
  if (t < 0) return 0;
  if (t > INT32_MAX) return INT32_MAX;
  return static_cast<Time>(t);
}

// The 1 comes off before dividing, or 23:59:59.99 (8640000) would read as hour 24. Hours are not
// wrapped, so a time of 25 hours answers 25.
Long hours(Time t) { return t > 0 ? (t - 1) / kTimeOneHour : 0; }
Long minutes(Time t) { return t > 0 ? (t - 1) / 6000 % 60 : 0; }
Long seconds(Time t) { return t > 0 ? (t - 1) / 100 % 60 : 0; }
Long hundredths(Time t) { return t > 0 ? (t - 1) % 100 : 0; }

void fix_clock(Date d, Time t) {
  // The values are stored before the flag, so a thread that sees the clock fixed also finds them
  // set.
  g_fixed_date.store(d);
  g_fixed_time.store(t);
  g_fixed.store(true);
}

void release_clock() { g_fixed.store(false); }

} // namespace klv::rt
