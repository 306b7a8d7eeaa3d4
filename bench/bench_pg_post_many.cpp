// A large invoice posting on the database server against the same posting on a company
// file, both through the posting controller in one run, in alternating order:
// - pg_post_invoices_5000: a batch of 5,000 invoices of three lines each (two of them on a
//   job) over 250 vendors, posted; the ratio is the file's time over the server's. Both
//   companies are made alike through the data layer, and before each posting the batch is
//   entered again (not timed) with new invoice ids.
// The server's side also counts the round trips to the server a posting makes
// ("round_trips"): a posting whose rows each wait for the server shows here first.
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for the benchmarks named bench_pg*).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "invoice_posting.hpp"
#include "pg_bench.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

const int kInvoices = klv::bench::sized(5000, 50);
constexpr int kLines = 3;
constexpr int kVendors = 250;

std::string temp_dir() { return klv_bench::temp_dir("klvpgpostmany"); }

ServerDatabase server() { return klv_bench::pg_server("bench_pg_post_many", "klv_bench_postmany_"); }

using klv_bench::must;

fs::path folder(bool on_server) { return fs::path(temp_dir()) / (on_server ? "server" : "file"); }

void fill() {
  klv_bench::set_up_invoice_posting();
  for (int v = 1; v <= kVendors; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = "Vendor " + std::to_string(v);
    APV.Active = 1;
    must(APVENDOR.add());
  }
}

// The company on the server or on its file, made on first use and opened (the other one
// closed).
void use(bool on_server) {
  static int open = -1;
  static bool made[2] = {false, false};
  if (open == static_cast<int>(on_server)) return;
  close_company();
  if (!made[on_server]) {
    NewCompany nc{"Bench Builders"};
    if (on_server) nc.server = server();
    create_company(folder(on_server), nc);
    fill();
    made[on_server] = true;
  } else {
    open_company(folder(on_server));
  }
  USERID = "ADM";
  open = on_server;
}

// Enters batch 1 with its invoices again (not timed), with ids of its own on each company,
// in one transaction of rows added in bulk.
void enter_batch(bool on_server) {
  static std::int64_t next_id[2] = {1, 1};
  must(klv::db::logout_all(60));
  klv::db::BulkAdd bulk;
  APBATCH.clear();
  APB.BatchID = 1;
  APB.SortID = 1;
  APB.UserID = "ADM";
  must(APBATCH.add());
  for (int k = 0; k < kInvoices; ++k) {
    const std::int64_t id = next_id[on_server]++;
    std::int64_t total = 0;
    for (int l = 0; l < kLines; ++l) {
      const std::int64_t amount = 1000 + 10 * l + k % 1000;
      total += amount;
      APDETB.clear();
      APDB.DetailID = static_cast<klv::rt::ULong>(id * kLines + l);
      APDB.InvoiceID = static_cast<klv::rt::ULong>(id);
      APDB.ControlAccount = "5100";
      APDB.DetailType = "Job";
      APDB.JobID = l < 2 ? "J1" : "";
      APDB.CostCode = l < 2 ? "01-100M" : "";
      APDB.Amount.set_units(amount);
      APDB.TotalAmount.set_units(amount);
      APDB.Quantity.set_units(10000);
      must(bulk.add(APDETB));
    }
    APINVB.clear();
    APIB.InvoiceID = static_cast<klv::rt::ULong>(id);
    APIB.BatchNo = "1";
    APIB.VendorID = static_cast<klv::rt::ULong>(1 + k % kVendors);
    APIB.Type = "T";
    APIB.InvoiceNo = "B-" + std::to_string(id);
    APIB.InvoiceDate = klv_bench::posting_invoice_date();
    APIB.PayStatusFlag = "O";
    APIB.ApprovedAmount.set_units(total);
    APIB.PreTaxAmount.set_units(total);
    APIB.Description = "Materials";
    must(bulk.add(APINVB));
  }
  must(bulk.flush());
  must(klv::db::commit());
}

void post_many(benchmark::State& state, bool on_server) {
  use(on_server);
  std::uint64_t trips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch(on_server);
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

void ServerPostMany(benchmark::State& state) { post_many(state, true); }
void FilePostMany(benchmark::State& state) { post_many(state, false); }

void once(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("pg_post_invoices_5000", "ServerPostMany", ServerPostMany, "FilePostMany", FilePostMany,
                                  once, klv::bench::Measure::Wall, 3);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  klv::db::drop_server_database(server_database_path(server()));
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
