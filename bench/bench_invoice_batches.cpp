// The invoice batch browse on a batch of 10,000 invoices (30,000 distribution lines),
// against raw SQLite reading the same rows, in the same run on the same tables:
// - batch_browse_open_10k: the whole opening of the batch browse (the backup generation
//   of the invoice and line files, the repair scan, both lists' first pages, the
//   batch's count and total) and its closing, against a raw copy of the two tables, the
//   repair's reads (every line and its invoice by id), the batch list, and the invoice
//   list's count, total and first window in batch order joined with the vendor;
// - invoice_list_total_10k: the batch's count and total as the browse reads them,
//   against one SELECT COUNT(*), SUM(...).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;

// The size comes from a call at start-up, so the loops and the count checks below use this
// constant and never a written 10,000.
const int kInvoices = klv::bench::sized(10000);
constexpr int kLinesEach = 3;
// 40 rows, the LIMIT of both raw list reads.
constexpr int kWindow = 20 + 2 * 10;

std::string temp_dir() { return klv_bench::temp_dir("klvbatchbench"); }

// The raw connection the same work runs on.
sqlite3* raw_db() {
  // The static opens the file on the first call, which open_company makes only after
  // create_company. The create flag matters to the raw copy: ATTACH takes over the connection's
  // open flags and could not make a new file without it.
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, false, SQLITE_OPEN_CREATE);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

void open_company() {
  // Each benchmark function calls this, and the library may call a function several times; loading
  // twice would insert the same ids again.
  static bool done = false;
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  // One transaction holds the whole load; otherwise each insert would be a commit of its own.
  exec("BEGIN IMMEDIATE");
  // All the invoices go into batch 1; batch 2 gets none.
  exec("INSERT INTO APBATCH (BatchID, Description, UserID, SortID) VALUES (1, 'Big batch', 'ADM', 1), (2, 'Small', 'ADM', 2)");
  for (int v = 1; v <= 50; ++v) {
    const std::string sql = "INSERT INTO APVENDOR (VendorID, VendorName, Active) VALUES (" + std::to_string(v) +
                            ", 'Vendor " + std::to_string(v) + "', 1)";
    exec(sql.c_str());
  }
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, Description, PayStatusFlag, "
                     "ApprovedAmount) VALUES (?1, '1', ?2, 'T', ?3, 'Supplies', 'O', ?4)",
                     -1, &inv, nullptr);
  sqlite3_prepare_v2(raw_db(), "INSERT INTO APDETB (DetailID, InvoiceID, Amount, TotalAmount) VALUES (?1, ?2, ?3, ?3)",
                     -1, &line, nullptr);
  for (int i = 1; i <= kInvoices; ++i) {
    const std::string number = "INV-" + std::to_string(i);
    sqlite3_bind_int(inv, 1, i);
    // Vendors stay within the 50 made above: invoice 49 gets vendor 50, invoice 50 gets vendor 1.
    sqlite3_bind_int(inv, 2, 1 + i % 50);
    // SQLite must copy the text, because the binding outlives the string, which ends with this
    // round.
    sqlite3_bind_text(inv, 3, number.c_str(), -1, SQLITE_TRANSIENT);
    // The sum of the invoice's three lines of 10000; it has to change together with kLinesEach or
    // the line amount.
    sqlite3_bind_int64(inv, 4, 30000);
    if (sqlite3_step(inv) != SQLITE_DONE) std::abort();
    sqlite3_reset(inv);
    for (int l = 0; l < kLinesEach; ++l) {
      sqlite3_bind_int(line, 1, (i - 1) * kLinesEach + l + 1);
      sqlite3_bind_int(line, 2, i);
      sqlite3_bind_int64(line, 3, 10000);
      if (sqlite3_step(line) != SQLITE_DONE) std::abort();
      sqlite3_reset(line);
    }
  }
  exec("COMMIT");
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  // Comes after COMMIT because a checkpoint cannot run inside the transaction. It moves the load
  // out of the write-ahead log and empties the log, so the timed runs do not read through it.
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

void BatchBrowseOpen(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    klv::ui::ScriptDriver script;
    // Queued before the browse is called, since nothing here can act between its opening and its
    // return. A press left over afterwards means the browse did not take it, and the run aborts.
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    if (!script.done()) std::abort();
  }
}

