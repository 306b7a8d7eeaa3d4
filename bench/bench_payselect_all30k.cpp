// Select All of the payment selection as the desktop runs it, headless, against the raw
// SQLite C API making the same row changes, in the same run on the same company database,
// in alternating order:
// - payselect_select_all_30k: 30,000 open posted trade invoices of 200 vendors, each with
//   two job lines (a third of them with a discount to take), listed without limits; five
//   vendors have an important note, shown (and answered) as the run meets them. Every
//   invoice is selected in full with a printed check: the invoice's pending totals, each
//   line's pending amount and share of the discount, one pending payment row for the job
//   and one share row for each line; then the list is loaded again and sorted. Before each
//   run the selections are undone (not timed). The raw side makes the same changes in one
//   transaction and reloads nothing.
//   Each side runs four times, alternating, and its fastest run counts: the first run of
//   either side is the slower by up to half (the database's pages not yet cached), and one
//   run a side gave 0.24 to 0.35 at loads of 11 to 40.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "bench_company.hpp"
#include "payselect_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

const int kInvoices = klv::bench::sized(30000);
constexpr int kVendors = 200;
constexpr int kNotes = 5;

klv::rt::Date as_of() { return klv::rt::date(6, 15, 2026); }

std::string temp_dir() { return klv_bench::temp_dir("klvpayall30bench"); }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

struct Stmt : klv_bench::Stmt {
  explicit Stmt(const char* sql) : klv_bench::Stmt(raw_db(), sql) {}
};

using klv_bench::must;

// The invoice's approved amount in cents, its first line's share and its discount.
std::int64_t approved(int k) { return 10000 + k % 997; }
std::int64_t first_line(int k) { return approved(k) / 3; }
std::int64_t discount(int k) { return k % 3 ? 0 : 150; }

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  klv_bench::start_payselect_company(temp_dir(), as_of(), kVendors,
                                     [](int v) { return "Vendor " + std::to_string((v * 7919) % 1000) + " Supply"; });
  for (int n = 1; n <= kNotes; ++n) {
    NOTES.clear();
    NOTE.VendorID = static_cast<klv::rt::ULong>(n * 37);
    NOTE.Heading = "Call first";
    NOTE.Note = "Call the office before any check is cut for this vendor.";
    NOTE.RemindFlags = "B";
    must(NOTES.add());
  }
  exec("BEGIN IMMEDIATE");
  Stmt inv("INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, DiscountExpires, "
           "PayStatusFlag, ApprovedAmount, Discount, JobID) VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, 'O', ?7, ?8, ?9)");
  Stmt line("INSERT INTO APDETAIL (DetailID, InvoiceID, DetailType, JobID, CostCode, TotalAmount) "
            "VALUES (?1, ?2, 'Job', ?3, ?4, ?5)");
  for (int k = 1; k <= kInvoices; ++k) {
    const std::string job = "J" + std::to_string(1 + k % 40);
    inv.i(1, k).i(2, 1 + k % kVendors).t(3, "T-" + std::to_string(k)).i(4, as_of() - 60 + k % 50)
        .i(5, as_of() - 20 + k % 40).i(6, as_of() + k % 10).i(7, approved(k)).i(8, discount(k)).t(9, job)
        .run();
    line.i(1, 2 * k - 1).i(2, k).t(3, job).t(4, "01-100M").i(5, first_line(k)).run();
    line.i(1, 2 * k).i(2, k).t(3, job).t(4, "02-200L").i(5, approved(k) - first_line(k)).run();
  }
  exec("COMMIT");
}

// Undoes every selection (not timed).
void unselect() {
  exec("BEGIN IMMEDIATE");
  exec("UPDATE APINV SET PendingPayments = 0, DiscountToBePosted = 0, RetentionToBePosted = 0, PendingCoPayee = 0, "
       "PendingHandCheck = '', PendingHandCheckDate = 0, PendingCheckingAccount = ''");
  exec("UPDATE APDETAIL SET PendingPayments = 0, CoPayee = 0");
  exec("DELETE FROM APINVPMT");
  exec("DELETE FROM APDETPMT");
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
    s.ShownNotes.clear();
    std::vector<std::string> skipped, warned;
    // The vendors' notes are shown as the run meets them, each answered.
    klv::ui::ScriptDriver answers;
    for (int n = 0; n < kNotes; ++n) answers.answer("&OK", "Call first");
    state.ResumeTiming();
    klvap::PaySelectAll(s, 0, 0, skipped, warned);
    state.PauseTiming();
    answers.verify_done();
    if (s.TotalOpenAmount != 0 || s.DataMismatchFound != 0) std::abort();
    state.ResumeTiming();
  }
}

