// A company file's invoice posting at two sizes of batch, to show that its time grows with
// its invoices and no faster:
// - post_growth_20000: a batch of 20,000 invoices of three lines each (two of them on a
//   job) over 250 vendors posted through the posting controller, against four batches of
//   5,000 of the same invoices posted one after the other (the same 20,000 invoices, the
//   same rows written). The ratio is the four small postings' time over the large one's:
//   1 when the posting is linear in its invoices, a quarter when it grows with their
//   square. Each batch is entered again before its posting (not timed) with new invoice
//   ids, so both sides post into files that grow alike through the run.
#include <filesystem>
#include <string>

#include "bench_company.hpp"
#include "invoice_posting.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

const int kLarge = klv::bench::sized(20000, 40);
const int kParts = 4;
constexpr int kVendors = 250;

std::string temp_dir() { return klv_bench::temp_dir("klvpostgrowth"); }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(fs::path(temp_dir()) / "co", NewCompany{"Bench Builders"});
  klv_bench::set_up_invoice_posting();
  for (int v = 1; v <= kVendors; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = "Vendor " + std::to_string(v);
    klv_bench::must(APVENDOR.add());
  }
}

std::int64_t g_next_id = 1;

// Enters batch 1 with `invoices` invoices (not timed), then posts it (timed).
void post(benchmark::State& state, int invoices) {
  state.PauseTiming();
  klv_bench::enter_invoice_batch(raw_db(), invoices, kVendors, g_next_id);
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  POSTTYPE = 9;
  state.ResumeTiming();
  klvmisc::PostUnasked();
  if (POSTTYPE != 99) std::abort();
}

void PostLarge(benchmark::State& state) {
  make_company();
  for (auto _ : state) post(state, kLarge);
}

void PostInParts(benchmark::State& state) {
  make_company();
  for (auto _ : state)
    for (int part = 0; part < kParts; ++part) post(state, kLarge / kParts);
}

void once(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("post_growth_20000", "PostLarge", PostLarge, "PostInParts", PostInParts, once,
                                  klv::bench::Measure::Wall, 2);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
