// Importing purchase orders: a two-file purchase order source of 100,000 lines (20,000
// order lines and 80,000 detail lines, four to an order) read, checked (each record, then
// each order as a whole) and written as new orders, against a plain read of the same two
// files split on commas with prepared inserts of the same order and line rows in one
// transaction on raw SQLite:
// - import_po_100k.
// The import is timed from the first line read to the commit; the rows are removed untimed
// after each run. Before the timed runs the peak memory (resident set) of one import is
// printed, for 2,000 and for 20,000 orders, each measured in a process of its own, so that
// memory growing with the file shows.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klvap/interchange/POImportWrite.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
using namespace klvap::interchange;

const int kOrders = klv::bench::sized(20000);
constexpr int kLinesEach = 4;

std::string temp_dir() { return klv_bench::temp_dir("klvpoimportbench"); }
std::string header_file(int orders) { return temp_dir() + "/orders" + std::to_string(orders) + ".csv"; }
std::string detail_file(int orders) { return temp_dir() + "/lines" + std::to_string(orders) + ".csv"; }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

void write_files(int orders) {
  std::ofstream h(header_file(orders), std::ios::binary), d(detail_file(orders), std::ios::binary);
  for (int i = 1; i <= orders; ++i) {
    h << i << ',' << (i % 2 + 1) << ",\"PO-" << i << "\",400,32,432\r\n";
    for (int l = 0; l < kLinesEach; ++l)
      d << i << ",\"Line " << l << " of order " << i << "\",4,25,100,G," << (l % 2 ? "5100" : "5200") << "\r\n";
  }
}

void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  exec("BEGIN IMMEDIATE");
  exec("INSERT INTO APVENDOR (VendorID, VendorName, Active, APAccount) VALUES (1, 'Acme Supply', 1, '2000'), "
       "(2, 'Ridge Lumber', 1, '2000')");
  exec("INSERT INTO GLMASTER (Account, Description) VALUES ('5100', 'Supplies'), ('5200', 'Freight')");
  exec("COMMIT");
  write_files(kOrders);
  write_files(kOrders / 10);
}

void clear_orders() {
  exec("DELETE FROM PODETAIL");
  exec("DELETE FROM POMASTER");
}

long count_lines() {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw_db(), "SELECT count(*) FROM PODETAIL", -1, &s, nullptr);
  const long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

// Reads, checks and writes the files of `orders` orders.
void import_orders(int orders) {
  POSourceLayout layout;
  layout.Format = "C";
  layout.FileType = TwoSeparateFiles;
  layout.Map = FieldMap::Load(Family::PurchaseOrder, "PO00VI00PN00PT00TA00PA00####PO00DE00QO00UP00AM00DT00AC00");
  CompanyPOLookups lookups;
  POImportCheck check(lookups);
  POFileLines headers(header_file(orders)), details(detail_file(orders));
  POReading r = ReadPurchaseOrderFiles(layout, headers, &details, check, klv::rt::today());
  CheckImportedOrders(r, lookups, check.LinkedByNumber());
  if (!r.Errors.empty() || r.Orders.size() != static_cast<std::size_t>(orders) ||
      r.Details.size() != static_cast<std::size_t>(orders) * kLinesEach) {
    std::fprintf(stderr, "%zu errors, first: %s\n", r.Errors.size(), r.Errors.empty() ? "" : r.Errors[0].Text.c_str());
    std::abort();
  }
  if (const std::string e = WriteImportedOrders(r, TwoSeparateFiles, 5); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    std::abort();
  }
}

void ImportOrders(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    import_orders(kOrders);
    state.PauseTiming();
    if (count_lines() != kOrders * kLinesEach) std::abort();
    clear_orders();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kOrders * (kLinesEach + 1));
}

void RawImportOrders(benchmark::State& state) {
  open_company();
  sqlite3_stmt* order = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO POMASTER (POID, VendorID, SortVendorID, PONumber, SortPONumber, PreTaxAmount, "
                     "TaxAmount, POAmount, TaxRate, Taxable, Active) VALUES (?1, ?2, ?2, ?3, ?3, ?4, ?5, ?6, 8, 1, 1)",
                     -1, SQLITE_PREPARE_PERSISTENT, &order, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO PODETAIL (DetailID, POID, SequenceNo, Description, QtyOrdered, UnitPrice, "
                     "TotalAmount, DetailType, Account, Taxable) VALUES (?1, ?2, ?1, ?3, ?4, ?5, ?6, 'G/L Account', ?7, 1)",
                     -1, SQLITE_PREPARE_PERSISTENT, &line, nullptr);
  std::vector<std::string> f;
  for (auto _ : state) {
    exec("BEGIN IMMEDIATE");
    std::ifstream h(header_file(kOrders), std::ios::binary), d(detail_file(kOrders), std::ios::binary);
    std::string text;
    while (std::getline(h, text)) {
      klv_bench::split(text, f);
      sqlite3_bind_int64(order, 1, std::stoll(f[0]));
      sqlite3_bind_int64(order, 2, std::stoll(f[1]));
      sqlite3_bind_text(order, 3, f[2].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(order, 4, std::stoll(f[3]) * 100);
      sqlite3_bind_int64(order, 5, std::stoll(f[4]) * 100);
      sqlite3_bind_int64(order, 6, std::stoll(f[5]) * 100);
      if (sqlite3_step(order) != SQLITE_DONE) std::abort();
      sqlite3_reset(order);
    }
    long id = 0;
    while (std::getline(d, text)) {
      klv_bench::split(text, f);
      sqlite3_bind_int64(line, 1, ++id);
      sqlite3_bind_int64(line, 2, std::stoll(f[0]));
      sqlite3_bind_text(line, 3, f[1].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(line, 4, std::stoll(f[2]) * 10000);
      sqlite3_bind_double(line, 5, std::stod(f[3]));
      sqlite3_bind_int64(line, 6, std::stoll(f[4]) * 100);
      sqlite3_bind_text(line, 7, f[6].c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(line) != SQLITE_DONE) std::abort();
      sqlite3_reset(line);
    }
    exec("COMMIT");
    state.PauseTiming();
    if (count_lines() != kOrders * kLinesEach) std::abort();
    clear_orders();
    state.ResumeTiming();
  }
  sqlite3_finalize(order);
  sqlite3_finalize(line);
  state.SetItemsProcessed(state.iterations() * kOrders * (kLinesEach + 1));
}

// The peak resident memory of one import of `orders` orders, in KB, measured in a child
// process that opens the company itself, so that nothing else the program holds counts
// (0 when the import failed).
long peak_memory_kb(int orders) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipefd[0]);
    klvdata::open_company(temp_dir() + "/co");
    USERID = "ADM";
    import_orders(orders);
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const long kb = u.ru_maxrss;
    if (::write(pipefd[1], &kb, sizeof kb) != sizeof kb) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipefd[1]);
  long kb = 0;
  if (::read(pipefd[0], &kb, sizeof kb) != sizeof kb) kb = 0;
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  clear_orders();
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  open_company();
  close_company();
  const long small = peak_memory_kb(kOrders / 10), large = peak_memory_kb(kOrders);
  std::printf("peak_memory_kb_2k_orders %ld\npeak_memory_kb_20k_orders %ld\n", small, large);
  if (small == 0 || large == 0) return 1;
  klvdata::open_company(temp_dir() + "/co");
  USERID = "ADM";
  auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
  klv::bench::compare_alternating("import_po_100k", "ImportOrders", ImportOrders, "RawImportOrders", RawImportOrders,
                                  setup);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
