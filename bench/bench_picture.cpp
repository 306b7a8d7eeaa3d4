// Formatting and deformatting through display pictures, in rows per second, against a
// plain snprintf / strtod / sscanf doing the nearest equivalent work on the same rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "ratio.hpp"

using namespace klv::rt;

namespace {

// Each timed pass walks the whole set once, so every benchmark reports its iterations times this
// count as the items processed.
constexpr std::size_t kRows = 4096;

// Amounts from -50,000.00 to 50,000.00 in cents, spread by a fixed sequence.
std::vector<std::int64_t> cents() {
  // The unsigned 64-bit multiply and add wraps by definition, and the seed is fixed, so each call
  // returns the same amounts and both sides of a ratio work on equal rows.
  std::vector<std::int64_t> out;
  std::uint64_t x = 12345;
  for (std::size_t i = 0; i < kRows; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 31 bits, so the cast cannot turn negative. The remainder is 0 to 9,999,999,
    // and the subtraction makes it -5,000,000 to 4,999,999 cents, that is -50,000.00 to 49,999.99.
    out.push_back(static_cast<std::int64_t>(x >> 33) % 10000000 - 5000000);
  }
  return out;
}

// Steps 37 days at a time from 1 January 2000 and wraps at 9,000: row 243 is day 8,991 and row 244
// is day 28. 37 and 9,000 share no factor, so the 4,096 dates are all different, and they stay
// between 2000 and 2024.
std::vector<Date> days() {
  std::vector<Date> out;
  for (std::size_t i = 0; i < kRows; ++i) out.push_back(date(1, 1, 2000) + static_cast<Date>(i * 37 % 9000));
  return out;
}

// Parsed on the first call and kept, so later calls cost no parsing. The result is dereferenced
// directly, so the text here has to be a picture that parses.
const Picture& amount_picture() {
  static const Picture p = *Picture::parse("@n-21.2b").picture;
  return p;
}
const Picture& date_picture() {
  static const Picture p = *Picture::parse("@d01b").picture;
  return p;
}

void BM_FormatAmount(benchmark::State& state) {
  std::vector<Value> values;
  // Values are built before the loop, which leaves only the formatting in the measured time.
  for (std::int64_t c : cents()) values.emplace_back(Dec::from_parts(c, 2));
  const Picture& pic = amount_picture();
  for (auto _ : state) {
    for (const Value& v : values) benchmark::DoNotOptimize(pic.format(v));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_FormatAmountByText(benchmark::State& state) {
  std::vector<Value> values;
  for (std::int64_t c : cents()) values.emplace_back(Dec::from_parts(c, 2));
  for (auto _ : state) {
    // The picture goes in as text on every call, so getting from that text to a usable picture
    // counts in the time, unlike in BM_FormatAmount.
    for (const Value& v : values) benchmark::DoNotOptimize(format(v, "@n-21.2b"));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_FormatAmountSnprintf(benchmark::State& state) {
  std::vector<double> values;
  for (std::int64_t c : cents()) values.push_back(static_cast<double>(c) / 100.0);
  char buf[64];
  for (auto _ : state) {
    for (double v : values) {
      std::snprintf(buf, sizeof buf, "%21.2f", v);
      // Copying into a string gives the baseline an owned result for each row instead of one
      // buffer overwritten in place.
      benchmark::DoNotOptimize(std::string(buf));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_DeformatAmount(benchmark::State& state) {
  std::vector<std::string> texts;
  // The texts come from the same picture that reads them back, so the benchmark covers text in the
  // picture's own form.
  for (std::int64_t c : cents()) texts.push_back(amount_picture().format(Value(Dec::from_parts(c, 2))));
  const Picture& pic = amount_picture();
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(pic.deformat(t));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_DeformatAmountStrtod(benchmark::State& state) {
  std::vector<std::string> texts;
  char buf[64];
  for (std::int64_t c : cents()) {
    // The amounts are padded on the left to 21 characters; strtod skips those blanks as part of
    // its work.
    std::snprintf(buf, sizeof buf, "%21.2f", static_cast<double>(c) / 100.0);
    texts.emplace_back(buf);
  }
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(std::strtod(t.c_str(), nullptr));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_FormatDate(benchmark::State& state) {
  std::vector<Value> values;
  for (Date d : days()) values.emplace_back(d);
  const Picture& pic = date_picture();
  for (auto _ : state) {
    for (const Value& v : values) benchmark::DoNotOptimize(pic.format(v));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// The nearest plain work: a day count to a calendar date (gmtime_r) and snprintf.
void BM_FormatDateSnprintf(benchmark::State& state) {
  const std::vector<Date> ds = days();
  const std::int64_t unix_epoch_day = date(1, 1, 1970);
  char buf[32];
  for (auto _ : state) {
    for (Date d : ds) {
      // Both dates are day counts, so their difference is days since 1970. For 1 January 2000 it
      // is 10,957, times 86,400 gives 946,684,800 seconds, and the text below comes out as
      // 01/01/00.
      std::time_t secs = static_cast<std::time_t>(d - unix_epoch_day) * 86400;
      std::tm tm{};
      gmtime_r(&secs, &tm);
      std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
      benchmark::DoNotOptimize(std::string(buf));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_DeformatDate(benchmark::State& state) {
  std::vector<std::string> texts;
  for (Date d : days()) texts.push_back(date_picture().format(Value(d)));
  const Picture& pic = date_picture();
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(pic.deformat(t));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// The nearest plain work: sscanf of the three parts and a calendar date to a day count.
void BM_DeformatDateSscanf(benchmark::State& state) {
  std::vector<std::string> texts;
  for (Date d : days()) texts.push_back(date_picture().format(Value(d)));
  for (auto _ : state) {
    for (const std::string& t : texts) {
      int m = 0, d = 0, y = 0;
      // A text that does not give three numbers is passed over without a conversion.
      if (std::sscanf(t.c_str(), "%d/%d/%d", &m, &d, &y) == 3) {
        std::tm tm{};
        // tm_year counts from 1900, so a two-digit 24 becomes 124, the year 2024. This holds
        // because days() stays within 2000 to 2024; dates of another century would need another
        // offset.
        tm.tm_year = y + 100;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        benchmark::DoNotOptimize(timegm(&tm));
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// The names registered here are the ones main() hands over as text, so a renamed function has to
// be renamed there too.
BENCHMARK(BM_FormatAmount);
BENCHMARK(BM_FormatAmountByText);
BENCHMARK(BM_FormatAmountSnprintf);
BENCHMARK(BM_DeformatAmount);
BENCHMARK(BM_DeformatAmountStrtod);
BENCHMARK(BM_FormatDate);
BENCHMARK(BM_FormatDateSnprintf);
BENCHMARK(BM_DeformatDate);
BENCHMARK(BM_DeformatDateSscanf);

} // namespace

int main(int argc, char** argv) {
  klv::bench::compare("format_amount", "BM_FormatAmount", "BM_FormatAmountSnprintf");
  // Shares its baseline with the ratio above, so the two figures differ only by how the picture is
  // passed.
  klv::bench::compare("format_amount_by_picture_text", "BM_FormatAmountByText", "BM_FormatAmountSnprintf");
  klv::bench::compare("deformat_amount", "BM_DeformatAmount", "BM_DeformatAmountStrtod");
  klv::bench::compare("format_date", "BM_FormatDate", "BM_FormatDateSnprintf");
  klv::bench::compare("deformat_date", "BM_DeformatDate", "BM_DeformatDateSscanf");
  return klv::bench::run_with_ratios(argc, argv);
}
