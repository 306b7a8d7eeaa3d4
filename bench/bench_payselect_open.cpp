// The payment selection opening, headless, against the raw SQLite C API reading the same
// rows and figures, in the same run on the same company database, in alternating order:
// - payselect_open_30k: 30,000 open posted trade invoices of 200 vendors, each with two
//   job lines, listed without limits as the window opens: the list loaded (vendor name,
//   the invoice's figures, its job and cost code, its payments, attachments, the vendors'
//   EFT readiness, the totals) and sorted by vendor name. The raw side reads the same rows
//   and figures (the invoices with their vendors, their lines, payments and attachments in
//   four queries), works out each row and the totals and sorts the rows by name.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klvap/payments/PaySelectList.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"
#include "payselect_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

const int kInvoices = klv::bench::sized(30000);
constexpr int kVendors = 200;

klv::rt::Date as_of() { return klv::rt::date(6, 15, 2026); }

std::string temp_dir() { return klv_bench::temp_dir("klvpayopenbench"); }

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
                                     [](int v) { return "Vendor " + std::to_string((v * 7919) % 1000) + " Supply"; });
  exec("BEGIN IMMEDIATE");
  Stmt inv("INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, DiscountExpires, "
           "PayStatusFlag, ApprovedAmount, Discount, JobID) VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, 'O', ?7, ?8, ?9)");
  Stmt line("INSERT INTO APDETAIL (DetailID, InvoiceID, JobID, CostCode) VALUES (?1, ?2, ?3, ?4)");
  for (int k = 1; k <= kInvoices; ++k) {
    const std::string job = "J" + std::to_string(1 + k % 40);
    inv.i(1, k).i(2, 1 + k % kVendors).t(3, "T-" + std::to_string(k)).i(4, as_of() - 60 + k % 50)
        .i(5, as_of() - 20 + k % 40).i(6, as_of() - 5 + k % 10).i(7, 10000 + k % 997).i(8, k % 3 ? 0 : 150)
        .t(9, job)
        .run();
    line.i(1, 2 * k - 1).i(2, k).t(3, job).t(4, "01-100M").run();
    line.i(1, 2 * k).i(2, k).t(3, job).t(4, k % 5 ? "01-100M" : "02-200L").run();
  }
  exec("COMMIT");
}

void PaySelectOpen(benchmark::State& state) {
  make_company();
  klvap::PaySelection s;
  for (auto _ : state) {
    klvap::LoadPaySelectList(s);
    klvap::SortPaySelectList(s, 5, false, true, 0);
    if (s.Rows.records() != kInvoices) std::abort();
    benchmark::DoNotOptimize(s.TotalOpenAmount);
  }
}

// The same rows and figures by hand: the invoices with their vendor's name, open amount,
// retention, discount and selection; the cost code of the invoice's line on its job
// ("Multiple" for more than one); which invoices have payments and attachments; the
// totals; the rows sorted by vendor name.
void RawOpen(benchmark::State& state) {
  make_company();
  struct Row {
    std::int64_t id, vendor, invoice_date, due, discount_date;
    std::string name, number, job, code;
    std::int64_t open, retention, discount, selected;
    bool paid, attached;
  };
  for (auto _ : state) {
    Stmt list(
        "SELECT i.InvoiceID, i.VendorID, v.VendorName, i.InvoiceNo, i.InvoiceDate, i.DueDate, i.DiscountExpires, i.JobID, "
        "CAST(round((i.ApprovedAmount - i.Retention - i.Payments - i.DiscountTaken - i.PendingPayments - "
        "i.DiscountToBePosted) * 100) AS INTEGER), "
        "CAST(round((i.Retention - i.RetentionBillingsApplied - i.RetentionToBePosted) * 100) AS INTEGER), "
        "CASE WHEN i.DiscountExpires >= ?1 THEN CAST(round((i.Discount - i.DiscountTaken) * 100) AS INTEGER) ELSE 0 END, "
        "CAST(round((i.PendingPayments + i.RetentionToBePosted) * 100) AS INTEGER) "
        "FROM APINV i LEFT JOIN APVENDOR v ON v.VendorID = i.VendorID ORDER BY i.InvoiceID");
    Stmt lines("SELECT InvoiceID, JobID, CostCode FROM APDETAIL ORDER BY InvoiceID");
    Stmt paid("SELECT DISTINCT InvoiceID FROM APINVPMT");
    Stmt images("SELECT NumericID FROM IMAGES WHERE Type = 'APInv'");
    list.i(1, as_of());
    std::vector<Row> rows;
    rows.reserve(kInvoices);
    const auto text = [](sqlite3_stmt* st, int c) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      return t ? std::string(t) : std::string();
    };
    while (list.row()) {
      Row r{sqlite3_column_int64(list.s, 0), sqlite3_column_int64(list.s, 1), sqlite3_column_int64(list.s, 4),
            sqlite3_column_int64(list.s, 5), sqlite3_column_int64(list.s, 6), text(list.s, 2), text(list.s, 3),
            text(list.s, 7), std::string(), sqlite3_column_int64(list.s, 8), sqlite3_column_int64(list.s, 9),
            sqlite3_column_int64(list.s, 10), sqlite3_column_int64(list.s, 11), false, false};
      if (r.open == 0 && r.retention == 0 && r.discount == 0 && r.selected == 0) continue;
      rows.push_back(std::move(r));
    }
    // Rows are in invoice order: the lines, payments and attachments are matched to them.
    const auto find = [&](std::int64_t id) -> Row* {
      auto at = std::lower_bound(rows.begin(), rows.end(), id, [](const Row& r, std::int64_t v) { return r.id < v; });
      return at != rows.end() && at->id == id ? &*at : nullptr;
    };
    while (lines.row())
      if (Row* r = find(sqlite3_column_int64(lines.s, 0)); r && text(lines.s, 1) == r->job) {
        const std::string code = text(lines.s, 2);
        r->code = r->code.empty() ? (code.empty() ? " " : code) : "Multiple";
      }
    while (paid.row())
      if (Row* r = find(sqlite3_column_int64(paid.s, 0))) r->paid = true;
    while (images.row())
      if (Row* r = find(sqlite3_column_int64(images.s, 0))) r->attached = true;
    std::int64_t total_open = 0, total_ret = 0, total_disc = 0, total_sel = 0;
    for (const Row& r : rows) {
      total_open += r.open;
      total_ret += r.retention;
      total_disc += r.discount;
      total_sel += r.selected;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    if (rows.size() != static_cast<std::size_t>(kInvoices)) std::abort();
    benchmark::DoNotOptimize(total_open + total_ret + total_disc + total_sel);
  }
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("payselect_open_30k", "PaySelectOpen", PaySelectOpen, "RawPaySelectOpen", RawOpen,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); });
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
