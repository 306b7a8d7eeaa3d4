// The numbers a station killed in a large import left reserved, given back at the next
// opening on the database server (klvdata::drop_orphaned_reservations), run in
// alternating order:
// - pg_release_order_ids: the order ids and line ids of a purchase order import (orders
//   and lines have rows hanging on their ids: lines, serial rows, invoice links, notes,
//   attachments), a run of each, four line ids to an order id;
// - the baseline pg_release_invoice_ids: as many invoice ids and check print numbers,
//   files nothing hangs on, whose runs each go in one statement.
// Nothing was written under the numbers (the import's transaction died with it), as when
// the import is killed. The reservations and the killed station's signed-in row are put in
// untimed before each run, through a raw connection.
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for the benchmarks named bench_pg*).
#include <libpq-fe.h>

#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/relations.hpp"
#include "bench_company.hpp"
#include "pg_bench.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

// Order ids of the killed import (and four times as many line ids): 10,000 numbers.
const int kOrders = klv::bench::sized(2000);
constexpr const char* kDeadStation = "killed-station";
constexpr int kDeadProcess = 424242;

ServerDatabase server() { return klv_bench::pg_server("bench_pg_reservations", "klv_bench_reserved_"); }

PGconn* raw() {
  static PGconn* c = klv_bench::pg_connect(server());
  return c;
}

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  NewCompany nc{"Bench Builders"};
  nc.server = server();
  create_company(fs::path(klv_bench::temp_dir("klvpgreserved")) / "co", nc);
  USERID = "ADM";
  // The killed station's signed-in row: its process holds no running lock, so it has ended.
  NETUSER.clear();
  NET.UserID = "CLK";
  NET.CompanyID = COMPANYID;
  NET.Station = kDeadStation;
  NET.ProcessID = kDeadProcess;
  NET.ProcessStart = "gone";
  klv_bench::must(NETUSER.add());
}

// `count` numbers of `table` from 1 reserved by the killed station.
void reserve(const char* table, int count) {
  klv_bench::pg_exec(raw(), std::string("INSERT INTO \"_klv_reserved\" (\"tbl\", \"scope\", \"number\", \"station\", "
                                        "\"pid\", \"at\") SELECT '") +
                                table + "', '', n, '" + kDeadStation + "', " + std::to_string(kDeadProcess) +
                                ", 0 FROM generate_series(1, " + std::to_string(count) + ") AS n");
}

void release(benchmark::State& state, const char* head, const char* lines) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    reserve(head, kOrders);
    reserve(lines, 4 * kOrders);
    state.ResumeTiming();
    const std::size_t dropped = drop_orphaned_reservations();
    state.PauseTiming();
    if (dropped != static_cast<std::size_t>(5 * kOrders)) state.SkipWithError("not every number was given back");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 5 * kOrders);
}

void BM_pg_release_order_ids(benchmark::State& state) { release(state, "POMASTER", "PODETAIL"); }
void BM_pg_release_invoice_ids(benchmark::State& state) { release(state, "APINVB", "APCPRINT"); }

void setup(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }

const bool registered = [] {
  klv::bench::compare_alternating("pg_release_order_ids", "pg_release_order_ids", BM_pg_release_order_ids,
                                  "pg_release_invoice_ids", BM_pg_release_invoice_ids, setup);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return klv::bench::run_with_ratios(argc, argv); }
