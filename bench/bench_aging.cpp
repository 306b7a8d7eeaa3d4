// aging_1m: the aged open payables printout (all vendors, Open and Ready) printed to a PDF
// over a company of 1,000,000 posted invoices of 5,000 vendors, one in ten of them open or
// ready for payment and the rest paid, against a hand-written SQL aggregation of the same
// figures (each open invoice's amount in its age column, the vendor and report totals)
// with the engine writing the printout's own pages, held in memory, to a PDF. The pages
// are copied from the first run when it reaches the printer (not timed) and read once
// before the baseline is timed. Both sides work on one thread without waiting for anything
// but the file system's cache: the ratio compares their CPU time.
//
// Before the timed runs the printout's peak memory is measured in a child process each
// over a company of 100,000 and one of 1,000,000 invoices (the same vendors, the same
// share open): the queue is read a vendor at a time, so the two stay within a few per
// cent. The figures print as "memory aging_100k_kb N" and "memory aging_1m_kb N".
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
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
const int kSmall = klv::bench::sized(100000);
const klv::rt::Long kToday = klv::rt::date(4, 20, 2025);

// KLV_BENCH_FOLDER names a folder that keeps the companies between runs (to profile one
// side without making them again); otherwise a new folder, removed at the end.
const std::string& folder() { return klv::bench::work_folder("klvagingbench-"); }

fs::path company(int invoices) { return fs::path(folder()) / ("co" + std::to_string(invoices)); }

bool opened = false;

// A company of `invoices` posted invoices: every tenth open or ready (due dates over five
// months back, one in seven with retention, one in five with a posted part payment), the
// others paid; the aged format of all vendors, Open and Ready. Left closed.
void make_company(int invoices) {
  using namespace klvdata;
  const fs::path co = company(invoices);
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
  APL.InvoicePrintOrder = "P";
  if (APLIMITS.add() != 0) std::abort();
  close_company();

  sqlite3* d = klv::bench::open_for_loading(co);
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt* i = klv::bench::prepare(d,
                                        "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, "
                                        "PayStatusFlag, ApprovedAmount, Retention, Payments, FPPosted, FPPostedLabel) "
                                        "VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, ?7, ?8, ?9, 3, '03-25')");
  sqlite3_stmt* p = klv::bench::prepare(d,
                                        "INSERT INTO APINVPMT (RecordID, InvoiceID, AmountPaid, CheckNo, PaidDate, "
                                        "FPPosted, Posted) VALUES (?1, ?2, ?3, ?4, ?5, 3, 1)");
  using klv::bench::step;
  klv::bench::add_supply_vendors(d, kVendors);
  long payment = 0;
  for (int k = 1; k <= invoices; ++k) {
    const bool open = k % 10 == 0;
    const std::string no = "INV-" + std::to_string(k);
    const long cents = 30000 + (k % 997) * 3;
    const long retention = open && k % 7 == 0 ? cents / 10 : 0;
    const long partly = open && k % 5 == 0 ? cents / 4 : 0;
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(i, 4, kToday - 30 - k % 150);
    sqlite3_bind_int64(i, 5, kToday - k % 150);
    sqlite3_bind_text(i, 6, !open ? "P" : (k % 20 == 0 ? "R" : "O"), -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 7, cents);
    sqlite3_bind_int64(i, 8, retention);
    sqlite3_bind_int64(i, 9, open ? partly : cents);
    step(i);
    if (partly != 0) {
      const std::string check = std::to_string(10000 + k);
      sqlite3_bind_int64(p, 1, ++payment);
      sqlite3_bind_int(p, 2, k);
      sqlite3_bind_int64(p, 3, partly);
      sqlite3_bind_text(p, 4, check.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(p, 5, kToday - 3);
      step(p);
    }
  }
  klv::bench::exec(d, "COMMIT");
  klv::bench::exec(d, "ANALYZE");
  for (auto* s : {i, p}) sqlite3_finalize(s);
  sqlite3_close(d);
}

// Opens the company and sends the printout's PDF to a printer that keeps it as a file.
void open_for_printing(int invoices) {
  klv::bench::open_for_printing(company(invoices), folder(), kToday);
  opened = true;
}

// One printing; false when nothing reached the printer.
bool print_aged() { return klv::bench::print_one([] { klvap::PrintAPAged(); }); }

// The printout's peak resident memory over the company of `invoices`, in KB, measured in a
// child process (0 when it failed).
long peak_memory_kb(int invoices) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    close(pipefd[0]);
    open_for_printing(invoices);
    long kb = 0;
    if (print_aged()) {
      rusage u{};
      getrusage(RUSAGE_SELF, &u);
      kb = u.ru_maxrss;
    }
    if (write(pipefd[1], &kb, sizeof kb) != sizeof kb) _exit(1);
    _exit(0);
  }
  close(pipefd[1]);
  long kb = 0;
  if (read(pipefd[0], &kb, sizeof kb) != sizeof kb) kb = 0;
  close(pipefd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return kb;
}

