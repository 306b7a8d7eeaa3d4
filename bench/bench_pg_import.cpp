// Imports into a company database on the server, against hand-written libpq doing the same
// writing on the same database over a connection of its own, run in alternating order:
// - pg_import_invoices_10k, pg_import_invoices_100k: a two-file invoice source of 10,000
//   and of 100,000 lines (invoices of four detail lines each, a fifth of the lines header
//   lines) read, checked and written into a batch, against a plain read of the same two
//   files split on commas and the same invoice and line rows sent as multi-row INSERTs
//   (prepared, 100 rows a statement) in one transaction;
// - pg_import_po_10k, pg_import_po_100k: a two-file purchase order source of as many lines
//   read, checked (each record, then each order as a whole) and written as new orders,
//   against the same order and line rows sent so by hand.
// Two sizes of each, so that a cost per row that grows with the file shows (each run's
// items_per_second counts the file's lines).
// The import is timed from the first line read to the commit; the rows are removed untimed
// after each run (and the tables vacuumed, so that each run starts from the same tables).
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for the benchmarks named bench_pg*).
#include <libpq-fe.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "klvap/interchange/InvoiceImportFiles.hpp"
#include "klvap/interchange/InvoiceImportWrite.hpp"
#include "klvap/interchange/POImportWrite.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "pg_bench.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
using namespace klvap::interchange;
namespace fs = std::filesystem;

constexpr int kLinesEach = 4;
constexpr int kRowsPerInsert = 100;
// Headers (invoices or orders) of the small and the large file: 10,000 and 100,000 lines.
const int kSmall = klv::bench::sized(2000);
const int kLarge = klv::bench::sized(20000);

std::string temp_dir() { return klv_bench::temp_dir("klvpgimport"); }

ServerDatabase server() { return klv_bench::pg_server("bench_pg_import", "klv_bench_import_"); }

using klv_bench::pg_fail;

// The raw connection the same work runs on.
PGconn* raw() {
  static PGconn* c = klv_bench::pg_connect(server());
  return c;
}

void exec(const std::string& sql) { klv_bench::pg_exec(raw(), sql); }

long count(const char* table) {
  PGresult* r = PQexec(raw(), (std::string("SELECT count(*) FROM \"") + table + "\"").c_str());
  const long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  return n;
}

std::string invoice_headers(int n) { return temp_dir() + "/invoices" + std::to_string(n) + ".csv"; }
std::string invoice_details(int n) { return temp_dir() + "/invoice_lines" + std::to_string(n) + ".csv"; }
std::string order_headers(int n) { return temp_dir() + "/orders" + std::to_string(n) + ".csv"; }
std::string order_details(int n) { return temp_dir() + "/order_lines" + std::to_string(n) + ".csv"; }

void write_files(int n) {
  std::ofstream h(invoice_headers(n), std::ios::binary), d(invoice_details(n), std::ios::binary);
  for (int i = 1; i <= n; ++i) {
    h << i << ',' << (i % 2 + 1) << ",\"INV-" << i << "\",T, 5/ 7/2024,8,408\r\n";
    for (int l = 0; l < kLinesEach; ++l)
      d << i << ',' << (l % 2 ? "5100" : "5200") << ",100,\"Line " << l << " of invoice " << i << "\"\r\n";
  }
  std::ofstream oh(order_headers(n), std::ios::binary), od(order_details(n), std::ios::binary);
  for (int i = 1; i <= n; ++i) {
    oh << i << ',' << (i % 2 + 1) << ",\"PO-" << i << "\",400,32,432\r\n";
    for (int l = 0; l < kLinesEach; ++l)
      od << i << ",\"Line " << l << " of order " << i << "\",4,25,100,G," << (l % 2 ? "5100" : "5200") << "\r\n";
  }
}

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  NewCompany nc{"Bench Builders"};
  nc.server = server();
  create_company(fs::path(temp_dir()) / "co", nc);
  USERID = "ADM";
  APBATCH.clear();
  APB.BatchID = 1;
  APB.Description = "Imports";
  APB.UserID = "ADM";
  APB.SortID = 1;
  klv_bench::must(APBATCH.add());
  for (int v = 1; v <= 2; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = v == 1 ? "Acme Supply" : "Ridge Lumber";
    APV.Active = 1;
    APV.APAccount = "2000";
    klv_bench::must(APVENDOR.add());
  }
  for (const char* a : {"5100", "5200"}) {
    GLMASTER.clear();
    GLM.Account = a;
    GLM.Description = a[1] == '1' ? "Supplies" : "Freight";
    klv_bench::must(GLMASTER.add());
  }
  write_files(kSmall);
  write_files(kLarge);
  exec("ANALYZE");
}

