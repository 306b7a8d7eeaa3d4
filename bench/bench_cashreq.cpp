// cashreq_1m: the cash requirements projection (the pass over every posted invoice and the
// "Payables Projection" printed to a PDF) over a company of 1,000,000 posted invoices of
// 5,000 vendors, one in ten of them open or ready for payment and the rest paid (due dates
// from four months back to fourteen months ahead, one in seven with retention, one in five
// part paid, one in four with a discount, one vendor in three floating its payments),
// against one hand-written SQL pass over the same invoices that places each open one in
// its three rows and adds up the running totals. Both sides work on one thread without
// waiting for anything but the file system's cache: the ratio compares their CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/aging/CashRequirements.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "fixture.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kVendors = klv::bench::sized(5000);
const int kInvoices = klv::bench::sized(1000000);
const klv::rt::Long kToday = klv::rt::date(4, 20, 2025);

// KLV_BENCH_FOLDER names a folder that keeps the company between runs; otherwise a new
// folder, removed at the end.
const std::string& folder() { return klv::bench::work_folder("klvcashreqbench-"); }

fs::path company() { return fs::path(folder()) / "cashreq"; }

bool opened = false;

// The company and its posted-invoice analysis format of every vendor and job. Left closed.
void make_company() {
  using namespace klvdata;
  const fs::path co = company();
  if (klv::bench::kept_folder() && fs::exists(co)) return;
  create_company(co, NewCompany{"Bench Builders"});
  klv::bench::add_administrator();
  APLIMITS.clear();
  APL.Report = "Posted Invoice Analysis";
  APL.ReportFormat = "Ag";
  APL.ReportTitle = "Aged";
  APL.UserID = "ADM";
  APL.PayStatusOpen = 1;
  APL.PayStatusReady = 1;
  APL.VendorsWithNoInvoices = 1;
  if (APLIMITS.add() != 0) std::abort();
  close_company();

  sqlite3* d = klv::bench::open_for_loading(co);
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt* v = klv::bench::prepare(d,
                                        "INSERT INTO APVENDOR (VendorID, VendorName, Phone, Address, City, State, Zip, "
                                        "Active, FloatDays) VALUES (?1, ?2, '303-555-0100', '1 Main St', 'Denver', 'CO', "
                                        "'80202', 1, ?3)");
  sqlite3_stmt* i = klv::bench::prepare(d,
                                        "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, "
                                        "PayStatusFlag, ApprovedAmount, Retention, Payments, Discount, DiscountExpires, "
                                        "JobID, Posted, FPPosted, FPPostedLabel) VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, ?7, "
                                        "?8, ?9, ?10, ?11, ?12, 1, 3, '03-25')");
  using klv::bench::step;
  for (int k = 1; k <= kVendors; ++k) {
    const std::string name = "Vendor " + std::to_string(100000 + k);
    sqlite3_bind_int(v, 1, k);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(v, 3, k % 3 == 0 ? 10 + k % 20 : 0);
    step(v);
  }
  for (int k = 1; k <= kInvoices; ++k) {
    const bool open = k % 10 == 0;
    const long long cents = 10000 + (k % 997) * 137;
    const long long retention = k % 7 == 0 ? cents / 10 : 0;
    const long long partly = open && k % 50 == 0 ? cents / 4 : 0;
    const long long discount = k % 4 == 0 ? cents / 50 : 0;
    const klv::rt::Long due = kToday - 120 + k % 540;
    const std::string no = "INV-" + std::to_string(k);
    const std::string job = k % 3 == 0 ? "J" + std::to_string(1000 + k % 200) : "";
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(i, 4, due - 30);
    sqlite3_bind_int64(i, 5, due);
    sqlite3_bind_text(i, 6, !open ? "P" : (k % 20 == 0 ? "R" : "O"), -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 7, cents);
    sqlite3_bind_int64(i, 8, retention);
    sqlite3_bind_int64(i, 9, open ? partly : cents - retention);
    sqlite3_bind_int64(i, 10, discount);
    sqlite3_bind_int64(i, 11, discount != 0 ? due - 20 : 0);
    sqlite3_bind_text(i, 12, job.c_str(), -1, SQLITE_TRANSIENT);
    step(i);
  }
  klv::bench::exec(d, "COMMIT");
  for (auto* s : {v, i}) sqlite3_finalize(s);
  sqlite3_close(d);
}

// Opens the company and sends the report's PDF to a printer that keeps it as a file.
void open_for_printing() {
  klv::bench::open_for_printing(company(), folder(), kToday);
  opened = true;
}

void BM_CashProjection(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    if (!klvap::aging::BuildCashProjection(kToday, nullptr, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (!klv::bench::print_one([] { klvap::PrintCashReq(); })) {
      state.SkipWithError("the projection printed nothing");
      break;
    }
  }
  state.counters["invoices"] = kInvoices;
}

// The same table by hand: one pass over the open posted invoices, each placed by its due
// date, its discount date and its due date plus the vendor's float days, then the running
// totals.
std::array<long long, 3 * 83> sql_pass() {
  sqlite3* d = klv::bench::open_for_reading(company());
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d,
                     "SELECT i.DueDate, i.DiscountExpires, COALESCE(v.FloatDays, 0), "
                     "i.ApprovedAmount - i.Retention - i.Payments - i.DiscountTaken, "
                     "MAX(i.Discount - i.DiscountTaken, 0) "
                     "FROM APINV i LEFT JOIN APVENDOR v ON v.VendorID = i.VendorID "
                     "WHERE i.Posted <> 0 AND i.PayStatusFlag <> 'P'",
                     -1, &s, nullptr);
  std::array<long long, 3 * 83> t{};
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto due = static_cast<klv::rt::Long>(sqlite3_column_int64(s, 0));
    const auto discountDate = static_cast<klv::rt::Long>(sqlite3_column_int64(s, 1));
    const auto floatDays = static_cast<klv::rt::Long>(sqlite3_column_int64(s, 2));
    const long long now = sqlite3_column_int64(s, 3), left = sqlite3_column_int64(s, 4);
    t[static_cast<std::size_t>(klvap::aging::CashRowOf(due, kToday))] += now;
    t[83 + static_cast<std::size_t>(klvap::aging::CashRowOf(discountDate < kToday ? due : discountDate, kToday))] +=
        now - left;
    t[166 + static_cast<std::size_t>(klvap::aging::CashRowOf(due + floatDays, kToday))] += now;
  }
  sqlite3_finalize(s);
  sqlite3_close(d);
  for (int c = 0; c < 3; ++c)
    for (int r = 2; r <= 82; ++r) t[static_cast<std::size_t>(c * 83 + r)] += t[static_cast<std::size_t>(c * 83 + r - 1)];
  return t;
}

void BM_SqlPass(benchmark::State& state) {
  for (auto _ : state) {
    const auto t = sql_pass();
    benchmark::DoNotOptimize(t.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  make_company();
  open_for_printing();
  klv::bench::compare_alternating("cashreq_1m", "BM_CashProjection", BM_CashProjection, "BM_SqlPass", BM_SqlPass,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  },
                                  klv::bench::Measure::Cpu);
  const int status = klv::bench::run_with_ratios(argc, argv);
  klv::bench::finish_run(opened);
  return status;
}