void BM_PrintAPAged(benchmark::State& state) {
  for (auto _ : state)
    if (!print_aged()) state.SkipWithError("the aged printout printed nothing");
  state.counters["invoices"] = kInvoices;
}

// The same figures by hand: each open invoice's open amount in its age column, summed by
// vendor and for the report, in the printout's vendor order.
struct Figures {
  long lines = 0;
  long long columns[5] = {};
};
Figures aggregate() {
  sqlite3* d = klv::bench::open_for_reading(company(kInvoices));
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d,
                     "SELECT v.VendorID, i.DueDate, i.ApprovedAmount - i.Retention - COALESCE(SUM(p.AmountPaid), 0) "
                     "- COALESCE(SUM(p.DiscountTaken), 0) FROM APINV i JOIN APVENDOR v ON v.VendorID = i.VendorID "
                     "LEFT JOIN APINVPMT p ON p.InvoiceID = i.InvoiceID AND p.FPPosted <> 0 "
                     "WHERE i.PayStatusFlag IN ('O', 'R') GROUP BY i.InvoiceID "
                     "ORDER BY upper(v.VendorName), v.VendorID, i.InvoiceID",
                     -1, &s, nullptr);
  Figures f;
  std::map<long, std::array<long long, 5>> vendors;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const long vendor = sqlite3_column_int64(s, 0);
    const long due = sqlite3_column_int64(s, 1);
    const long long open = sqlite3_column_int64(s, 2);
    const int column = due == 0 || due >= kToday ? 0 : due >= kToday - 30 ? 1 : due >= kToday - 60 ? 2 : due >= kToday - 90 ? 3 : 4;
    vendors[vendor][static_cast<std::size_t>(column)] += open;
    f.columns[column] += open;
    ++f.lines;
  }
  sqlite3_finalize(s);
  sqlite3_close(d);
  return f;
}

void BM_SqlAndEngine(benchmark::State& state) {
  // The printout's own pages, read into memory once (not timed).
  const auto& captured = klv::bench::kept_pages([] { klvap::PrintAPAged(); });
  if (captured.empty()) state.SkipWithError("the aged printout made no pages");
  for (auto _ : state) {
    const Figures f = aggregate();
    benchmark::DoNotOptimize(f.columns);
    klv::report::write_pdf(captured, folder() + "/memory.pdf");
  }
  state.counters["pages"] = static_cast<double>(captured.size());
}

}  // namespace

int main(int argc, char** argv) {
  make_company(kSmall);
  make_company(kInvoices);
  const long small = peak_memory_kb(kSmall), large = peak_memory_kb(kInvoices);
  std::printf("memory aging_100k_kb %ld\nmemory aging_1m_kb %ld\n", small, large);
  if (small > 0) std::printf("memory aging_1m_over_100k %.3f\n", static_cast<double>(large) / static_cast<double>(small));
  std::fflush(stdout);
  open_for_printing(kInvoices);
  klv::bench::compare_alternating("aging_1m", "BM_PrintAPAged", BM_PrintAPAged, "BM_SqlAndEngine", BM_SqlAndEngine,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  },
                                  klv::bench::Measure::Cpu);
  const int status = klv::bench::run_with_ratios(argc, argv);
  klv::bench::finish_run(opened);
  return status;
}
