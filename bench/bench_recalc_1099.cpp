// recalc_1099_1m: the 1099 recalculation of every vendor and year ("&Recalculate Amount
// Column", `RecalcAll1099History`) over a company of 1,000,000 posted invoices of 5,000
// vendors, nine in ten of them paid by one posted payment (paid dates over three years),
// against one hand-written SQL aggregation of the same figures: the posted payments summed
// by vendor and paid year. The company has no instant checks in its general journal, so
// the payments are the whole of the books' figures on both sides.
//
// One untimed run first writes the history rows and the vendors' totals, so that every
// timed run reads and compares the same figures (and writes nothing), as a run on a
// company whose history is up to date does. Both sides work on one thread without waiting
// for anything but the file system's cache: the ratio compares their CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "klvap/tax1099/Recalc1099.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "fixture.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kVendors = klv::bench::sized(5000);
const int kInvoices = klv::bench::sized(1000000);
const klv::rt::Long kToday = klv::rt::date(2, 10, 2025);

// KLV_BENCH_FOLDER names a folder that keeps the company between runs (to profile one
// side without making it again); otherwise a new folder, removed at the end.
const std::string& folder() { return klv::bench::work_folder("klvrecalc1099bench-"); }

fs::path company() { return fs::path(folder()) / "co"; }

