// A large invoice posting on the database server against the same posting on a company
// file, both through the posting controller in one run, in alternating order:
// - pg_post_invoices_5000: a batch of 5,000 invoices of three lines each (two of them on a
//   job) over 250 vendors, posted; the ratio is the file's time over the server's. Both
//   companies are made alike through the data layer, and before each posting the batch is
//   entered again (not timed) with new invoice ids.
// - pg_post_mixed_5000: the same batch with a share of invoices whose posting writes more
//   than their own rows: one in ten paid on entry by hand check (with its payment and the
//   shares on its three lines, 500 in all) and one in twenty-five a retention payment
//   invoice releasing part of the retention of a posted subcontract invoice of its vendor
//   (200 in all); the rest as above. A benchmark of its own, so that the figures of the
//   first stay comparable with earlier rounds'.
// The server's side also counts the round trips to the server a posting makes
// ("round_trips"): a posting whose rows each wait for the server shows here first.
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for the benchmarks named bench_pg*).
#include <cstdlib>

#include "klvdata/globals.hpp"
#include "platform/db/server_admin.hpp"
#include "pg_posting.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace {

using namespace klvdata;

klv_bench::PostingCompanies& companies() {
  static klv_bench::PostingCompanies c({.bench = "bench_pg_post_many",
                                        .database = "klv_bench_postmany_",
                                        .folder = "klvpgpostmany",
                                        .invoices = klv::bench::sized(5000, 50),
                                        .vendors = 250,
                                        .backup_first = false});
  return c;
}

void post_many(benchmark::State& state, klv_bench::PostingCompanies& companies, bool on_server) {
  companies.use(on_server);
  std::uint64_t trips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    companies.enter_batch(on_server);
    const std::uint64_t before = klv::db::server_round_trips();
    state.ResumeTiming();
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    POSTTYPE = 9;
    klvmisc::PostUnasked();
    if (POSTTYPE != 99) std::abort();
    trips = klv::db::server_round_trips() - before;
  }
  if (on_server) state.counters["round_trips"] = static_cast<double>(trips);
}

klv_bench::PostingCompanies& mixed_companies() {
  static klv_bench::PostingCompanies c({.bench = "bench_pg_post_many",
                                        .database = "klv_bench_postmixed_",
                                        .folder = "klvpgpostmixed",
                                        .invoices = klv::bench::sized(5000, 50),
                                        .vendors = 250,
                                        .backup_first = false,
                                        .prepaid_every = 10,
                                        .release_every = 25});
  return c;
}

void ServerPostMany(benchmark::State& state) { post_many(state, companies(), true); }
void FilePostMany(benchmark::State& state) { post_many(state, companies(), false); }
void ServerPostMixed(benchmark::State& state) { post_many(state, mixed_companies(), true); }
void FilePostMixed(benchmark::State& state) { post_many(state, mixed_companies(), false); }

void once(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("pg_post_invoices_5000", "ServerPostMany", ServerPostMany, "FilePostMany", FilePostMany,
                                  once, klv::bench::Measure::Wall, 3);
  klv::bench::compare_alternating("pg_post_mixed_5000", "ServerPostMixed", ServerPostMixed, "FilePostMixed", FilePostMixed,
                                  once, klv::bench::Measure::Wall, 3);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  companies().drop();
  mixed_companies().drop();
  return rc;
}
