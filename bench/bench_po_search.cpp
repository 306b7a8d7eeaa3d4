// The purchase order search's list against a raw SQL read of the same rows, in the same run
// on the same company database, run in alternating order:
// - po_search_fill: 50,000 purchase orders of 5,000 vendors (every 50th vendor missing)
//   read in number order with their vendors' names into the search's queue, as the search
//   window fills it when it opens; the raw side reads the same columns with one joined
//   query into the same queue. Both counts are checked after the runs.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_company.hpp"
#include "klvap/purchasing/SearchPOMaster.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;
namespace pm = klvap::purchasing;

constexpr long long kOrders = 50000;

std::string temp_dir() { return klv_bench::temp_dir("klvposearch"); }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(fs::path(temp_dir()) / "co", NewCompany{"Bench Builders"});
  APVENDOR.records();
  POMASTER.records();
  exec("BEGIN IMMEDIATE");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
       "INSERT INTO APVENDOR (VendorID, VendorName, Active, _ver) "
       "SELECT i, printf('Vendor %05d Supply Company', i), 1, 1 FROM n WHERE i % 50 <> 0");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
       "INSERT INTO POMASTER (POID, PONumber, VendorID, SortPONumber, SortVendorID, RecTF, _ver) "
       "SELECT i, printf('PO-%06d', (i * 7919) % 50000), 1 + i % 5000, printf('PO-%06d', (i * 7919) % 50000), "
       "1 + i % 5000, 0, 1 FROM n");
  exec("COMMIT");
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

void check(const char* side) {
  if (pm::POSearchQueue.records() != kOrders) {
    std::fprintf(stderr, "po_search_fill %s: %ld rows, not %lld\n", side, static_cast<long>(pm::POSearchQueue.records()),
                 kOrders);
    std::abort();
  }
}

void LayerSearchFill(benchmark::State& state) {
  make_company();
  for (auto _ : state) pm::FillPOSearchQueue(true);
  check("layer");
}

void RawSearchFill(benchmark::State& state) {
  make_company();
  klv_bench::Stmt s(raw_db(),
                    "SELECT m.PONumber, v.VendorName, m.POID FROM POMASTER m "
                    "LEFT JOIN APVENDOR v ON v.VendorID = m.VendorID ORDER BY m.PONumber COLLATE NOCASE");
  for (auto _ : state) {
    pm::POSearchQueue.free();
    while (s.row()) {
      auto& r = pm::POSearchQueue.buf;
      const auto* number = sqlite3_column_text(s.s, 0);
      const auto* name = sqlite3_column_text(s.s, 1);
      r.SQNumber = number ? reinterpret_cast<const char*>(number) : "";
      r.SQVendor = name ? reinterpret_cast<const char*>(name) : "";
      r.SQID = static_cast<klv::rt::Long>(sqlite3_column_int64(s.s, 2));
      pm::POSearchQueue.add();
    }
    sqlite3_reset(s.s);
  }
  check("raw");
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("po_search_fill", "LayerSearchFill", LayerSearchFill, "RawSearchFill",
                                  RawSearchFill,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Unit(benchmark::kMillisecond)->Iterations(5);
                                  },
                                  klv::bench::Measure::Cpu);
  int rc = klv::bench::run_with_ratios(argc, argv);
  pm::POSearchQueue.free();
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
