// Day numbers and clock times: the epoch and known days, no date and out of range, leap
// years, carries, the calendar's cut-off, two-digit years, parts and the age text.
#include "platform/rt/date.hpp"

#include <gtest/gtest.h>

using namespace klv::rt;

namespace {

struct Civil {
  Long y, m, d;
};

Civil civil(Date d) { return {year(d), month(d), day(d)}; }

void expect_civil(Date d, Long y, Long m, Long dd) {
  Civil c = civil(d);
  EXPECT_EQ(c.y, y) << "day number " << d;
  EXPECT_EQ(c.m, m) << "day number " << d;
  EXPECT_EQ(c.d, dd) << "day number " << d;
}

} // namespace

TEST(Date, EpochAndKnownDayNumbers) {
  EXPECT_EQ(date(1, 1, 1801), 4);
  EXPECT_EQ(date(12, 31, 9999), 2994626);
  EXPECT_EQ(date(1, 1, 2024), 81453);
  EXPECT_EQ(date(3, 7, 2024), 81519);
  EXPECT_EQ(date(2, 29, 2000), 72746);
  expect_civil(4, 1801, 1, 1);
  expect_civil(81519, 2024, 3, 7);
  expect_civil(2994626, 9999, 12, 31);
  // Day 0 is a Sunday, so the weekday is the day number modulo 7.
  EXPECT_EQ(day_of_week(4), 4);          // 1 January 1801 was a Thursday
  EXPECT_EQ(day_of_week(81519), 4);      // 7 March 2024 was a Thursday
  EXPECT_EQ(day_of_week(date(12, 13, 2026)), 0);  // a Sunday
}

TEST(Date, NoDateAndOutOfRange) {
  EXPECT_EQ(date(0, 0, 0), 0);
  EXPECT_EQ(date(12, 31, 1800), 0);   // before the calendar
  EXPECT_EQ(date(1, 1, 10000), 0);    // after it
  expect_civil(0, 0, 0, 0);
  expect_civil(3, 0, 0, 0);
  expect_civil(-5, 0, 0, 0);
  expect_civil(2994627, 0, 0, 0);
  EXPECT_EQ(day_of_week(0), 0);
  EXPECT_FALSE(is_valid_date(0));
  EXPECT_TRUE(is_valid_date(4));
}

TEST(Date, LeapYears) {
  EXPECT_FALSE(is_leap_year(1900));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_TRUE(is_leap_year(2024));
  EXPECT_FALSE(is_leap_year(2023));
  EXPECT_EQ(days_in_month(2, 1900), 28);
  EXPECT_EQ(days_in_month(2, 2000), 29);
  EXPECT_EQ(days_in_month(4, 2023), 30);
  EXPECT_EQ(days_in_month(12, 2023), 31);
  EXPECT_EQ(days_in_month(13, 2023), 0);
  EXPECT_EQ(date(3, 1, 1900) - date(2, 28, 1900), 1);
  EXPECT_EQ(date(3, 1, 2000) - date(2, 28, 2000), 2);
}

TEST(Date, CarryingRules) {
  struct Case {
    Long m, d, y;  // arguments
    Long ey, em, ed;  // expected calendar date
  } cases[] = {
      {2, 31, 2025, 2025, 3, 3},    // 31 February is 3 March
      {2, 30, 2023, 2023, 3, 2},
      {2, 31, 2024, 2024, 3, 2},    // in a leap year
      {4, 31, 2024, 2024, 5, 1},    // 31 March + 1 month
      {14, 30, 2023, 2024, 3, 1},   // 30 November + 3 months into a leap year
      {14, 30, 2024, 2025, 3, 2},
      {14, 28, 2023, 2024, 2, 28},  // 28 February 2023 + 12 months
      {13, 1, 2024, 2025, 1, 1},    // month 13 is January of the next year
      {25, 1, 2024, 2026, 1, 1},
      {0, 15, 2024, 2023, 12, 15},  // month 0 is December of the year before
      {-1, 15, 2024, 2023, 11, 15},
      {-12, 1, 2024, 2022, 12, 1},
      {3, 0, 2024, 2024, 2, 29},    // day 0 is the last day of the month before
      {1, 0, 2024, 2023, 12, 31},
      {3, -1, 2023, 2023, 2, 27},
      {1, 46, 2024, 2024, 2, 15},   // 15 January + 30 days
      {1, 400, 2023, 2024, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "/" << c.d << "/" << c.y);
    expect_civil(date(c.m, c.d, c.y), c.ey, c.em, c.ed);
  }
  // The last day of a month m + 1 is DATE(m + 2, 1, y) - 1.
  expect_civil(date(3 + 1, 1, 2024) - 1, 2024, 3, 31);
  expect_civil(date(12 + 2, 1, 2023) - 1, 2024, 1, 31);
  expect_civil(date(1 + 2, 1, 2024) - 1, 2024, 2, 29);
}

