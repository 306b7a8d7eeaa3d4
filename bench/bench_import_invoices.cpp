// Importing invoices: a two-file invoice source of 100,000 lines (20,000 header lines and
// 80,000 detail lines, each invoice of four lines) read, checked and written into a batch,
// against a plain read of the same two files split on commas with prepared inserts of the
// same invoice and line rows in one transaction on raw SQLite:
// - import_invoices_100k.
// The import is timed from the first line read to the commit (the reading with its checks
// against the company's vendors and accounts, the writing with its completion of each
// invoice); the rows are removed untimed after each run.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "klvap/interchange/InvoiceImportFiles.hpp"
#include "klvap/interchange/InvoiceImportWrite.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
using namespace klvap::interchange;

// Both benchmarks share one company database and one pair of CSV files, which open_company creates
// on its first call. ImportInvoices reads the files through the lookups and hands the reading to
// WriteImportedBatch, while RawImportInvoices splits the lines and binds the fields straight to
// two prepared inserts. After each iteration, with the timer paused, both count the detail rows,
// abort on a wrong number and empty the tables, so the next iteration starts level. main closes
// the company and deletes the directory after the last run.
const int kInvoices = klv::bench::sized(20000);
// The header amounts in open_company rest on this: four lines of 100 plus 8 tax make 408.
constexpr int kLinesEach = 4;

std::string temp_dir() { return klv_bench::temp_dir("klvimportbench"); }
std::string header_file() { return temp_dir() + "/headers.csv"; }
std::string detail_file() { return temp_dir() + "/details.csv"; }

// The handle is opened on first use and kept, so the first call has to come after create_company
// has made the database.
sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

void open_company() {
  static bool done = false;
  // Both benchmarks call this, but the company and files may be created just once.
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  exec("BEGIN IMMEDIATE");
  exec("INSERT INTO APBATCH (BatchID, Description, UserID, SortID) VALUES (1, 'Imports', 'ADM', 1)");
  // Vendors 1 and 2 are the ones the header lines name through i % 2 + 1, and the accounts below
  // are the two the detail lines use. Without them the import's checks would report errors and the
  // run would abort.
  exec("INSERT INTO APVENDOR (VendorID, VendorName, Active, APAccount) VALUES (1, 'Acme Supply', 1, '2000'), "
       "(2, 'Ridge Lumber', 1, '2000')");
  exec("INSERT INTO GLMASTER (Account, Description) VALUES ('5100', 'Supplies'), ('5200', 'Freight')");
  exec("COMMIT");
  std::ofstream h(header_file(), std::ios::binary), d(detail_file(), std::ios::binary);
  for (int i = 1; i <= kInvoices; ++i) {
    // The first column, i, ties a header to its detail lines, which repeat it.
    h << i << ',' << (i % 2 + 1) << ",\"INV-" << i << "\",T, 5/ 7/2024,8,408\r\n";
    for (int l = 0; l < kLinesEach; ++l)
      d << i << ',' << (l % 2 ? "5100" : "5200") << ",100,\"Line " << l << " of invoice " << i << "\"\r\n";
  }
}

void clear_batch() {
  exec("DELETE FROM APDETB");
  exec("DELETE FROM APINVB");
}

long count_lines() {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw_db(), "SELECT count(*) FROM APDETB", -1, &s, nullptr);
  // A failed query gives -1, which no expected count equals, so the callers abort.
  const long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

void ImportInvoices(benchmark::State& state) {
  open_company();
  InvoiceSourceLayout layout;
  layout.Format = "C";
  layout.FileType = TwoSeparateFiles;
  layout.Map = FieldMap::Load(Family::Invoice, "I00V00#00T00D00X00A00###I00G00A00D00");
  ImportTarget target;
  // The batch that open_company inserted.
  target.BatchID = 1;
  target.FileType = TwoSeparateFiles;
  for (auto _ : state) {
    // Lookups and file readers are made anew inside the loop, so their cost counts in every
    // iteration.
    CompanyInvoiceLookups lookups;
    FileLines headers(header_file()), details(detail_file());
    InvoiceReading r = ReadInvoiceFiles(layout, headers, &details, lookups, klv::rt::today());
    if (!r.Errors.empty() || r.Details.size() != static_cast<std::size_t>(kInvoices * kLinesEach)) std::abort();
    if (!WriteImportedBatch(r, target, klv::rt::today()).error.empty()) std::abort();
    state.PauseTiming();
    if (count_lines() != kInvoices * kLinesEach) std::abort();
    clear_batch();
    state.ResumeTiming();
  }
  // An invoice counts as five items, its header and four lines: 20,000 * 5 = 100,000.
  state.SetItemsProcessed(state.iterations() * kInvoices * (kLinesEach + 1));
}