// The same changes by hand, in one transaction: per invoice its pending totals (the
// discount taken while it has not expired), its earlier pending rows deleted, per line its
// pending amount and share of the discount (the last line takes what rounding left), one
// pending payment row for the job and a share row for each line.
void Raw(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    unselect();
    state.ResumeTiming();
    exec("BEGIN IMMEDIATE");
    Stmt list("SELECT InvoiceID, VendorID, CAST(round((ApprovedAmount - Retention - Payments - DiscountTaken) * 100) "
              "AS INTEGER), CAST(round((Discount - DiscountTaken) * 100) AS INTEGER), DiscountExpires, JobID "
              "FROM APINV WHERE PayStatusFlag = 'O' ORDER BY InvoiceID");
    Stmt lines("SELECT DetailID, CAST(round((TotalAmount - Payments) * 100) AS INTEGER) FROM APDETAIL "
               "WHERE InvoiceID = ?1 ORDER BY DetailID");
    Stmt pending("UPDATE APINV SET PendingPayments = ?2 / 100.0, DiscountToBePosted = ?3 / 100.0, PendingHandCheck = '', "
                 "PendingHandCheckDate = 0, PendingCheckingAccount = '', PendingCoPayee = 0 WHERE InvoiceID = ?1");
    Stmt drop("DELETE FROM APINVPMT WHERE InvoiceID = ?1 AND Posted <> 1");
    Stmt line("UPDATE APDETAIL SET PendingPayments = ?2 / 100.0, CoPayee = 0 WHERE DetailID = ?1");
    Stmt drop_shares("DELETE FROM APDETPMT WHERE DetailID = ?1 AND Posted <> 1");
    Stmt payment("INSERT INTO APINVPMT (RecordID, VendorID, InvoiceID, AmountPaid, DiscountTaken, JobID, Posted, HandCheck) "
                 "VALUES (?6, ?2, ?1, ?3 / 100.0, ?4 / 100.0, ?5, 0, 0)");
    Stmt share("INSERT INTO APDETPMT (RecordID, DetailID, APIPID, AmountPaid, Posted) VALUES (?3, ?1, ?4, ?2 / 100.0, 0)");
    struct Row {
      std::int64_t id, vendor, open, discount, expires;
      std::string job;
    };
    std::vector<Row> rows;
    while (list.row())
      rows.push_back({sqlite3_column_int64(list.s, 0), sqlite3_column_int64(list.s, 1), sqlite3_column_int64(list.s, 2),
                      sqlite3_column_int64(list.s, 3), sqlite3_column_int64(list.s, 4),
                      reinterpret_cast<const char*>(sqlite3_column_text(list.s, 5))});
    const std::int64_t today = as_of();
    std::int64_t payment_id = 0, share_id = 0;
    for (const Row& r : rows) {
      const std::int64_t taken = r.discount != 0 && r.expires >= today ? r.discount : 0;
      pending.i(1, r.id).i(2, r.open - taken).i(3, taken).run();
      drop.i(1, r.id).run();
      std::vector<std::pair<std::int64_t, std::int64_t>> open_lines;
      lines.i(1, r.id);
      while (lines.row()) open_lines.emplace_back(sqlite3_column_int64(lines.s, 0), sqlite3_column_int64(lines.s, 1));
      sqlite3_reset(lines.s);
      for (const auto& l : open_lines) {
        line.i(1, l.first).i(2, l.second).run();
        drop_shares.i(1, l.first).run();
      }
      payment.i(1, r.id).i(2, r.vendor).i(3, r.open - taken).i(4, taken).t(5, r.job).i(6, ++payment_id).run();
      for (const auto& l : open_lines) share.i(1, l.first).i(2, l.second).i(3, ++share_id).i(4, payment_id).run();
    }
    exec("COMMIT");
  }
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("payselect_select_all_30k", "PaySelectAll30k", SelectAll, "RawPaySelectAll30k", Raw,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); },
                                  klv::bench::Measure::Wall, 4);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
