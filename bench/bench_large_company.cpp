// A company of 10,000 vendors and 1,000,000 posted invoices of two lines each with their
// ledger rows (a company file near 1 GB), made by raw SQLite, opened and posted into; each against hand-written
// raw SQLite work on the same company in the same run, in alternating order:
// - open_1m: open_company until the first window's data could be shown (the company's
//   settings row, which the opening reads, and the signing-in user's row), against a raw
//   open of the file with the same two reads. The company is closed after each run (not
//   timed, its mean printed as "close_ms"), so that each opening is a first one.
// - post_10_1m: the posting a person starts, the check before it (PrepareToPost without a
//   backup) and the posting controller, of a batch of 10 invoices of three lines each,
//   against the rows that posting writes written by raw SQLite (as bench_posting.cpp).
//   The company is opened once before the runs and checked once (not timed), as a clerk's
//   postings come after the opening; each batch is entered again before its run (not
//   timed).
//   Beside the ratio, the work the posting left behind it on other threads (the check of
//   the company file behind the work) against the posting's own: "behind_cpu_ms" and
//   "behind_read_MB" per posting (the process's CPU time and bytes read, less the posting
//   thread's, until the process is quiet again after the runs), "own_cpu_ms" and
//   "own_read_MB" the posting thread's.
// The opening's ratio compares wall time: the clerk waits for whatever the opening waits
// for, on this thread or another. The posting's compares the CPU time of the posting's
// thread (both sides work on one thread; a check the posting waited for ran on it before
// and would count as waiting now, which the wall time printed beside it shows).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "fixture.hpp"
#include "invoice_posting.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kVendors = klv::bench::sized(10000);
const int kInvoices = klv::bench::sized(1000000);
constexpr int kPosted = 10;
const klv::rt::Long kToday = klv::rt::date(4, 20, 2026);

const std::string& folder() { return klv::bench::work_folder("klvlargebench-"); }
fs::path company() { return fs::path(folder()) / "co1m"; }
std::string database() { return (company() / klvdata::CompanyDatabaseName).string(); }

// The company, made once (kept with KLV_BENCH_FOLDER): ready for posting, its vendors and
// posted invoices loaded by raw SQLite. Left closed.
void make_company() {
  using namespace klvdata;
  if (klv::bench::kept_folder() && fs::exists(company())) return;
  create_company(company(), NewCompany{"Bench Builders"});
  klv_bench::set_up_invoice_posting();
  close_company();

  sqlite3* d = klv::bench::open_for_loading(company());
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  klv::bench::add_supply_vendors(d, kVendors);
  sqlite3_stmt* i = klv::bench::prepare(d,
                                        "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, "
                                        "PayStatusFlag, ApprovedAmount, PreTaxAmount, Payments, Description, BatchNo, "
                                        "Posted, FPPosted, FPPostedLabel) "
                                        "VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, ?7, ?7, ?8, 'Materials for the site', "
                                        "'1', 1, 3, '3/26')");
  sqlite3_stmt* l = klv::bench::prepare(d,
                                        "INSERT INTO APDETAIL (InvoiceID, DetailID, DetailType, JobID, CostCode, "
                                        "ControlAccount, Amount, TotalAmount, Quantity, Description) "
                                        "VALUES (?1, ?2, 'Job', 'J1', '01-100M', '5100', ?3, ?3, 10000, "
                                        "'Lumber and fasteners')");
  sqlite3_stmt* g = klv::bench::prepare(d,
                                        "INSERT INTO GLTRANS (RecordID, VendorID, JournalCode, TransDate, Description, "
                                        "DebitCredit, Amount, AccountNumber, FiscalPeriod, FiscalPeriodLabel, JournalNo) "
                                        "VALUES (?1, ?2, 'A/P', ?3, ?4, ?5, ?6, ?7, 3, '3/26', ?8)");
  using klv::bench::step;
  for (int k = 1; k <= kInvoices; ++k) {
    const bool open = k % 10 == 0;
    const std::string no = "INV-" + std::to_string(k);
    const long cents = 30000 + (k % 997) * 3;
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(i, 4, kToday - 30 - k % 150);
    sqlite3_bind_int64(i, 5, kToday - k % 150);
    sqlite3_bind_text(i, 6, open ? "O" : "P", -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 7, cents);
    sqlite3_bind_int64(i, 8, open ? 0 : cents);
    step(i);
    for (int n = 0; n < 2; ++n) {
      sqlite3_bind_int(l, 1, k);
      sqlite3_bind_int64(l, 2, 2LL * k + n);
      sqlite3_bind_int64(l, 3, n == 0 ? cents / 2 : cents - cents / 2);
      step(l);
    }
    // The invoice's ledger rows: the expense and the payable.
    const std::string text = no + " Materials for the site";
    for (int n = 0; n < 2; ++n) {
      sqlite3_bind_int64(g, 1, 2LL * k + n);
      sqlite3_bind_int(g, 2, 1 + k % kVendors);
      sqlite3_bind_int64(g, 3, kToday - 30 - k % 150);
      sqlite3_bind_text(g, 4, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(g, 5, n == 0 ? "D" : "C", -1, SQLITE_STATIC);
      sqlite3_bind_int64(g, 6, cents);
      sqlite3_bind_text(g, 7, n == 0 ? "5100" : "2000", -1, SQLITE_STATIC);
      sqlite3_bind_int(g, 8, 1 + k / 100);
      step(g);
    }
  }
  klv::bench::exec(d, "COMMIT");
  klv::bench::exec(d, "ANALYZE");
  sqlite3_finalize(i);
  sqlite3_finalize(l);
  sqlite3_finalize(g);
  sqlite3_close(d);
}

// The raw connection the baseline works on (WAL, as the data layer's).
sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(database(), true);
  return h;
}