void RawBatchBrowseOpen(benchmark::State& state) {
  open_company();
  const std::string copy = temp_dir() + "/rawcopy.db";
  sqlite3_stmt* lines = nullptr;
  sqlite3_stmt* by_id = nullptr;
  sqlite3_stmt* batches = nullptr;
  sqlite3_stmt* total = nullptr;
  sqlite3_stmt* first = nullptr;
  // All five statements are prepared before the loop, so their parsing is not timed.
  sqlite3_prepare_v3(raw_db(), "SELECT DetailID, InvoiceID FROM APDETB ORDER BY _pos", -1, SQLITE_PREPARE_PERSISTENT,
                     &lines, nullptr);
  sqlite3_prepare_v3(raw_db(), "SELECT _pos FROM APINVB WHERE InvoiceID = ?1", -1, SQLITE_PREPARE_PERSISTENT, &by_id,
                     nullptr);
  sqlite3_prepare_v3(raw_db(), "SELECT BatchID, Description FROM APBATCH ORDER BY SortID LIMIT ?1", -1,
                     SQLITE_PREPARE_PERSISTENT, &batches, nullptr);
  sqlite3_prepare_v3(raw_db(), "SELECT COUNT(*), SUM(ApprovedAmount) FROM APINVB WHERE BatchNo = '1'", -1,
                     SQLITE_PREPARE_PERSISTENT, &total, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "SELECT i.InvoiceID, i.VendorID, v.VendorName, i.InvoiceNo, i.Description, i.ApprovedAmount "
                     "FROM APINVB AS i LEFT JOIN APVENDOR AS v ON v.VendorID = i.VendorID WHERE i.BatchNo = '1' "
                     "ORDER BY i.BatchNo, i.InvoiceID LIMIT ?1",
                     -1, SQLITE_PREPARE_PERSISTENT, &first, nullptr);
  for (auto _ : state) {
    // A copy left by the round before would make the CREATE TABLE statements fail; on the first
    // round there is nothing to remove, which is no error.
    std::filesystem::remove(copy);
    const std::string attach = "ATTACH DATABASE '" + copy + "' AS bak";
    exec(attach.c_str());
    // CREATE TABLE AS copies the rows only, without indexes or constraints.
    exec("CREATE TABLE bak.APINVB AS SELECT * FROM main.APINVB; CREATE TABLE bak.APDETB AS SELECT * FROM main.APDETB");
    // Frees the name bak and closes the copy, so that the next round can delete and attach it
    // again.
    exec("DETACH DATABASE bak");
    long seen = 0;
    long last = 0;
    while (sqlite3_step(lines) == SQLITE_ROW) {
      const long invoice = sqlite3_column_int(lines, 1);
      // Looks up an invoice once for a run of its lines: 30,000 lines give 10,000 look-ups. Only
      // neighbouring repeats are skipped, and the starting 0 matches no invoice, as ids begin at
      // 1.
      if (invoice == last) continue;
      last = invoice;
      sqlite3_bind_int(by_id, 1, static_cast<int>(invoice));
      if (sqlite3_step(by_id) == SQLITE_ROW) ++seen;
      // A statement that has been stepped refuses new bindings until it is reset.
      sqlite3_reset(by_id);
    }
    sqlite3_reset(lines);
    sqlite3_bind_int(batches, 1, kWindow);
    while (sqlite3_step(batches) == SQLITE_ROW) ++seen;
    sqlite3_reset(batches);
    // An aggregate without GROUP BY gives one row even for an empty batch, so anything else is an
    // error.
    if (sqlite3_step(total) != SQLITE_ROW) std::abort();
    seen += sqlite3_column_int(total, 0);
    sqlite3_reset(total);
    sqlite3_bind_int(first, 1, kWindow);
    // Adds up the bytes of the vendor names, column 2 counted from 0, so the joined text is really
    // fetched.
    std::size_t n = 0;
    while (sqlite3_step(first) == SQLITE_ROW) n += static_cast<std::size_t>(sqlite3_column_bytes(first, 2));
    sqlite3_reset(first);
    benchmark::DoNotOptimize(n + static_cast<std::size_t>(seen));
  }
  sqlite3_finalize(lines);
  sqlite3_finalize(by_id);
  sqlite3_finalize(batches);
  sqlite3_finalize(total);
  sqlite3_finalize(first);
}

void InvoiceListTotal(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    long count = 0;
    klv::rt::Decimal<15, 2> sum;
    klvap::invoices::BatchCountAndTotal(1, count, sum);
    // Guards against timing a read that missed rows: the whole load is in batch 1.
    if (count != kInvoices) std::abort();
    benchmark::DoNotOptimize(sum);
  }
}

void RawInvoiceListTotal(benchmark::State& state) {
  open_company();
  sqlite3_stmt* total = nullptr;
  sqlite3_prepare_v3(raw_db(), "SELECT COUNT(*), SUM(ApprovedAmount) FROM APINVB WHERE BatchNo = '1'", -1,
                     SQLITE_PREPARE_PERSISTENT, &total, nullptr);
  for (auto _ : state) {
    if (sqlite3_step(total) != SQLITE_ROW || sqlite3_column_int(total, 0) != kInvoices) std::abort();
    // The sum is read before the reset, which ends the row.
    benchmark::DoNotOptimize(sqlite3_column_int64(total, 1));
    sqlite3_reset(total);
  }
  sqlite3_finalize(total);
}

}  // namespace

int main(int argc, char** argv) {
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
  klv::bench::compare_alternating("batch_browse_open_10k", "BatchBrowseOpen", BatchBrowseOpen, "RawBatchBrowseOpen",
                                  RawBatchBrowseOpen, ms);
  klv::bench::compare_alternating("invoice_list_total_10k", "InvoiceListTotal", InvoiceListTotal,
                                  "RawInvoiceListTotal", RawInvoiceListTotal, ms);
  // The result is kept until the clean-up is done.
  int rc = klv::bench::run_with_ratios(argc, argv);
  // The company is closed before its folder is deleted.
  close_company();
  std::error_code ec;
  // With the error code, a failed removal does not throw and the benchmark's own result is still
  // returned.
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
