// The invoice batch lookup on 200 batches of a company of 100,000 unposted invoices (500 in
// each batch): the lookup opened under the script driver and paged through to its last
// row (each row counts its batch's invoices by the batch key), against raw SQLite reading
// the batches and counting each one's invoices by the same key range:
// - batch_lookup_counts.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;

// The page-down count, the rows expected in the list and the count expected in the last batch are
// all derived from these two constants, so changing either one keeps the checks in step.
constexpr int kBatches = 200;
const int kInvoices = klv::bench::sized(100000);

std::string temp_dir() { return klv_bench::temp_dir("klvlookupbench"); }

// The raw connection the same work runs on.
sqlite3* raw_db() {
  // The handle is opened on the first call and kept, so the company must already have been created
  // by then; open_company calls create_company before its first exec.
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

void open_company() {
  // Both benchmarks call this, and whichever runs first pays for the loading, ahead of its timed
  // loop.
  static bool done = false;
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  // One transaction around all the inserts; without it SQLite would commit each row on its own.
  exec("BEGIN IMMEDIATE");
  sqlite3_stmt* batch = nullptr;
  sqlite3_stmt* inv = nullptr;
  sqlite3_prepare_v2(raw_db(), "INSERT INTO APBATCH (BatchID, Description, UserID, SortID) VALUES (?1, ?2, 'ADM', ?1)",
                     -1, &batch, nullptr);
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, PayStatusFlag, ApprovedAmount) "
                     "VALUES (?1, ?2, 1, 'T', ?3, 'O', 10000)",
                     -1, &inv, nullptr);
  for (int b = 1; b <= kBatches; ++b) {
    const std::string description = "Batch " + std::to_string(b);
    sqlite3_bind_int(batch, 1, b);
    sqlite3_bind_text(batch, 2, description.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(batch) != SQLITE_DONE) std::abort();
    sqlite3_reset(batch);
  }
  for (int i = 1; i <= kInvoices; ++i) {
    const std::string number = "INV-" + std::to_string(i);
    // Invoices are dealt out in turn: 1 goes to batch 1, 200 to batch 200, 201 to batch 1 again.
    // The key text comes from BatchNoText, which the raw count also uses, so the two match.
    const std::string batch_no = klvap::invoices::BatchNoText(static_cast<unsigned>(1 + (i - 1) % kBatches));
    sqlite3_bind_int(inv, 1, i);
    sqlite3_bind_text(inv, 2, batch_no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(inv, 3, number.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(inv) != SQLITE_DONE) std::abort();
    sqlite3_reset(inv);
  }
  exec("COMMIT");
  sqlite3_finalize(batch);
  sqlite3_finalize(inv);
  // Runs after COMMIT because a checkpoint can't complete inside the open write transaction.
  // ANALYZE gives the query planner its statistics, and in WAL mode the checkpoint moves the
  // loaded rows into the database file before anything is timed.
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

void LookupCounts(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    long rows = 0;
    std::string last_count;
    klv::ui::ScriptDriver script;
    // Page down until the last batch is on the list (PgDn moves ten rows at a time).
    for (int page = 0; page < kBatches / 10; ++page) script.key("?BROWSE:1", klv::ui::Key::PgDn);
    // The list is read before ?CLOSE is pressed, while the window still exists. The steps are only
    // queued here and run during LookupAPBatch below, so the captured locals must outlive that
    // call. An empty list leaves last_count empty and fails the check.
    script
        .then([&](klv::ui::Window& w) {
          auto& list = w.control("?BROWSE:1");
          rows = list.row_count();
          last_count = rows > 0 ? list.cell(rows, 3) : "";
        })
        .press("?CLOSE");
    GLOBALREQUEST = 0;
    klvap::LookupAPBatch();
    // Every batch listed, the last one with its count.
    if (!script.done() || rows != kBatches || last_count.find(std::to_string(kInvoices / kBatches)) == std::string::npos)
      std::abort();
  }
  // Both sides count batches as their items, which keeps their throughputs comparable.
  state.SetItemsProcessed(state.iterations() * kBatches);
}

void RawLookupCounts(benchmark::State& state) {
  open_company();
  sqlite3_stmt* batches = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v3(raw_db(), "SELECT BatchID, Description FROM APBATCH ORDER BY BatchID", -1,
                     SQLITE_PREPARE_PERSISTENT, &batches, nullptr);
  sqlite3_prepare_v3(raw_db(), "SELECT count(*) FROM APINVB WHERE BatchNo = ?1", -1, SQLITE_PREPARE_PERSISTENT, &count,
                     nullptr);
  for (auto _ : state) {
    long total = 0;
    while (sqlite3_step(batches) == SQLITE_ROW) {
      const std::string batch_no = klvap::invoices::BatchNoText(static_cast<unsigned>(sqlite3_column_int(batches, 0)));
      sqlite3_bind_text(count, 1, batch_no.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(count) == SQLITE_ROW) total += sqlite3_column_int(count, 0);
      // count(*) leaves the statement on its single row, and SQLite refuses a new binding until it
      // is reset.
      sqlite3_reset(count);
    }
    sqlite3_reset(batches);
    // A batch key that matched no invoices would lower the total, so 200 batches of 500 must add
    // up to 100,000.
    if (total != kInvoices) std::abort();
  }
  sqlite3_finalize(batches);
  sqlite3_finalize(count);
  state.SetItemsProcessed(state.iterations() * kBatches);
}

}  // namespace

int main(int argc, char** argv) {
  // Both sides get the same fixed three iterations.
  auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); };
  klv::bench::compare_alternating("batch_lookup_counts", "LookupCounts", LookupCounts, "RawLookupCounts",
                                  RawLookupCounts, setup);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing, so the benchmark's own status is
  // still returned.
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
