// Copying invoices between batches: 1,000 selected invoices of three distribution lines
// each, copied by a Ctrl-drag in the invoice batch browse under the script driver, against
// raw SQLite inserting the same rows under new ids in one transaction:
// - copy_invoices_1000.
// The copy is timed from the drop to the browse's lists shown again after it (the copy's
// one transaction, then both lists refreshed); the browse's opening, the selection and the
// closing happen untimed around it. BatchBrowseOpenClose times the opening and closing.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;

const int kInvoices = klv::bench::sized(1000);
constexpr int kLinesEach = 3;

std::string temp_dir() { return klv_bench::temp_dir("klvcopybench"); }

// The raw connection the same work runs on.
sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

// Batch 1 holds the invoices; batch 2 receives the program's copies, batch 3 the raw ones.
void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  GLO::ConfirmCancel = 0;
  exec("BEGIN IMMEDIATE");
  exec("INSERT INTO APBATCH (BatchID, Description, UserID, SortID) VALUES (1, 'Source', 'ADM', 1), "
       "(2, 'Copies', 'ADM', 2), (3, 'Raw copies', 'ADM', 3)");
  exec("INSERT INTO APVENDOR (VendorID, VendorName, Active) VALUES (1, 'Acme Supply', 1)");
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, Description, PayStatusFlag, "
                     "ApprovedAmount, PreTaxAmount) VALUES (?1, '1', 1, 'T', ?2, 'Supplies', 'O', 30000, 30000)",
                     -1, &inv, nullptr);
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APDETB (DetailID, InvoiceID, DetailType, ControlAccount, Amount, TotalAmount) "
                     "VALUES (?1, ?2, 'G/L Account', '5100', 10000, 10000)",
                     -1, &line, nullptr);
  for (int i = 1; i <= kInvoices; ++i) {
    const std::string number = "INV-" + std::to_string(i);
    sqlite3_bind_int(inv, 1, i);
    sqlite3_bind_text(inv, 2, number.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(inv) != SQLITE_DONE) std::abort();
    sqlite3_reset(inv);
    for (int l = 0; l < kLinesEach; ++l) {
      sqlite3_bind_int(line, 1, (i - 1) * kLinesEach + l + 1);
      sqlite3_bind_int(line, 2, i);
      if (sqlite3_step(line) != SQLITE_DONE) std::abort();
      sqlite3_reset(line);
    }
  }
  exec("COMMIT");
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

// Removes the copies in batch `batch` (outside the timing).
void clear_batch(const char* batch) {
  const std::string lines = std::string("DELETE FROM APDETB WHERE InvoiceID IN (SELECT InvoiceID FROM APINVB WHERE BatchNo = '") +
                            batch + "')";
  const std::string invoices = std::string("DELETE FROM APINVB WHERE BatchNo = '") + batch + "'";
  exec(lines.c_str());
  exec(invoices.c_str());
}

long count_batch(const char* batch) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw_db(), "SELECT count(*) FROM APINVB WHERE BatchNo = ?1", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, batch, -1, SQLITE_STATIC);
  const long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

void CopyInvoices(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    // Only the drop is timed: the browse is open and the invoices selected before it.
    state.PauseTiming();
    klv::ui::ScriptDriver script;
    script.click("?BROWSEAPINVB", klv::ui::Key::MouseRight, 1, 3)
        .menu("Select All")
        .then([&](klv::ui::Window&) { state.ResumeTiming(); })
        .drag("?BROWSEAPINVB", 1, "?BROWSEAPBATCH", 2, klv::ui::Key::Ctrl)
        .then([&](klv::ui::Window&) { state.PauseTiming(); })
        .press("?CLOSE");
    klvap::BrowseAPBatch();
    if (!script.done()) std::abort();
    if (count_batch("2") != kInvoices) std::abort();
    clear_batch("2");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInvoices);
}

// The browse opened and closed without a copy: the fixed part of every copy's timing (the
// backup generation of the unposted invoice files and the repair scan at opening, the
// lists' loading). Not a ratio; it tells how much of copy_invoices_1000 is the copy.
void BatchBrowseOpenClose(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    klv::ui::ScriptDriver script;
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    if (!script.done()) std::abort();
  }
}
BENCHMARK(BatchBrowseOpenClose)->Unit(benchmark::kMillisecond)->Iterations(5);

void RawCopyInvoices(benchmark::State& state) {
  open_company();
  sqlite3_stmt* source = nullptr;
  sqlite3_stmt* lines = nullptr;
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v3(raw_db(),
                     "SELECT InvoiceID, VendorID, Type, InvoiceNo, Description, PayStatusFlag, ApprovedAmount, "
                     "PreTaxAmount FROM APINVB WHERE BatchNo = '1' ORDER BY InvoiceID",
                     -1, SQLITE_PREPARE_PERSISTENT, &source, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "SELECT DetailType, ControlAccount, Amount, TotalAmount FROM APDETB WHERE InvoiceID = ?1 "
                     "ORDER BY DetailID",
                     -1, SQLITE_PREPARE_PERSISTENT, &lines, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, Description, PayStatusFlag, "
                     "ApprovedAmount, PreTaxAmount) VALUES ((SELECT MAX(InvoiceID) + 1 FROM APINVB), '3', ?1, ?2, ?3, "
                     "?4, ?5, ?6, ?7)",
                     -1, SQLITE_PREPARE_PERSISTENT, &inv, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO APDETB (DetailID, InvoiceID, DetailType, ControlAccount, Amount, TotalAmount) "
                     "VALUES ((SELECT MAX(DetailID) + 1 FROM APDETB), (SELECT MAX(InvoiceID) FROM APINVB), ?1, ?2, "
                     "?3, ?4)",
                     -1, SQLITE_PREPARE_PERSISTENT, &line, nullptr);
  for (auto _ : state) {
    exec("BEGIN IMMEDIATE");
    while (sqlite3_step(source) == SQLITE_ROW) {
      for (int c = 1; c < 8; ++c) sqlite3_bind_value(inv, c, sqlite3_column_value(source, c));
      if (sqlite3_step(inv) != SQLITE_DONE) std::abort();
      sqlite3_reset(inv);
      sqlite3_bind_int(lines, 1, sqlite3_column_int(source, 0));
      while (sqlite3_step(lines) == SQLITE_ROW) {
        for (int c = 0; c < 4; ++c) sqlite3_bind_value(line, c + 1, sqlite3_column_value(lines, c));
        if (sqlite3_step(line) != SQLITE_DONE) std::abort();
        sqlite3_reset(line);
      }
      sqlite3_reset(lines);
    }
    sqlite3_reset(source);
    exec("COMMIT");
    state.PauseTiming();
    if (count_batch("3") != kInvoices) std::abort();
    clear_batch("3");
    state.ResumeTiming();
  }
  sqlite3_finalize(source);
  sqlite3_finalize(lines);
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  state.SetItemsProcessed(state.iterations() * kInvoices);
}

}  // namespace

int main(int argc, char** argv) {
  auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); };
  klv::bench::compare_alternating("copy_invoices_1000", "CopyInvoices", CopyInvoices, "RawCopyInvoices",
                                  RawCopyInvoices, setup);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
