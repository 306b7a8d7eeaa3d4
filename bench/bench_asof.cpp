// asof_1m: the open-as-of report (all vendors, Totals Only, the cut-off a year back)
// printed to a PDF over a company of 1,000,000 posted invoices of 5,000 vendors posted over
// 24 periods, most of them paid a few periods after they were posted, one in seven a
// subcontract invoice with retention; against a hand-written SQL rebuild of the same
// figures (each invoice posted by the cut-off less its payments posted by then, summed for
// trade and subcontract invoices) with the engine writing the printout's own pages, held in
// memory, to a PDF. Both sides work on one thread: the ratio compares their CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/aging/printouts/PrintAPOpenAsOf.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "fixture.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kVendors = klv::bench::sized(5000);
const int kInvoices = klv::bench::sized(1000000);
constexpr int kPeriods = 24;
constexpr int kCutOff = 12;  // a year before the current period
const klv::rt::Long kToday = klv::rt::date(12, 20, 2025);

// KLV_BENCH_FOLDER names a folder that keeps the company between runs; otherwise a new
// folder, removed at the end.
const std::string& folder() { return klv::bench::work_folder("klvasofbench-"); }

fs::path company() { return fs::path(folder()) / "asof1m"; }

bool opened = false;

// The company: 24 monthly periods, the format (Totals Only, the cut-off period 12), the
// vendors, invoices and payments. Left closed.
void make_company() {
  using namespace klvdata;
  const fs::path co = company();
  if (klv::bench::kept_folder() && fs::exists(co)) return;
  create_company(co, NewCompany{"Bench Builders"});
  klv::bench::add_administrator();
  for (int p = 1; p <= kPeriods; ++p) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
    const int month = (p - 1) % 12 + 1, year = 2024 + (p - 1) / 12;
    GLF.Label = std::to_string(month) + "-" + std::to_string(year % 100);
    GLF.Status = "O";
    GLF.StartDate = klv::rt::date(month, 1, year);
    GLF.EndDate = month == 12 ? klv::rt::date(12, 31, year) : klv::rt::date(month + 1, 1, year) - 1;
    if (GLFISCAL.add() != 0) std::abort();
  }
  APLIMITS.clear();
  APL.Report = "Open As Of";
  APL.ReportFormat = "To";
  APL.ReportTitle = "A Year Back";
  APL.UserID = "ADM";
  APL.InvoiceType = "B";
  APL.InvoicePrintOrder = "P";
  APL.CostCodeTo = "A";
  APL.RefFrom = kCutOff;
  if (APLIMITS.add() != 0) std::abort();
  close_company();

  sqlite3* d = klv::bench::open_for_loading(co);
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt* i = klv::bench::prepare(d,
                                        "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, "
                                        "PayStatusFlag, ApprovedAmount, Retention, Payments, FPPosted, FPPostedLabel) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, '')");
  sqlite3_stmt* p = klv::bench::prepare(d,
                                        "INSERT INTO APINVPMT (RecordID, InvoiceID, AmountPaid, RetentionPaid, CheckNo, "
                                        "PaidDate, FPPosted, Posted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1)");
  using klv::bench::step;
  klv::bench::add_supply_vendors(d, kVendors);
  long payment = 0;
  for (int k = 1; k <= kInvoices; ++k) {
    const int period = 1 + k % kPeriods;
    const bool sub = k % 7 == 0;
    const bool paid = k % 10 != 0;
    const long cents = 30000 + (k % 997) * 3;
    const long retention = sub ? cents / 10 : 0;
    const int paidIn = std::min(kPeriods, period + k % 5);
    const std::string no = "INV-" + std::to_string(k);
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, sub ? "S" : "T", -1, SQLITE_STATIC);
    sqlite3_bind_text(i, 4, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(i, 5, kToday - 700 + period * 30);
    sqlite3_bind_int64(i, 6, kToday - 670 + period * 30);
    sqlite3_bind_text(i, 7, paid ? "P" : "O", -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 8, cents);
    sqlite3_bind_int64(i, 9, retention);
    sqlite3_bind_int64(i, 10, paid ? cents - retention : 0);
    sqlite3_bind_int(i, 11, period);
    step(i);
    if (paid) {
      const std::string check = std::to_string(10000 + k);
      sqlite3_bind_int64(p, 1, ++payment);
      sqlite3_bind_int(p, 2, k);
      sqlite3_bind_int64(p, 3, cents - retention);
      sqlite3_bind_int64(p, 4, retention);
      sqlite3_bind_text(p, 5, check.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(p, 6, kToday - 700 + paidIn * 30);
      sqlite3_bind_int(p, 7, paidIn);
      step(p);
    }
  }
  klv::bench::exec(d, "COMMIT");
  klv::bench::exec(d, "ANALYZE");
  for (auto* s : {i, p}) sqlite3_finalize(s);
  sqlite3_close(d);
}

void open_for_printing() {
  klv::bench::open_for_printing(company(), folder(), kToday);
  opened = true;
}

bool print_as_of() { return klv::bench::print_one([] { klvap::PrintAPOpenAsOf(); }); }

void BM_PrintAPOpenAsOf(benchmark::State& state) {
  for (auto _ : state)
    if (!print_as_of()) state.SkipWithError("the open-as-of report printed nothing");
  state.counters["invoices"] = kInvoices;
}

// The report's figures by hand: every invoice posted by the cut-off, less what its
// payments posted by then paid, summed for trade and for subcontract invoices.
struct Figures {
  long long gross[2] = {}, retention[2] = {};
  long open = 0;
};
Figures rebuild() {
  sqlite3* d = klv::bench::open_for_reading(company());
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d,
                     "SELECT i.Type, i.ApprovedAmount - i.Retention - COALESCE(SUM(p.AmountPaid + p.DiscountTaken), 0), "
                     "i.Retention - COALESCE(SUM(p.RetentionPaid), 0) FROM APINV i LEFT JOIN APINVPMT p ON "
                     "p.InvoiceID = i.InvoiceID AND p.Posted = 1 AND p.FPPosted BETWEEN 1 AND ?1 "
                     "WHERE i.FPPosted <= ?1 GROUP BY i.InvoiceID",
                     -1, &s, nullptr);
  sqlite3_bind_int(s, 1, kCutOff);
  Figures f;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const long long net = sqlite3_column_int64(s, 1), held = sqlite3_column_int64(s, 2);
    if (net == 0 && held == 0) continue;
    const int k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0))[0] == 'T' ? 0 : 1;
    f.gross[k] += net + held;
    f.retention[k] += held;
    ++f.open;
  }
  sqlite3_finalize(s);
  sqlite3_close(d);
  return f;
}

void BM_SqlAndEngine(benchmark::State& state) {
  const auto& captured = klv::bench::kept_pages([] { klvap::PrintAPOpenAsOf(); });
  if (captured.empty()) state.SkipWithError("the open-as-of report made no pages");
  for (auto _ : state) {
    const Figures f = rebuild();
    benchmark::DoNotOptimize(f.gross);
    klv::report::write_pdf(captured, folder() + "/memory.pdf");
  }
  state.counters["pages"] = static_cast<double>(captured.size());
}

}  // namespace

int main(int argc, char** argv) {
  make_company();
  open_for_printing();
  klv::bench::compare_alternating("asof_1m", "BM_PrintAPOpenAsOf", BM_PrintAPOpenAsOf, "BM_SqlAndEngine",
                                  BM_SqlAndEngine,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  },
                                  klv::bench::Measure::Cpu);
  const int status = klv::bench::run_with_ratios(argc, argv);
  klv::bench::finish_run(opened);
  return status;
}