// Rows sent as multi-row INSERTs of kRowsPerInsert rows, each statement prepared once (a
// last, shorter statement for the rows left), text parameters.
class MultiInsert {
public:
  MultiInsert(std::string head, std::string row_values, int params)
      : head_(std::move(head)), row_(std::move(row_values)), params_(params) {}
  void add(std::vector<std::string> row) {
    for (auto& v : row) values_.push_back(std::move(v));
    if (++rows_ == kRowsPerInsert) flush();
  }
  void flush() {
    if (rows_ == 0) return;
    const std::string& name = prepared(rows_);
    std::vector<const char*> v;
    for (const std::string& s : values_) v.push_back(s.c_str());
    PGresult* r = PQexecPrepared(raw(), name.c_str(), static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) pg_fail(raw(), head_);
    PQclear(r);
    values_.clear();
    rows_ = 0;
  }

private:
  const std::string& prepared(int rows) {
    auto& name = names_[rows];
    if (name.empty()) {
      static int serial = 0;
      name = "m" + std::to_string(++serial);
      std::string sql = head_ + " VALUES ";
      for (int r = 0; r < rows; ++r) {
        std::string one = row_;
        // $1..$n of the row pattern become the row's own parameters.
        for (int p = params_; p >= 1; --p) {
          const std::string from = "$" + std::to_string(p), to = "$" + std::to_string(r * params_ + p);
          for (std::size_t at = one.find(from); at != std::string::npos; at = one.find(from, at + to.size())) {
            if (at + from.size() < one.size() && std::isdigit(static_cast<unsigned char>(one[at + from.size()]))) {
              at += from.size();
              continue;
            }
            one.replace(at, from.size(), to);
          }
        }
        sql += (r ? ", " : "") + one;
      }
      PGresult* p = PQprepare(raw(), name.c_str(), sql.c_str(), 0, nullptr);
      if (PQresultStatus(p) != PGRES_COMMAND_OK) pg_fail(raw(), sql);
      PQclear(p);
    }
    return name;
  }
  std::string head_, row_;
  int params_;
  int rows_ = 0;
  std::vector<std::string> values_;
  std::map<int, std::string> names_;
};

// Removes the rows a run wrote, and their dead rows with them, so that each run starts
// from the same tables (the reservations' dead rows too).
void clear(const char* lines, const char* heads) {
  exec(std::string("DELETE FROM \"") + lines + "\"");
  exec(std::string("DELETE FROM \"") + heads + "\"");
  exec(std::string("VACUUM ANALYZE \"") + lines + "\", \"" + heads + "\", \"_klv_reserved\"");
}

std::string cents(const std::string& whole) { return std::to_string(std::stoll(whole) * 100); }

void report_per_row(benchmark::State& state, int headers) {
  state.SetItemsProcessed(state.iterations() * headers * (kLinesEach + 1));
}

// ---------------------------------------------------------------- invoices

template <bool Large>
void ImportInvoices(benchmark::State& state) {
  const int n = Large ? kLarge : kSmall;
  make_company();
  InvoiceSourceLayout layout;
  layout.Format = "C";
  layout.FileType = TwoSeparateFiles;
  layout.Map = FieldMap::Load(Family::Invoice, "I00V00#00T00D00X00A00###I00G00A00D00");
  ImportTarget target;
  target.BatchID = 1;
  target.FileType = TwoSeparateFiles;
  for (auto _ : state) {
    CompanyInvoiceLookups lookups;
    FileLines headers(invoice_headers(n)), details(invoice_details(n));
    InvoiceReading r = ReadInvoiceFiles(layout, headers, &details, lookups, klv::rt::today());
    if (!r.Errors.empty() || r.Details.size() != static_cast<std::size_t>(n) * kLinesEach) std::abort();
    if (const ImportWritten w = WriteImportedBatch(r, target, klv::rt::today()); !w.error.empty()) {
      std::fprintf(stderr, "%s\n", w.error.c_str());
      std::abort();
    }
    state.PauseTiming();
    if (count("APDETB") != n * kLinesEach) std::abort();
    clear("APDETB", "APINVB");
    state.ResumeTiming();
  }
  report_per_row(state, n);
}

template <bool Large>
void RawImportInvoices(benchmark::State& state) {
  const int n = Large ? kLarge : kSmall;
  make_company();
  const std::string invoice_date = std::to_string(klv::rt::date(5, 7, 2024));
  std::vector<std::string> f;
  for (auto _ : state) {
    exec("BEGIN");
    MultiInsert inv("INSERT INTO \"APINVB\" (\"InvoiceID\", \"BatchNo\", \"VendorID\", \"InvoiceNo\", \"Type\", "
                    "\"InvoiceDate\", \"Tax\", \"ApprovedAmount\", \"PreTaxAmount\", \"PayStatusFlag\")",
                    "($1, '1', $2, $3, $4, $5, $6, $7, $8, 'O')", 8);
    MultiInsert line("INSERT INTO \"APDETB\" (\"DetailID\", \"InvoiceID\", \"ControlAccount\", \"Amount\", "
                     "\"TaxAmount\", \"TotalAmount\", \"Description\", \"DetailType\")",
                     "($1, $2, $3, $4, $5, $6, $7, 'G/L Account')", 7);
    std::ifstream h(invoice_headers(n), std::ios::binary), d(invoice_details(n), std::ios::binary);
    std::string text;
    while (std::getline(h, text)) {
      klv_bench::split(text, f);
      inv.add({f[0], f[1], f[2], f[3], invoice_date, cents(f[5]), cents(f[6]),
               std::to_string((std::stoll(f[6]) - std::stoll(f[5])) * 100)});
    }
    inv.flush();
    long id = 0;
    while (std::getline(d, text)) {
      klv_bench::split(text, f);
      line.add({std::to_string(++id), f[0], f[1], cents(f[2]), "200", std::to_string(std::stoll(f[2]) * 100 + 200),
                f[3]});
    }
    line.flush();
    exec("COMMIT");
    state.PauseTiming();
    if (count("APDETB") != n * kLinesEach) std::abort();
    clear("APDETB", "APINVB");
    state.ResumeTiming();
  }
  report_per_row(state, n);
}