void RawImportInvoices(benchmark::State& state) {
  open_company();
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, InvoiceNo, Type, InvoiceDate, Tax, "
                     "ApprovedAmount, PreTaxAmount, PayStatusFlag) VALUES (?1, '1', ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'O')",
                     -1, SQLITE_PREPARE_PERSISTENT, &inv, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO APDETB (DetailID, InvoiceID, ControlAccount, Amount, TaxAmount, TotalAmount, "
                     "Description, DetailType) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'G/L Account')",
                     -1, SQLITE_PREPARE_PERSISTENT, &line, nullptr);
  std::vector<std::string> f;
  for (auto _ : state) {
    // One transaction spans both files; without it SQLite would commit after every insert.
    exec("BEGIN IMMEDIATE");
    std::ifstream h(header_file(), std::ios::binary), d(detail_file(), std::ios::binary);
    std::string text;
    while (std::getline(h, text)) {
      klv_bench::split(text, f);
      sqlite3_bind_int64(inv, 1, std::stoll(f[0]));
      sqlite3_bind_int64(inv, 2, std::stoll(f[1]));
      // SQLITE_TRANSIENT makes SQLite copy the text, since the next split reuses f.
      sqlite3_bind_text(inv, 3, f[2].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(inv, 4, f[3].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(inv, 5, klv::rt::date(5, 7, 2024));
      // Amounts are bound as whole hundredths: tax 8 becomes 800, the approved 408 becomes 40800,
      // and the pre-tax amount is 408 - 8 = 400, so 40000.
      sqlite3_bind_int64(inv, 6, std::stoll(f[5]) * 100);
      sqlite3_bind_int64(inv, 7, std::stoll(f[6]) * 100);
      sqlite3_bind_int64(inv, 8, (std::stoll(f[6]) - std::stoll(f[5])) * 100);
      if (sqlite3_step(inv) != SQLITE_DONE) std::abort();
      // A stepped statement has to be reset before it takes new bindings.
      sqlite3_reset(inv);
    }
    // Numbering restarts at 1 in each iteration, which relies on clear_batch having removed the
    // earlier rows.
    long id = 0;
    while (std::getline(d, text)) {
      klv_bench::split(text, f);
      sqlite3_bind_int64(line, 1, ++id);
      sqlite3_bind_int64(line, 2, std::stoll(f[0]));
      sqlite3_bind_text(line, 3, f[1].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(line, 4, std::stoll(f[2]) * 100);
      // The 8 of tax spread over four lines is 2.00 each, so a line of 10000 totals 10200.
      sqlite3_bind_int64(line, 5, 200);
      sqlite3_bind_int64(line, 6, std::stoll(f[2]) * 100 + 200);
      sqlite3_bind_text(line, 7, f[3].c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(line) != SQLITE_DONE) std::abort();
      sqlite3_reset(line);
    }
    exec("COMMIT");
    state.PauseTiming();
    if (count_lines() != kInvoices * kLinesEach) std::abort();
    clear_batch();
    state.ResumeTiming();
  }
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  state.SetItemsProcessed(state.iterations() * kInvoices * (kLinesEach + 1));
}

}  // namespace

int main(int argc, char** argv) {
  auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
  klv::bench::compare_alternating("import_invoices_100k", "ImportInvoices", ImportInvoices, "RawImportInvoices",
                                  RawImportInvoices, setup);
  // The result is kept so that the cleanup below runs before it is returned.
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, so rc still reaches the
  // caller.
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
