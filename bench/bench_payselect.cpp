// Select All of the payment selection, headless, against the raw SQLite C API making the
// same row changes, in the same run on the same company database, in alternating order:
// - payselect_select_all: 100,000 open posted subcontract invoices of 50 vendors, listed
//   under limits of due dates up to as_of, are each selected in full with a printed check
//   (the invoice's pending totals written, its earlier pending rows deleted, one pending
//   payment row inserted) and the list is loaded again. Before each run the selections are
//   undone (not timed).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "payselect_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

const int kInvoices = klv::bench::sized(100000);
constexpr int kVendors = 50;

klv::rt::Date as_of() { return klv::rt::date(6, 15, 2026); }

std::string temp_dir() { return klv_bench::temp_dir("klvpayselbench"); }

// The raw connection the same work runs on.
sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

struct Stmt : klv_bench::Stmt {
  explicit Stmt(const char* sql) : klv_bench::Stmt(raw_db(), sql) {}
};

using klv_bench::must;

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  klv_bench::start_payselect_company(temp_dir(), as_of(), kVendors,
                                     [](int v) { return "Vendor " + std::to_string(v); });
  // The limits: due up to as_of.
  APLIMITS.clear();
  APL.Report = klvap::PaySelectLimitsReport;
  APL.JobNonJob = "B";
  APL.InvoiceType = "B";
  APL.DueDate = as_of() - 400;
  APL.DiscountDate = as_of();
  must(APLIMITS.add());
  exec("BEGIN IMMEDIATE");
  Stmt inv("INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, PayStatusFlag, "
           "ApprovedAmount, JobID, CostCode) VALUES (?1, ?2, 'S', ?3, ?4, ?5, 'O', ?6, 'J1', '01-100S')");
  for (int k = 1; k <= kInvoices; ++k)
    inv.i(1, k).i(2, 1 + k % kVendors).t(3, "S-" + std::to_string(k)).i(4, as_of() - 60 + k % 50).i(5, as_of() - k % 30)
        .i(6, 10000 + k % 997)
        .run();
  exec("COMMIT");
}

// Undoes every selection (not timed).
void unselect() {
  exec("BEGIN IMMEDIATE");
  exec("UPDATE APINV SET PendingPayments = 0, DiscountToBePosted = 0, RetentionToBePosted = 0, PendingCoPayee = 0, "
       "PendingHandCheck = '', PendingHandCheckDate = 0, PendingCheckingAccount = ''");
  exec("DELETE FROM APINVPMT");
  exec("COMMIT");
}

void SelectAll(benchmark::State& state) {
  make_company();
  klvap::PaySelection s;
  for (auto _ : state) {
    state.PauseTiming();
    unselect();
    klvap::LoadPaySelectList(s);
    klvap::SortPaySelectList(s, 5, false, true, 0);
    if (s.Rows.records() != kInvoices) std::abort();
    std::vector<std::string> skipped, warned;
    state.ResumeTiming();
    klvap::PaySelectAll(s, 0, 0, skipped, warned);
    if (s.TotalOpenAmount != 0) std::abort();
  }
}

// The same changes by hand: per listed invoice its pending totals, its earlier pending
// rows deleted and one pending payment inserted, in one transaction.
void Raw(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    unselect();
    state.ResumeTiming();
    exec("BEGIN IMMEDIATE");
    Stmt list("SELECT InvoiceID, VendorID, ApprovedAmount - Retention - Payments - DiscountTaken, JobID FROM APINV "
              "WHERE PayStatusFlag = 'O' AND DueDate >= ?1 AND DueDate <= ?2 ORDER BY InvoiceID");
    Stmt pending("UPDATE APINV SET PendingPayments = ?2, PendingHandCheck = '', PendingHandCheckDate = 0, "
                 "PendingCheckingAccount = '', PendingCoPayee = 0, DiscountToBePosted = 0 WHERE InvoiceID = ?1");
    Stmt drop("DELETE FROM APINVPMT WHERE InvoiceID = ?1 AND Posted <> 1");
    Stmt add("INSERT INTO APINVPMT (RecordID, VendorID, InvoiceID, AmountPaid, JobID, Posted, HandCheck) "
             "VALUES ((SELECT COALESCE(MAX(RecordID), 0) + 1 FROM APINVPMT), ?2, ?1, ?3, ?4, 0, 0)");
    struct Row {
      std::int64_t id, vendor, open;
      std::string job;
    };
    std::vector<Row> rows;
    list.i(1, as_of() - 400).i(2, as_of());
    while (list.row())
      rows.push_back({sqlite3_column_int64(list.s, 0), sqlite3_column_int64(list.s, 1),
                      sqlite3_column_int64(list.s, 2), reinterpret_cast<const char*>(sqlite3_column_text(list.s, 3))});
    for (const Row& r : rows) {
      pending.i(1, r.id).i(2, r.open).run();
      drop.i(1, r.id).run();
      add.i(1, r.id).i(2, r.vendor).i(3, r.open).t(4, r.job).run();
    }
    exec("COMMIT");
  }
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("payselect_select_all", "PaySelectAll", SelectAll, "RawPaySelectAll", Raw,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); });
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
