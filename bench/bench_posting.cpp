// Posting an invoice batch through the posting controller against the raw SQLite C API
// writing the rows that posting writes, in the same run on the same company database
// through connections with the same settings, run in alternating order:
// - post_invoices: a batch of 200 invoices of three lines each (two of them on a job)
//   becomes posted invoices with their lines, ledger rows, account balances, job cost,
//   vendor balances and audit line, and the batch is removed. Before each posting the
//   batch is entered again (not timed) with new invoice ids.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "bench_company.hpp"
#include "invoice_posting.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

constexpr int kInvoices = 200;
constexpr int kVendors = 20;

std::string temp_dir() { return klv_bench::temp_dir("klvpostbench"); }

// The raw connection the same work runs on.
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

// Enters batch 1 with its invoices again (not timed).
void enter_batch() { klv_bench::enter_invoice_batch(raw_db(), kInvoices, kVendors, g_next_id); }

void Controller(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch();
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    POSTTYPE = 9;
    state.ResumeTiming();
    klvmisc::PostUnasked();
    if (POSTTYPE != 99) std::abort();
  }
}

// What the posting writes, written by hand (klv_bench::raw_post_invoice_batch).
void Raw(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch();
    state.ResumeTiming();
    klv_bench::raw_post_invoice_batch(raw_db());
  }
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("post_invoices", "PostInvoices", Controller, "RawPostInvoices", Raw,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(20); });
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