std::int64_t g_next_id = 0;

void enter_batch() {
  if (g_next_id == 0) {
    // A kept company holds the invoices of earlier runs' postings.
    klv_bench::Stmt top(raw_db(), "SELECT max(InvoiceID) FROM APINV");
    if (!top.row()) klv_bench::fail(raw_db(), "invoice ids");
    g_next_id = sqlite3_column_int64(top.s, 0) + 1;
  }
  klv_bench::enter_invoice_batch(raw_db(), kPosted, kVendors, g_next_id);
}

// The first window's data: the company's name (the settings row) and the user signing in.
void read_first_window(benchmark::State& state) {
  using namespace klvdata;
  USERFILE.clear();
  USR.UserID = "ADM";
  if (USERFILE.get(USERFILE.KeyUserID) != 0) state.SkipWithError("no user ADM");
  benchmark::DoNotOptimize(COMPANYNAME.str());
}

void Open(benchmark::State& state) {
  double closing_ms = 0;
  for (auto _ : state) {
    klvdata::open_company(company());
    read_first_window(state);
    state.PauseTiming();
    // The closing comes while whatever the opening left running still runs.
    const auto start = std::chrono::steady_clock::now();
    klvdata::close_company();
    closing_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["close_ms"] = closing_ms / static_cast<double>(state.iterations());
}

void RawOpen(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* d = nullptr;
    if (sqlite3_open_v2(database().c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_busy_timeout(d, 10000);
    {
      klv_bench::Stmt settings(d, "SELECT * FROM SYSTEMS ORDER BY _pos LIMIT 1");
      if (!settings.row()) klv_bench::fail(d, "settings");
      klv_bench::Stmt user(d, "SELECT * FROM USERFILE WHERE UserID = 'ADM'");
      if (!user.row()) klv_bench::fail(d, "user");
      benchmark::DoNotOptimize(sqlite3_column_text(settings.s, 1));
    }
    state.PauseTiming();
    sqlite3_close(d);
    state.ResumeTiming();
  }
}

bool g_open_for_posting = false;

void open_for_posting() {
  if (g_open_for_posting) return;
  g_open_for_posting = true;
  klvdata::open_company(company());
  klvdata::USERID = "ADM";
  if (klvmisc::PrePostCheck() != 0) std::abort();
}

// CPU seconds of the process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
double cpu_seconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Bytes read through the system's read calls by the process (/proc/self/io) or the calling
// thread (/proc/thread-self/io).
double read_bytes(const char* io) {
  std::ifstream in(io);
  std::string key;
  double value = 0;
  while (in >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

struct Usage {
  double process_cpu = cpu_seconds(RUSAGE_SELF), thread_cpu = cpu_seconds(RUSAGE_THREAD);
  double process_read = read_bytes("/proc/self/io"), thread_read = read_bytes("/proc/thread-self/io");
};

// Waits until the process's other threads have used no CPU time for half a second (at
// most a minute): the work a posting left behind it has ended.
void wait_until_quiet() {
  double before = cpu_seconds(RUSAGE_SELF) - cpu_seconds(RUSAGE_THREAD);
  for (int quiet = 0, n = 0; quiet < 2 && n < 240; ++n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const double now = cpu_seconds(RUSAGE_SELF) - cpu_seconds(RUSAGE_THREAD);
    quiet = now - before < 0.002 ? quiet + 1 : 0;
    before = now;
  }
}

void Post(benchmark::State& state) {
  open_for_posting();
  wait_until_quiet();
  const Usage start;
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch();
    klvdata::TAGQUE.free();
    klvdata::ToggleTag(klvdata::TAGQUE, 1);
    state.ResumeTiming();
    if (klvmisc::PrepareToPost(false) != 0) std::abort();
    klvdata::POSTTYPE = 9;
    klvmisc::PostUnasked();
    if (klvdata::POSTTYPE != 99) std::abort();
  }
  wait_until_quiet();  // the loop's timing has ended
  const Usage end;
  const double n = static_cast<double>(state.iterations()), mb = 1e6;
  const double own_cpu = end.thread_cpu - start.thread_cpu, own_read = end.thread_read - start.thread_read;
  state.counters["own_cpu_ms"] = own_cpu * 1000 / n;
  state.counters["own_read_MB"] = own_read / mb / n;
  state.counters["behind_cpu_ms"] = (end.process_cpu - start.process_cpu - own_cpu) * 1000 / n;
  state.counters["behind_read_MB"] = (end.process_read - start.process_read - own_read) / mb / n;
}

void RawPost(benchmark::State& state) {
  open_for_posting();
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch();
    state.ResumeTiming();
    klv_bench::raw_post_invoice_batch(raw_db());
  }
}

}  // namespace

int main(int argc, char** argv) {
  make_company();
  std::error_code ec;
  std::printf("company file %lld MB\n", static_cast<long long>(fs::file_size(database(), ec) / 1000000));
  std::fflush(stdout);
  klv::bench::compare_alternating("open_1m", "OpenCompany1m", Open, "RawOpen1m", RawOpen,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(5)->Unit(benchmark::kMillisecond);
                                  });
  klv::bench::compare_alternating("post_10_1m", "Post10Invoices1m", Post, "RawPost10Invoices1m", RawPost,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(10)->Unit(benchmark::kMillisecond);
                                  },
                                  klv::bench::Measure::Cpu);
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (raw_db()) sqlite3_close(raw_db());
  klv::bench::finish_run(g_open_for_posting);
  return status;
}