// The company: every tenth invoice open and unpaid, the others paid in full by one posted
// payment, one in eight of those paying retention besides; one vendor in ten a 1099-NEC
// payee. Left closed.
void make_company() {
  using namespace klvdata;
  const fs::path co = company();
  if (klv::bench::kept_folder() && fs::exists(co)) return;
  create_company(co, NewCompany{"Bench Builders"});
  close_company();

  sqlite3* d = klv::bench::open_for_loading(co);
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt* v = klv::bench::prepare(d,
                                        "INSERT INTO APVENDOR (VendorID, VendorName, Address, City, State, Zip, Active, "
                                        "Print1099, Print1099Box) VALUES (?1, ?2, '1 Main St', 'Denver', 'CO', '80202', 1, "
                                        "?3, ?4)");
  sqlite3_stmt* i = klv::bench::prepare(d,
                                        "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, "
                                        "PayStatusFlag, ApprovedAmount, Payments, FPPosted, FPPostedLabel) "
                                        "VALUES (?1, ?2, 'T', ?3, ?4, ?4, ?5, ?6, ?7, 3, '01-25')");
  sqlite3_stmt* p = klv::bench::prepare(d,
                                        "INSERT INTO APINVPMT (RecordID, InvoiceID, AmountPaid, RetentionPaid, CheckNo, "
                                        "PaidDate, FPPosted, Posted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 3, 1)");
  using klv::bench::step;
  for (int k = 1; k <= kVendors; ++k) {
    const std::string name = "Vendor " + std::to_string((k * 7919) % 100000) + " Supply";
    sqlite3_bind_int(v, 1, k);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(v, 3, k % 10 == 0 ? 1 : 0);
    sqlite3_bind_int(v, 4, k % 10 == 0 ? 7 : 0);
    step(v);
  }
  long payment = 0;
  for (int k = 1; k <= kInvoices; ++k) {
    const bool open = k % 10 == 0;
    const std::string no = "INV-" + std::to_string(k);
    const long cents = 30000 + (k % 997) * 3;
    const long date = kToday - 20 - (k / kVendors) * 5;  // each vendor's over 1,000 days back
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(i, 4, date);
    sqlite3_bind_text(i, 5, open ? "O" : "P", -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 6, cents);
    sqlite3_bind_int64(i, 7, open ? 0 : cents);
    step(i);
    if (open) continue;
    const std::string check = std::to_string(10000 + k);
    sqlite3_bind_int64(p, 1, ++payment);
    sqlite3_bind_int(p, 2, k);
    sqlite3_bind_int64(p, 3, cents);
    sqlite3_bind_int64(p, 4, k % 8 == 0 ? cents / 10 : 0);
    sqlite3_bind_text(p, 5, check.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(p, 6, date + 15);
    step(p);
  }
  klv::bench::exec(d, "COMMIT");
  klv::bench::exec(d, "ANALYZE");
  for (auto* s : {v, i, p}) sqlite3_finalize(s);
  sqlite3_close(d);
}

bool opened = false;

void open_for_recalc() {
  klvdata::open_company(company());
  opened = true;
  klv::rt::fix_clock(kToday, 36000);
  klvdata::USERID = "ADM";
}

void BM_RecalcAll1099History(benchmark::State& state) {
  for (auto _ : state) {
    const auto out = klvap::tax1099::RecalcAll1099History();
    if (!out.done) state.SkipWithError(("the recalculation failed: " + out.error).c_str());
    benchmark::DoNotOptimize(out.kept.size());
  }
  state.counters["invoices"] = kInvoices;
}

// The same figures by hand: the posted payments (and the retention they paid) of the paid
// invoices, summed by vendor and paid year in one statement.
std::map<std::pair<long, int>, long long> aggregate() {
  sqlite3* d = klv::bench::open_for_reading(company());
  sqlite3_stmt* s = klv::bench::prepare(
      d,
      "SELECT i.VendorID, CAST(strftime('%Y', p.PaidDate + ?1) AS INTEGER) AS y, "
      "SUM(p.AmountPaid + p.RetentionPaid) FROM APINV i JOIN APINVPMT p ON p.InvoiceID = i.InvoiceID "
      "WHERE p.Posted = 1 AND (i.Payments <> 0 OR i.RetentionBillingsApplied <> 0) "
      "GROUP BY i.VendorID, y ORDER BY i.VendorID, y");
  // A stored date's Julian day number: the day count plus the Julian day of its day 0.
  const double julian0 = 2451544.5 - static_cast<double>(klv::rt::date(1, 1, 2000));
  sqlite3_bind_double(s, 1, julian0);
  std::map<std::pair<long, int>, long long> years;
  while (sqlite3_step(s) == SQLITE_ROW)
    years[{static_cast<long>(sqlite3_column_int64(s, 0)), sqlite3_column_int(s, 1)}] = sqlite3_column_int64(s, 2);
  sqlite3_finalize(s);
  sqlite3_close(d);
  return years;
}

// The history rows the recalculation left, as vendor-year figures in cents.
std::map<std::pair<long, int>, long long> history_rows() {
  sqlite3* d = klv::bench::open_for_reading(company());
  sqlite3_stmt* s = klv::bench::prepare(d, "SELECT VendorID, Year, Amount FROM APHIST");
  std::map<std::pair<long, int>, long long> rows;
  while (sqlite3_step(s) == SQLITE_ROW)
    rows[{static_cast<long>(sqlite3_column_int64(s, 0)), sqlite3_column_int(s, 1)}] += sqlite3_column_int64(s, 2);
  sqlite3_finalize(s);
  sqlite3_close(d);
  return rows;
}

void BM_SqlAggregation(benchmark::State& state) {
  for (auto _ : state) {
    const auto years = aggregate();
    benchmark::DoNotOptimize(years.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  make_company();
  open_for_recalc();
  // The untimed first run writes the history; the two sides must then give one figure.
  const auto first = klvap::tax1099::RecalcAll1099History();
  if (!first.done) {
    std::fprintf(stderr, "the recalculation failed: %s\n", first.error.c_str());
    return 1;
  }
  const auto books = aggregate();
  if (history_rows() != books) {
    std::fprintf(stderr, "the recalculation's history differs from the SQL aggregation\n");
    return 1;
  }
  std::printf("recalc_1099 vendor-years %zu\n", books.size());
  std::fflush(stdout);
  klv::bench::compare_alternating("recalc_1099_1m", "BM_RecalcAll1099History", BM_RecalcAll1099History,
                                  "BM_SqlAggregation", BM_SqlAggregation,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  },
                                  klv::bench::Measure::Cpu);
  const int status = klv::bench::run_with_ratios(argc, argv);
  klv::bench::finish_run(opened);
  return status;
}
