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
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "invoice_posting.hpp"
#include "pg_bench.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

constexpr int kInvoices = 40;
constexpr int kLines = 3;
constexpr int kVendors = 20;

std::string temp_dir() { return klv_bench::temp_dir("klvpgpostbak"); }

ServerDatabase server() { return klv_bench::pg_server("bench_pg_post_backup", "klv_bench_postbak_"); }

using klv_bench::must;

klv::rt::Date invoice_date() { return klv::rt::date(6, 15, 2026); }

fs::path folder(bool on_server) { return fs::path(temp_dir()) / (on_server ? "server" : "file"); }

// The company's accounts, periods, vendors and job, and the administrator who posts with
// a backup first.
void fill() {
  klv_bench::set_up_invoice_posting();
  USERFILE.clear();
  USR.UserID = "ADM";
  must(USERFILE.get(USERFILE.KeyUserID));
  USR.BackupBeforePosting = 1;
  must(USERFILE.put());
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

// Enters batch 1 with its invoices again (not timed), with ids of its own on each company.
void enter_batch(bool on_server) {
  static std::int64_t next_id[2] = {1, 1};
  must(klv::db::logout_all(10));
  APBATCH.clear();
  APB.BatchID = 1;
  APB.SortID = 1;
  APB.UserID = "ADM";
  must(APBATCH.add());
  for (int k = 0; k < kInvoices; ++k) {
    const std::int64_t id = next_id[on_server]++;
    std::int64_t total = 0;
    for (int l = 0; l < kLines; ++l) {
      const std::int64_t amount = 1000 + 10 * l + k;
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
      must(APDETB.add());
    }
    APINVB.clear();
    APIB.InvoiceID = static_cast<klv::rt::ULong>(id);
    APIB.BatchNo = "1";
    APIB.VendorID = static_cast<klv::rt::ULong>(1 + k % kVendors);
    APIB.Type = "T";
    APIB.InvoiceNo = "B-" + std::to_string(id);
    APIB.InvoiceDate = invoice_date();
    APIB.PayStatusFlag = "O";
    APIB.ApprovedAmount.set_units(total);
    APIB.PreTaxAmount.set_units(total);
    APIB.Description = "Materials";
    must(APINVB.add());
  }
  must(klv::db::commit());
}

void post_with_backup(benchmark::State& state, bool on_server) {
  use(on_server);
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch(on_server);
    state.ResumeTiming();
    must(klvmisc::PREPOSTBACKUP());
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
  close_company();
  klv::db::drop_server_database(server_database_path(server()));
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