TEST(Date, CutOffCalendar) {
  // Days before a 31 March cut-off in a year whose February has 28 days.
  const Date cutoff = date(3, 31, 2023);
  EXPECT_EQ(cutoff - date(3, 1, 2023), 30);
  EXPECT_EQ(cutoff - date(2, 28, 2023), 31);
  EXPECT_EQ(cutoff - date(1, 31, 2023), 59);
  EXPECT_EQ(cutoff - date(1, 29, 2023), 61);
  EXPECT_EQ(cutoff - date(12, 31, 2022), 90);
  EXPECT_EQ(cutoff - date(12, 30, 2022), 91);
}

TEST(Date, TwoDigitYearsUseTheCenturyWindow) {
  fix_clock(date(6, 1, 2026), 1);
  EXPECT_EQ(full_year(24), 2024);
  EXPECT_EQ(full_year(45), 2045);   // 19 years ahead at most
  EXPECT_EQ(full_year(46), 1946);   // 80 years back at most
  EXPECT_EQ(full_year(0), 2000);
  EXPECT_EQ(full_year(99), 1999);
  EXPECT_EQ(full_year(2024), 2024);
  EXPECT_EQ(date(12, 31, 24), date(12, 31, 2024));
  EXPECT_EQ(date(1, 5, 0), date(1, 5, 2000));
  release_clock();
}

TEST(Time, PartsAndClock) {
  EXPECT_EQ(make_time(0, 0), 1);  // midnight
  EXPECT_EQ(make_time(23, 59, 59, 99), kLastTime);
  const Time t = make_time(17, 30, 15, 42);
  EXPECT_EQ(t, ((17 * 60 + 30) * 60 + 15) * 100 + 42 + 1);
  EXPECT_EQ(hours(t), 17);
  EXPECT_EQ(minutes(t), 30);
  EXPECT_EQ(seconds(t), 15);
  EXPECT_EQ(hundredths(t), 42);
  EXPECT_EQ(make_time(1, 61), make_time(2, 1));
  EXPECT_EQ(hours(0), 0);
  EXPECT_EQ(minutes(0), 0);

  const Time now = klv::rt::clock();  // ::clock() of <ctime> is another function
  EXPECT_GE(now, 1);
  EXPECT_LE(now, kLastTime);
  EXPECT_GT(today(), date(1, 1, 2020));

  fix_clock(date(3, 7, 2024), make_time(9, 15));
  EXPECT_EQ(today(), 81519);
  EXPECT_EQ(klv::rt::clock(), make_time(9, 15));
  release_clock();
  EXPECT_GT(today(), date(1, 1, 2020));
}

TEST(Date, AgeText) {
  const Date base = date(3, 7, 2024);
  struct Case {
    Date from;
    const char* expected;
  } cases[] = {
      {base, "0 DAYS"},
      {base - 1, "1 DAYS"},
      {base - 60, "60 DAYS"},
      {base - 61, "2 MOS"},                // 6 January: two whole months
      {date(2, 8, 2024), "28 DAYS"},
      {date(12, 8, 2023), "2 MOS"},        // the 8th is not yet reached again
      {date(12, 7, 2023), "3 MOS"},
      {date(3, 8, 2022), "23 MOS"},
      {date(3, 7, 2022), "2 YRS"},
      {date(3, 8, 2012), "11 YRS"},
      {base + 45, "45 DAYS"},              // a date after the base: the same span
  };
  for (const auto& c : cases) EXPECT_EQ(age(c.from, base), c.expected) << c.from;
  EXPECT_EQ(age(0, base), "");
  EXPECT_EQ(age(base, 0), "");
  fix_clock(base, 1);
  EXPECT_EQ(age(base - 10), "10 DAYS");
  release_clock();
}
