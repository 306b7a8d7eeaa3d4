// Grouped totals through the data layer against the same grouped query written by hand
// with the raw SQLite C API, in the same run on the same table through connections with
// the same settings, run in alternating order:
// - aging_like: the open amount per vendor (approved less payments, retention billed and
//   discount taken) over 1,000,000 invoices of 10,000 vendors.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/database.hpp"
#include "platform/db/file.hpp"
#include "platform/db/totals.hpp"
#include "platform/rt/decimal.hpp"
#include "ratio.hpp"

namespace {

using namespace klv::rt;
namespace db = klv::db;

// Amounts are held as whole units of the second decimal, so 101.00 is 10100. The loading SQL
// writes these units straight into the columns, and the raw query reads them back with set_units.
struct BINV_Record {
  Long InvoiceID{};
  Long VendorID{};
  Decimal<15, 2> ApprovedAmount{};
  Decimal<15, 2> Payments{};
  Decimal<15, 2> RetentionBillingsApplied{};
  Decimal<15, 2> DiscountTaken{};
};

struct BINV_File : db::FileOf<BINV_Record> {
  using FileOf::FileOf;
  db::Key KeyInvoiceID{this, "KeyInvoiceID", {"+InvoiceID"}, db::Unique | db::Primary};
  // Not unique, because many invoices share a vendor.
  db::Key KeyVendorID{this, "KeyVendorID", {"+VendorID"}};
};

thread_local BINV_Record BI;

// These names are also the column names in the hand-written SQL and the arguments of by() and
// sum(), so a rename has to be made in all of them.
db::FieldList binv_fields() {
  using R = BINV_Record;
  return {db::field("InvoiceID", &R::InvoiceID),           db::field("VendorID", &R::VendorID),
          db::field("ApprovedAmount", &R::ApprovedAmount), db::field("Payments", &R::Payments),
          db::field("RetentionBillingsApplied", &R::RetentionBillingsApplied),
          db::field("DiscountTaken", &R::DiscountTaken)};
}

// The lambda returns the BI of whichever thread calls it, and LayerAging reads its results from
// that same record.
BINV_File BINV{"BINV", "BI", []() -> BINV_Record& { return BI; }, binv_fields};

const int kInvoices = klv::bench::sized(1000000);
const int kVendors = klv::bench::sized(10000);

std::string temp_dir() {
  // mkdtemp overwrites the X characters in place, so the template must be a writable array. The
  // static keeps one directory for the whole process, which main removes.
  static std::string dir = [] {
    char tmpl[] = "/tmp/klvtotbenchXXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

sqlite3* raw_db();

void open_company() {
  // Both benchmarks call this, and only the first call loads the rows.
  static bool done = false;
  if (done) return;
  done = true;
  if (db::Database::open(temp_dir() + "/company.db") != 0) std::abort();
  BINV.records();  // the table is made
  sqlite3* h = raw_db();
  // One statement writes the rows (the figures come from the row number; the counts bound).
  if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* load = nullptr;
  // Row i = 1 goes to vendor 7920 with 10100 approved and 5000 paid, leaving 5100 open. 7919
  // shares no factor with 10,000, so 1,000,000 rows give every vendor exactly 100 invoices.
  if (sqlite3_prepare_v2(h,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                         "INSERT INTO BINV (InvoiceID, VendorID, ApprovedAmount, Payments, RetentionBillingsApplied, "
                         "DiscountTaken) SELECT i, 1 + (i * 7919) % ?2, 10000 + (i % 977) * 100, (i % 3) * 5000, "
                         "CASE WHEN i % 5 = 0 THEN 250 ELSE 0 END, CASE WHEN i % 7 = 0 THEN 99 ELSE 0 END FROM n",
                         -1, &load, nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_bind_int(load, 1, kInvoices);
  sqlite3_bind_int(load, 2, kVendors);
  if (sqlite3_step(load) != SQLITE_DONE) std::abort();
  sqlite3_finalize(load);
  if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  // Runs after the commit, since a checkpoint cannot run inside a write transaction. ANALYZE gives
  // the query planner its statistics, and the checkpoint moves logged pages into the database file
  // before timing starts.
  sqlite3_exec(h, "ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

// The same settings as the data layer's connections.
sqlite3* raw_db() {
  // Opened without SQLITE_OPEN_CREATE, so the first call has to come after the data layer has made
  // the file.
  static sqlite3* h = [] {
    sqlite3* d = nullptr;
    sqlite3_open_v2((temp_dir() + "/company.db").c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(d, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(d, 10000);
    return d;
  }();
  return h;
}

struct Open {
  std::int64_t vendor, cents;
};

void LayerAging(benchmark::State& state) {
  open_company();
  std::vector<Open> out;
  for (auto _ : state) {
    out.clear();
    // Built anew in each iteration, so its setup is part of the measured time, whereas RawAging
    // prepares its statement once before the loop.
    db::Totals t(BINV);
    t.by("VendorID").sum("ApprovedAmount").sum("Payments").sum("RetentionBillingsApplied").sum("DiscountTaken");
    if (t.open() != 0) std::abort();
    // Each successful next() leaves one group in BI: the vendor and, in the amount fields, their
    // sums. Any nonzero result ends the loop, so the size check below also catches a run that
    // stops early.
    while (t.next() == 0)
      out.push_back({BI.VendorID, static_cast<std::int64_t>(BI.ApprovedAmount.units() - BI.Payments.units() -
                                                            BI.RetentionBillingsApplied.units() - BI.DiscountTaken.units())});
    if (out.size() != static_cast<std::size_t>(kVendors)) std::abort();
  }
  benchmark::DoNotOptimize(out.data());
}

void RawAging(benchmark::State& state) {
  open_company();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(raw_db(),
                     "SELECT VendorID, SUM(ApprovedAmount), SUM(Payments), SUM(RetentionBillingsApplied), "
                     "SUM(DiscountTaken) FROM BINV GROUP BY VendorID ORDER BY VendorID",
                     -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  std::vector<Open> out;
  for (auto _ : state) {
    out.clear();
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Passing the sums through Decimal gives this side the same subtraction as LayerAging.
      Decimal<15, 2> a, p, r, d;
      a.set_units(sqlite3_column_int64(st, 1));
      p.set_units(sqlite3_column_int64(st, 2));
      r.set_units(sqlite3_column_int64(st, 3));
      d.set_units(sqlite3_column_int64(st, 4));
      out.push_back({sqlite3_column_int64(st, 0),
                     static_cast<std::int64_t>(a.units() - p.units() - r.units() - d.units())});
    }
    // Returns the statement to its start so the next iteration runs the whole query again.
    sqlite3_reset(st);
    if (out.size() != static_cast<std::size_t>(kVendors)) std::abort();
  }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(out.data());
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("aging_like", "LayerAging", LayerAging, "RawAging", RawAging,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); });
  int rc = klv::bench::run_with_ratios(argc, argv);
  db::Database::close();
  std::error_code ec;
  // The error_code overload does not throw on a filesystem error, so a failed cleanup leaves the
  // benchmark's exit status unchanged.
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
