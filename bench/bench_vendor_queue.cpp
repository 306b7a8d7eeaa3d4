// The purchase order forms' vendor list rebuilt on 100,000 vendors against raw SQLite
// reading the same rows, in the same run on the same table through a connection with the
// layer's settings, in alternating order:
// - vendor_queue_fill: RebuildVendorQueue (every vendor's name, id and active flag in name
//   order into VendorQueue, then the blank row) against a raw query of the same three
//   columns in the same order into a vector of the same rows.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/db/database.hpp"
#include "ratio.hpp"

namespace {

namespace db = klv::db;
using namespace klvdata;

const int kVendors = klv::bench::sized(100000);

std::string temp_dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/klvvqbenchXXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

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
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APVENDOR (VendorID, VendorName, City, Active) VALUES (?1, ?2, 'Springfield', ?3)", -1,
                     &v, nullptr);
  exec("BEGIN IMMEDIATE");
  for (int i = 1; i <= kVendors; ++i) {
    const std::string name = "Vendor " + std::to_string((i * 7919) % kVendors);
    sqlite3_bind_int(v, 1, i);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(v, 3, i % 10 == 0 ? 0 : 1);
    if (sqlite3_step(v) != SQLITE_DONE) std::abort();
    sqlite3_reset(v);
  }
  exec("COMMIT");
  sqlite3_finalize(v);
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

void VendorQueueFill(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    klvap::RebuildVendorQueue();
    if (klvap::VendorQueue.records() != kVendors + 1) std::abort();
  }
  klvap::VendorQueue.free();
}

struct RawRow {
  std::string name;
  unsigned id;
  unsigned char active;
};

void RawVendorQueueFill(benchmark::State& state) {
  open_company();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v3(raw_db(), "SELECT VendorName, VendorID, Active FROM APVENDOR ORDER BY VendorName COLLATE NOCASE, _pos",
                     -1, SQLITE_PREPARE_PERSISTENT, &q, nullptr);
  for (auto _ : state) {
    std::vector<RawRow> rows;
    while (sqlite3_step(q) == SQLITE_ROW) {
      rows.push_back({std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(q, 0))),
                      static_cast<unsigned>(sqlite3_column_int64(q, 1)),
                      static_cast<unsigned char>(sqlite3_column_int(q, 2) ? 1 : 0)});
    }
    sqlite3_reset(q);
    rows.push_back({std::string(), 0, 1});
    if (rows.size() != static_cast<std::size_t>(kVendors) + 1) std::abort();
    benchmark::DoNotOptimize(rows.data());
  }
  sqlite3_finalize(q);
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("vendor_queue_fill", "VendorQueueFill", VendorQueueFill, "RawVendorQueueFill",
                                  RawVendorQueueFill,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); });
  int rc = klv::bench::run_with_ratios(argc, argv);
  db::Database::close();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
