// The import files' date reader: the twelve formats, padded and bare parts, two-digit years
// in their window, impossible dates and the empty or all-zero field that is no date.
#include "klvap/interchange/ImportDate.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "klvap/interchange/ImportSources.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_import_date_test {

namespace {

using namespace klvap::interchange;
using klv::rt::date;

const klv::rt::Date kToday = date(12, 14, 2026);

ImportDate valid(int m, int d, int y) { return {DateVerdict::Valid, date(m, d, y)}; }
const ImportDate kBad{DateVerdict::Bad, 0};
const ImportDate kNone{};

TEST(ImportDate, EveryFormatTheSourceFormsOffer) {
  for (std::string_view f : DateFormats()) EXPECT_TRUE(IsImportDateFormat(f)) << f;
  EXPECT_FALSE(IsImportDateFormat("YYYY-MM-DD"));
  EXPECT_FALSE(IsImportDateFormat(""));
}

TEST(ImportDate, FormatsAndForms) {
  struct Case {
    std::string_view field, format;
    ImportDate want;
  } cases[] = {
      {"5/7/2024", "MM/DD/YYYY", valid(5, 7, 2024)},
      {" 5/ 7/2024", "MM/DD/YYYY", valid(5, 7, 2024)},
      {"05/07/2024", "MM/DD/YY", valid(5, 7, 2024)},
      {"05/07/24", "MM/DD/YYYY", valid(5, 7, 2024)},
      {"12/31/24", "MM/DD/YY", valid(12, 31, 2024)},
      {"12-31-2024", "MM-DD-YYYY", valid(12, 31, 2024)},
      {"1-2-25", "MM-DD-YY", valid(1, 2, 2025)},
      {"31/12/2024", "DD/MM/YYYY", valid(12, 31, 2024)},
      {" 7/ 5/24", "DD/MM/YY", valid(5, 7, 2024)},
      {"31-12-2024", "DD-MM-YYYY", valid(12, 31, 2024)},
      {"31-12-24", "DD-MM-YY", valid(12, 31, 2024)},
      {"123124", "MMDDYY", valid(12, 31, 2024)},
      {"12312024", "MMDDYYYY", valid(12, 31, 2024)},
      {"311224", "DDMMYY", valid(12, 31, 2024)},
      {"31122024", "DDMMYYYY", valid(12, 31, 2024)},
      {" 5 72024", "MMDDYYYY", valid(5, 7, 2024)},
      {"02/29/2024", "MM/DD/YYYY", valid(2, 29, 2024)},
      {"5/7/2024   ", "MM/DD/YYYY   ", valid(5, 7, 2024)},
      // Impossible or unreadable.
      {"02/30/2025", "MM/DD/YYYY", kBad},
      {"02/29/2025", "MM/DD/YYYY", kBad},
      {"13/01/2025", "MM/DD/YYYY", kBad},
      {"31/12/2024", "MM/DD/YYYY", kBad},
      {"00/10/2025", "MM/DD/YYYY", kBad},
      {"5/7", "MM/DD/YYYY", kBad},
      {"5/7/20x4", "MM/DD/YYYY", kBad},
      {"5/7/2024/1", "MM/DD/YYYY", kBad},
      {"5-7-2024", "MM/DD/YYYY", kBad},
      {"5/ 7 /2 024", "MM/DD/YYYY", kBad},
      {"1231", "MMDDYY", kBad},
      {"12/31/1700", "MM/DD/YYYY", kBad},
      {"12/31/10000", "MM/DD/YYYY", kBad},
      {"5/7/2024", "YYYY-MM-DD", kBad},
      // A year is two digits or written out: "0000" is no year (once 2000), nor "1" (2001).
      {"12/07/0000", "MM/DD/YYYY", kBad},
      {"1/1/1", "MM/DD/YY", kBad},
      {"1/1/024", "MM/DD/YYYY", kBad},
      {"12070000", "MMDDYYYY", kBad},
      // No date.
      {"", "MM/DD/YYYY", kNone},
      {"     ", "DDMMYY", kNone},
      {" 0/ 0/0000", "MM/DD/YYYY", kNone},
      {"0-0-0", "DD-MM-YY", kNone},
      {"00000000", "MMDDYYYY", kNone},
      {"", "not a format", kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseImportDate(c.field, c.format, kToday), c.want) << c.field << " " << c.format;
}

TEST(ImportDate, TwoDigitYearsEndTwentyYearsAhead) {
  // Today is in 2026: the window runs from 1947 to 2046.
  EXPECT_EQ(ParseImportDate("1/1/46", "MM/DD/YY", kToday), valid(1, 1, 2046));
  EXPECT_EQ(ParseImportDate("1/1/47", "MM/DD/YY", kToday), valid(1, 1, 1947));
  EXPECT_EQ(ParseImportDate("1/1/00", "MM/DD/YY", kToday), valid(1, 1, 2000));
  EXPECT_EQ(ParseImportDate("1/1/99", "MM/DD/YY", kToday), valid(1, 1, 1999));
  EXPECT_EQ(ImportYear(46, 2026), 2046);
  EXPECT_EQ(ImportYear(47, 2026), 1947);
  EXPECT_EQ(ImportYear(26, 2026), 2026);
  EXPECT_EQ(ImportYear(80, 2085), 2080);
  EXPECT_EQ(ImportYear(5, 2085), 2105);
  EXPECT_EQ(ImportYear(6, 2085), 2006);
}

}  // namespace

}  // namespace interchange_import_date_test
