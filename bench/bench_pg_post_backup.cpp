// An administrator's posting with its backup, on the database server against a company
// file, run in alternating order:
// - pg_post_with_backup: the backup before a posting (PREPOSTBACKUP, as the posting guard
//   runs it for a user with USR:BackupBeforePosting: on the server a generation kept inside
//   the company database, on the file a dated copy of company.db), then a batch of 40
//   invoices of three lines each (two of them on a job) posted through the posting
//   controller. Both companies are made alike through the data layer and each posting's
//   batch is entered again before it (not timed) with new invoice ids.
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for the benchmarks named bench_pg*).
#include <cstdlib>

#include "klvdata/globals.hpp"
#include "pg_posting.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

namespace {

using namespace klvdata;

klv_bench::PostingCompanies& companies() {
  static klv_bench::PostingCompanies c({.bench = "bench_pg_post_backup",
                                        .database = "klv_bench_postbak_",
                                        .folder = "klvpgpostbak",
                                        .invoices = 40,
                                        .vendors = 20,
                                        .backup_first = true});
  return c;
}

void post_with_backup(benchmark::State& state, bool on_server) {
  companies().use(on_server);
  for (auto _ : state) {
    state.PauseTiming();
    companies().enter_batch(on_server);
    state.ResumeTiming();
    klv_bench::must(klvmisc::PREPOSTBACKUP());
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    POSTTYPE = 9;
    klvmisc::PostUnasked();
    if (POSTTYPE != 99) std::abort();
  }
}

void ServerPostWithBackup(benchmark::State& state) { post_with_backup(state, true); }
void FilePostWithBackup(benchmark::State& state) { post_with_backup(state, false); }

void few(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(10); }

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("pg_post_with_backup", "ServerPostWithBackup", ServerPostWithBackup,
                                  "FilePostWithBackup", FilePostWithBackup, few);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  companies().drop();
  return rc;
}
