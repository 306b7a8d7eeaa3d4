// The vendor list of 100,000 vendors (each with a paid-this-year history row) opened
// through the library against raw SQLite doing the same work, in the same run on the
// same tables through connections with the same settings, in alternating order:
// - browse_open_100k: the list's open, i.e. the paid-this-year refresh (one set update in
//   a short transaction, writing nothing when no figure changed) and the browse reset
//   (count and the first window of rows in name order), against the refresh's update
//   written by hand in its own transaction, a count and a keyset read of the same rows.
// VendorListOpenNewYear times one open after every vendor's figure went stale (the first
// open of a new year), where the refresh writes every vendor.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/browse.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/window.hpp"
#include "ratio.hpp"

namespace {

namespace db = klv::db;
using namespace klvdata;

const int kVendors = klv::bench::sized(100000);
constexpr int kWindow = 20 + 2 * 10;  // the browse's rows and margins

std::string temp_dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/klvvenbenchXXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

int this_year() { return klv::rt::year(klv::rt::today()); }

sqlite3* raw_db() {
  static sqlite3* h = [] {
    sqlite3* d = nullptr;
    sqlite3_open_v2((temp_dir() + "/company.db").c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(d, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(d, 10000);
    return d;
  }();
  return h;
}

void exec(const char* sql) {
  if (sqlite3_exec(raw_db(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  if (db::Database::open(temp_dir() + "/company.db") != 0) std::abort();
  APVENDOR.records();
  APHIST.records();
  sqlite3_stmt* v = nullptr;
  sqlite3_stmt* h = nullptr;
  sqlite3_prepare_v2(raw_db(), "INSERT INTO APVENDOR (VendorID, VendorName, City, Active, PaidThisYear) VALUES (?1, ?2, 'Springfield', 1, ?3)",
                     -1, &v, nullptr);
  sqlite3_prepare_v2(raw_db(), "INSERT INTO APHIST (RecordID, VendorID, Year, Amount) VALUES (?1, ?1, ?2, ?3)", -1, &h, nullptr);
  exec("BEGIN IMMEDIATE");
  for (int i = 1; i <= kVendors; ++i) {
    std::string name = "Vendor " + std::to_string((i * 7919) % kVendors);
    sqlite3_bind_int(v, 1, i);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(v, 3, i * 100);
    sqlite3_bind_int(h, 1, i);
    sqlite3_bind_int(h, 2, this_year());
    sqlite3_bind_int64(h, 3, i * 100);
    if (sqlite3_step(v) != SQLITE_DONE || sqlite3_step(h) != SQLITE_DONE) std::abort();
    sqlite3_reset(v);
    sqlite3_reset(h);
  }
  exec("COMMIT");
  sqlite3_finalize(v);
  sqlite3_finalize(h);
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

// The list window without its accept loop, as the vendor list sets its browse up.
struct ListWindow : klv::abc::BrowseWindow {
  klv::ui::Window win{"Vendors"};
  klv::abc::BrowseClass brw{*this, "?List", APVENDOR};
  ListWindow() {
    window = &win;
    win.add(klv::ui::ControlKind::List, "?List")
        .list_format("40R(2)|~ID~L(1)@n_6@120L(2)|~Name~@s50@80L(2)|~City~@s30@60R(2)|~Paid~@n-15.2@");
    brw.PageThroughView = true;
    brw.AddSortOrder(APVENDOR.KeyVendorName);
    for (const char* f : {"APV:VendorID", "APV:VendorName", "APV:City", "APV:PaidThisYear"}) brw.AddField(f);
  }
};

ListWindow& list() {
  static ListWindow* w = [] {
    open_company();
    return new ListWindow;
  }();
  return *w;
}

void VendorListOpen(benchmark::State& state) {
  ListWindow& w = list();
  for (auto _ : state) {
    klvap::RefreshPaidThisYear();
    w.brw.ResetQueue(false);
    if (w.brw.Records() != kVendors) std::abort();
    auto& l = w.win.control("?List");
    std::size_t n = 0;
    for (long r = 1; r <= kWindow && r <= l.row_count(); ++r) n += l.cell(r, 2).size();
    benchmark::DoNotOptimize(n);
  }
}

void VendorListOpenNewYear(benchmark::State& state) {
  ListWindow& w = list();
  for (auto _ : state) {
    state.PauseTiming();
    exec("UPDATE APVENDOR SET PaidThisYear = PaidThisYear + 1");
    state.ResumeTiming();
    klvap::RefreshPaidThisYear();
    w.brw.ResetQueue(false);
    benchmark::DoNotOptimize(w.brw.Records());
  }
}

void RawListOpen(benchmark::State& state) {
  open_company();
  sqlite3_stmt* refresh = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_stmt* first = nullptr;
  const char* figure =
      "COALESCE((SELECT h.Amount FROM APHIST AS h WHERE h.VendorID = APVENDOR.VendorID AND h.Year = ?1 "
      "ORDER BY h._pos LIMIT 1), 0)";
  std::string sql = std::string("UPDATE APVENDOR SET PaidThisYear = ") + figure + ", _ver = _ver + 1 WHERE PaidThisYear IS NOT " + figure;
  sqlite3_prepare_v3(raw_db(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &refresh, nullptr);
  sqlite3_prepare_v3(raw_db(), "SELECT COUNT(*) FROM APVENDOR", -1, SQLITE_PREPARE_PERSISTENT, &count, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "SELECT _pos, VendorID, VendorName, City, PaidThisYear FROM APVENDOR "
                     "ORDER BY VendorName COLLATE NOCASE, _pos LIMIT ?1",
                     -1, SQLITE_PREPARE_PERSISTENT, &first, nullptr);
  for (auto _ : state) {
    exec("BEGIN IMMEDIATE");
    sqlite3_bind_int(refresh, 1, this_year());
    if (sqlite3_step(refresh) != SQLITE_DONE) std::abort();
    sqlite3_reset(refresh);
    exec("COMMIT");
    if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int64(count, 0) != kVendors) std::abort();
    sqlite3_reset(count);
    sqlite3_bind_int(first, 1, kWindow);
    std::size_t n = 0;
    while (sqlite3_step(first) == SQLITE_ROW) {
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(first, 2)), static_cast<std::size_t>(sqlite3_column_bytes(first, 2)));
      n += name.size();
    }
    sqlite3_reset(first);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(refresh);
  sqlite3_finalize(count);
  sqlite3_finalize(first);
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("browse_open_100k", "VendorListOpen", VendorListOpen, "RawListOpen", RawListOpen,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); });
  benchmark::RegisterBenchmark("VendorListOpenNewYear", VendorListOpenNewYear)->Unit(benchmark::kMillisecond)->Iterations(3);
  int rc = klv::bench::run_with_ratios(argc, argv);
  db::Database::close();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