// ---------------------------------------------------------------- purchase orders

template <bool Large>
void ImportOrders(benchmark::State& state) {
  const int n = Large ? kLarge : kSmall;
  make_company();
  POSourceLayout layout;
  layout.Format = "C";
  layout.FileType = TwoSeparateFiles;
  layout.Map = FieldMap::Load(Family::PurchaseOrder, "PO00VI00PN00PT00TA00PA00####PO00DE00QO00UP00AM00DT00AC00");
  for (auto _ : state) {
    CompanyPOLookups lookups;
    POImportCheck check(lookups);
    POFileLines headers(order_headers(n)), details(order_details(n));
    POReading r = ReadPurchaseOrderFiles(layout, headers, &details, check, klv::rt::today());
    CheckImportedOrders(r, lookups, check.LinkedByNumber());
    if (!r.Errors.empty() || r.Details.size() != static_cast<std::size_t>(n) * kLinesEach) {
      std::fprintf(stderr, "%zu errors, first: %s\n", r.Errors.size(), r.Errors.empty() ? "" : r.Errors[0].Text.c_str());
      std::abort();
    }
    if (const std::string e = WriteImportedOrders(r, TwoSeparateFiles, 5); !e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      std::abort();
    }
    state.PauseTiming();
    if (count("PODETAIL") != n * kLinesEach) std::abort();
    clear("PODETAIL", "POMASTER");
    state.ResumeTiming();
  }
  report_per_row(state, n);
}

template <bool Large>
void RawImportOrders(benchmark::State& state) {
  const int n = Large ? kLarge : kSmall;
  make_company();
  std::vector<std::string> f;
  for (auto _ : state) {
    exec("BEGIN");
    MultiInsert order("INSERT INTO \"POMASTER\" (\"POID\", \"VendorID\", \"SortVendorID\", \"PONumber\", "
                      "\"SortPONumber\", \"PreTaxAmount\", \"TaxAmount\", \"POAmount\", \"TaxRate\", \"Taxable\", "
                      "\"Active\")",
                      "($1, $2, $2, $3, $3, $4, $5, $6, 8, 1, 1)", 6);
    MultiInsert line("INSERT INTO \"PODETAIL\" (\"DetailID\", \"POID\", \"SequenceNo\", \"Description\", "
                     "\"QtyOrdered\", \"UnitPrice\", \"TotalAmount\", \"DetailType\", \"Account\", \"Taxable\")",
                     "($1, $2, $1, $3, $4, $5, $6, 'G/L Account', $7, 1)", 7);
    std::ifstream h(order_headers(n), std::ios::binary), d(order_details(n), std::ios::binary);
    std::string text;
    while (std::getline(h, text)) {
      klv_bench::split(text, f);
      order.add({f[0], f[1], f[2], cents(f[3]), cents(f[4]), cents(f[5])});
    }
    order.flush();
    long id = 0;
    while (std::getline(d, text)) {
      klv_bench::split(text, f);
      line.add({std::to_string(++id), f[0], f[1], std::to_string(std::stoll(f[2]) * 10000), f[3], cents(f[4]), f[6]});
    }
    line.flush();
    exec("COMMIT");
    state.PauseTiming();
    if (count("PODETAIL") != n * kLinesEach) std::abort();
    clear("PODETAIL", "POMASTER");
    state.ResumeTiming();
  }
  report_per_row(state, n);
}

void once(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); }

}  // namespace

int main(int argc, char** argv) {
  using klv::bench::compare_alternating;
  compare_alternating("pg_import_invoices_10k", "ImportInvoices10k", ImportInvoices<false>, "RawImportInvoices10k",
                      RawImportInvoices<false>, once);
  compare_alternating("pg_import_invoices_100k", "ImportInvoices100k", ImportInvoices<true>, "RawImportInvoices100k",
                      RawImportInvoices<true>, once);
  compare_alternating("pg_import_po_10k", "ImportOrders10k", ImportOrders<false>, "RawImportOrders10k",
                      RawImportOrders<false>, once);
  compare_alternating("pg_import_po_100k", "ImportOrders100k", ImportOrders<true>, "RawImportOrders100k",
                      RawImportOrders<true>, once);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  const std::string path = server_database_path(server());
  close_company();
  PQfinish(raw());
  klv::db::drop_server_database(path);
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
