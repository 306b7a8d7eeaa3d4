// An office's work on a company database on the server, against hand-written libpq doing the
// same work on the same database over a connection of its own, run in alternating order:
// - pg_post_invoices: a batch of 40 invoices of three lines each (two of them on a job)
//   posted through the posting controller, against the rows that posting writes written by
//   hand (prepared statements, text parameters, one transaction). Before each posting the
//   batch is entered again (not timed) with new invoice ids.
// - pg_batch_browse_open: the batch browse opened and closed on a batch of 2,000 invoices
//   (6,000 lines): its backup of the invoice and line files, the repair scan, the lists'
//   first pages and the batch's count and total; against the same by hand: both tables
//   copied inside the server in one transaction (a schema of their own, made by
//   CREATE TABLE ... AS, the oldest such schema beyond five dropped), the lines' invoice ids
//   and the invoices' ids read and every line's invoice found among them, the batch list,
//   the count and total, and the first window of invoices joined with their vendors.
// Also times the number reservations a posting of the 40 invoices makes on the numbering
// connection (each numbered add within a transaction reserves its number there first, a
// transaction of many adds in blocks): "PostInvoicesNumberReservations" reserves as many
// numbers (and drops them within the transaction) as the posting does, counted on the
// server by a trigger during one posting, one at a time, as the adds took them before
// they were reserved in blocks.
//
// KLV_TEST_PG names the folder of the server's socket (scripts/bench starts a throwaway
// server for the benchmarks named bench_pg*).
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "bench_company.hpp"
#include "invoice_posting.hpp"
#include "pg_bench.hpp"
#include "ratio.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

constexpr int kInvoices = 40;
constexpr int kLines = 3;
constexpr int kVendors = 20;
const int kBrowseInvoices = klv::bench::sized(2000, 200);
constexpr int kWindow = 20 + 2 * 10;  // the browse's rows and margins
// The browse's batch (posting uses batch 1).
constexpr const char* kBrowseBatch = "7";

std::string temp_dir() { return klv_bench::temp_dir("klvpgoffice"); }

ServerDatabase server() { return klv_bench::pg_server("bench_pg_office", "klv_bench_office_"); }

using klv_bench::pg_fail;

// The raw connection the same work runs on.
PGconn* raw() {
  static PGconn* c = klv_bench::pg_connect(server());
  return c;
}

void exec(const std::string& sql) { klv_bench::pg_exec(raw(), sql); }

// A statement prepared once on the raw connection, run with text parameters.
struct Pq {
  std::string name;
  PGresult* r = nullptr;
  explicit Pq(const std::string& sql) {
    static int serial = 0;
    name = "s" + std::to_string(++serial);
    PGresult* p = PQprepare(raw(), name.c_str(), sql.c_str(), 0, nullptr);
    if (PQresultStatus(p) != PGRES_COMMAND_OK) pg_fail(raw(), sql);
    PQclear(p);
  }
  Pq(const Pq&) = delete;
  Pq& operator=(const Pq&) = delete;
  ~Pq() { PQclear(r); }
  // Runs it; the rows stay in `r` until the next run.
  Pq& run(const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PQclear(r);
    r = PQexecPrepared(raw(), name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) pg_fail(raw(), name);
    return *this;
  }
  int rows() const { return PQntuples(r); }
  std::string text(int row, int col) const { return PQgetvalue(r, row, col); }
  std::int64_t num(int row, int col) const { return std::atoll(PQgetvalue(r, row, col)); }
  bool changed() const { return std::string(PQcmdTuples(r)) != "0"; }
};

std::string s(std::int64_t v) { return std::to_string(v); }

klv::rt::Date invoice_date() { return klv::rt::date(6, 15, 2026); }

void must(int rc) { klv_bench::must(rc); }

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  NewCompany nc{"Bench Builders"};
  nc.server = server();
  create_company(fs::path(temp_dir()) / "co", nc);
  klv_bench::set_up_invoice_posting();
  for (int v = 1; v <= kVendors; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = "Vendor " + std::to_string(v);
    APV.Active = 1;
    must(APVENDOR.add());
  }
  // The browse's batch, kept apart from the posting's ids.
  exec("BEGIN");
  Pq batch("INSERT INTO \"APBATCH\" (\"BatchID\", \"SortID\", \"UserID\", \"Description\") VALUES ($1, $1, 'ADM', 'Big batch')");
  batch.run({kBrowseBatch});
  Pq inv("INSERT INTO \"APINVB\" (\"InvoiceID\", \"BatchNo\", \"VendorID\", \"Type\", \"InvoiceNo\", \"Description\", "
         "\"PayStatusFlag\", \"ApprovedAmount\") VALUES ($1, $2, $3, 'T', $4, 'Supplies', 'O', 30000)");
  Pq line("INSERT INTO \"APDETB\" (\"DetailID\", \"InvoiceID\", \"Amount\", \"TotalAmount\") VALUES ($1, $2, 10000, 10000)");
  for (int i = 1; i <= kBrowseInvoices; ++i) {
    const std::int64_t id = 1000000 + i;
    inv.run({s(id), kBrowseBatch, s(1 + i % kVendors), "INV-" + s(i)});
    for (int l = 0; l < kLines; ++l) line.run({s(id * kLines + l), s(id)});
  }
  exec("COMMIT");
  exec("ANALYZE");
}

std::int64_t g_next_id = 1;

// Enters batch 1 with its invoices again (not timed).
void enter_batch() {
  static Pq batch("INSERT INTO \"APBATCH\" (\"BatchID\", \"SortID\", \"UserID\") VALUES (1, 1, 'ADM')");
  static Pq inv("INSERT INTO \"APINVB\" (\"InvoiceID\", \"BatchNo\", \"VendorID\", \"Type\", \"InvoiceNo\", \"InvoiceDate\", "
                "\"PayStatusFlag\", \"ApprovedAmount\", \"PreTaxAmount\", \"Description\") "
                "VALUES ($1, '1', $2, 'T', $3, $4, 'O', $5, $5, 'Materials')");
  static Pq line("INSERT INTO \"APDETB\" (\"DetailID\", \"InvoiceID\", \"ControlAccount\", \"DetailType\", \"JobID\", "
                 "\"CostCode\", \"Amount\", \"TotalAmount\", \"Quantity\") "
                 "VALUES ($1, $2, '5100', 'Job', $3, $4, $5, $5, 10000)");
  exec("BEGIN");
  batch.run();
  for (int k = 0; k < kInvoices; ++k) {
    const std::int64_t id = g_next_id++;
    std::int64_t total = 0;
    for (int l = 0; l < kLines; ++l) {
      const std::int64_t amount = 1000 + 10 * l + k;
      total += amount;
      line.run({s(id * kLines + l), s(id), l < 2 ? "J1" : "", l < 2 ? "01-100M" : "", s(amount)});
    }
    inv.run({s(id), s(1 + k % kVendors), "B-" + s(id), s(invoice_date()), s(total)});
  }
  exec("COMMIT");
}

void post_batch() {
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  POSTTYPE = 9;
  klvmisc::PostUnasked();
  if (POSTTYPE != 99) std::abort();
}

void PostInvoices(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch();
    state.ResumeTiming();
    post_batch();
  }
}

// What the posting writes, written by hand: per invoice the posted invoice, its lines and
// their ledger rows, the payable row, the balances, the job cost and the vendor; then the
// batch removed, the journal counter and the audit line.
void RawPostInvoices(benchmark::State& state) {
  make_company();
  static Pq counter("UPDATE \"SYSTEMS\" SET \"LastJournalNo\" = \"LastJournalNo\" + 1 RETURNING \"LastJournalNo\"");
  static Pq heads("SELECT \"InvoiceID\", \"VendorID\", \"InvoiceNo\", \"InvoiceDate\", \"ApprovedAmount\" FROM \"APINVB\" "
                  "WHERE \"BatchNo\" = '1' ORDER BY \"InvoiceID\"");
  static Pq lines("SELECT \"DetailID\", \"ControlAccount\", \"JobID\", \"CostCode\", \"Amount\", \"TotalAmount\", "
                  "\"Quantity\", \"DetailType\" FROM \"APDETB\" WHERE \"InvoiceID\" = $1 ORDER BY \"DetailID\"");
  static Pq add_inv("INSERT INTO \"APINV\" (\"InvoiceID\", \"VendorID\", \"Type\", \"InvoiceNo\", \"InvoiceDate\", "
                    "\"PayStatusFlag\", \"ApprovedAmount\", \"PreTaxAmount\", \"BatchNo\", \"Posted\", \"FPPosted\", "
                    "\"FPPostedLabel\", \"PostedJournalNo\") VALUES ($1, $2, 'T', $3, $4, 'O', $5, $5, '1', 1, 6, '6/26', $6)");
  static Pq add_line("INSERT INTO \"APDETAIL\" (\"InvoiceID\", \"DetailID\", \"DetailType\", \"JobID\", \"CostCode\", "
                     "\"ControlAccount\", \"Amount\", \"TotalAmount\", \"Quantity\", \"GLTID\") "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)");
  static Pq add_gl("INSERT INTO \"GLTRANS\" (\"VendorID\", \"JournalCode\", \"TransDate\", \"Description\", \"DebitCredit\", "
                   "\"Amount\", \"AccountNumber\", \"FiscalPeriod\", \"FiscalPeriodLabel\", \"JournalNo\", \"RecordID\") "
                   "VALUES ($1, 'A/P', $2, $3, $4, $5, $6, 6, '6/26', $7, "
                   "(SELECT COALESCE(MAX(\"RecordID\"), 0) + 1 FROM \"GLTRANS\")) RETURNING \"RecordID\"");
  static Pq balance("UPDATE \"GLBAL\" SET \"Balance\" = \"Balance\" + $2 WHERE \"AccountNumber\" = $1 AND \"FiscalPeriod\" = 6");
  static Pq new_balance("INSERT INTO \"GLBAL\" (\"AccountNumber\", \"FiscalPeriod\", \"Balance\") VALUES ($1, 6, $2)");
  static Pq job("UPDATE \"JCCOST\" SET \"CostToDate\" = \"CostToDate\" + $3, \"UnitsToDate\" = \"UnitsToDate\" + $4 "
                "WHERE \"JobID\" = $1 AND \"EntryMask\" = $2");
  static Pq job_head("UPDATE \"JCHEADER\" SET \"TotalCostToDate\" = \"TotalCostToDate\" + $2 WHERE \"JobID\" = $1");
  static Pq vendor("UPDATE \"APVENDOR\" SET \"CurrentBalance\" = \"CurrentBalance\" + $2 WHERE \"VendorID\" = $1");
  static Pq drop_lines("DELETE FROM \"APDETB\" WHERE \"InvoiceID\" = $1");
  static Pq drop_inv("DELETE FROM \"APINVB\" WHERE \"InvoiceID\" = $1");
  static Pq drop_batch("DELETE FROM \"APBATCH\" WHERE \"BatchID\" = 1");
  static Pq log("INSERT INTO \"POSTLOG\" (\"Kind\", \"Text\", \"UserID\", \"JournalNo\", \"EntryID\") VALUES ('P', "
                "'Posted A/P invoice batches 1', 'ADM', $1, (SELECT COALESCE(MAX(\"EntryID\"), 0) + 1 FROM \"POSTLOG\"))");
  for (auto _ : state) {
    state.PauseTiming();
    enter_batch();
    state.ResumeTiming();
    exec("BEGIN");
    counter.run();
    const std::string journal = counter.text(0, 0);
    auto gl = [&](const std::string& vendor_id, const std::string& date, const std::string& text, const char* side,
                  std::int64_t amount, const std::string& account) {
      add_gl.run({vendor_id, date, text, side, s(amount), account, journal});
      const std::string id = add_gl.text(0, 0);
      const std::string signed_amount = s(side[0] == 'D' ? amount : -amount);
      if (!balance.run({account, signed_amount}).changed()) new_balance.run({account, signed_amount});
      return id;
    };
    heads.run();
    struct Head {
      std::string id, vendor_id, number, date;
      std::int64_t approved;
    };
    std::vector<Head> batch;
    for (int r = 0; r < heads.rows(); ++r)
      batch.push_back({heads.text(r, 0), heads.text(r, 1), heads.text(r, 2), heads.text(r, 3), heads.num(r, 4)});
    for (const Head& h : batch) {
      add_inv.run({h.id, h.vendor_id, h.number, h.date, s(h.approved), journal});
      lines.run({h.id});
      for (int r = 0; r < lines.rows(); ++r) {
        const std::string account = lines.text(r, 1), job_id = lines.text(r, 2), code = lines.text(r, 3);
        const std::int64_t total = lines.num(r, 5);
        const std::string qty = lines.text(r, 6);
        const std::string row = gl(h.vendor_id, h.date, h.number + " Materials", "D", total, account);
        add_line.run({h.id, lines.text(r, 0), lines.text(r, 7), job_id, code, account, lines.text(r, 4), s(total), qty, row});
        if (!job_id.empty()) {
          job.run({job_id, code, s(total), qty});
          job_head.run({job_id, s(total)});
        }
      }
      gl(h.vendor_id, h.date, h.number + " Materials", "C", h.approved, "2000");
      vendor.run({h.vendor_id, s(h.approved)});
      drop_lines.run({h.id});
      drop_inv.run({h.id});
    }
    drop_batch.run();
    log.run({journal});
    exec("COMMIT");
  }
}

// How many numbers a posting of the batch reserves on the numbering connection, counted by
// a trigger on the reservation table during one posting (not timed; a block's row counts
// each of its numbers).
int reservations_of_a_posting() {
  static int counted = -1;
  if (counted >= 0) return counted;
  make_company();
  exec("CREATE TABLE bench_reserved_count (n BIGINT NOT NULL)");
  exec("INSERT INTO bench_reserved_count VALUES (0)");
  exec("CREATE FUNCTION bench_count_reserved() RETURNS trigger LANGUAGE plpgsql AS "
       "$$BEGIN UPDATE bench_reserved_count SET n = n + NEW.number - COALESCE(NEW.first, NEW.number) + 1; "
       "RETURN NULL; END$$");
  exec("CREATE TRIGGER bench_count AFTER INSERT ON \"_klv_reserved\" FOR EACH ROW EXECUTE FUNCTION bench_count_reserved()");
  enter_batch();
  post_batch();
  Pq read("SELECT n FROM bench_reserved_count");
  counted = static_cast<int>(read.run().num(0, 0));
  exec("DROP TRIGGER bench_count ON \"_klv_reserved\"");
  exec("DROP FUNCTION bench_count_reserved()");
  exec("DROP TABLE bench_reserved_count");
  return counted;
}

// The reservations alone: as many as the posting makes, each reserved on the numbering
// connection and dropped within the transaction, as a numbered add within a transaction
// does around its row.
void PostInvoicesNumberReservations(benchmark::State& state) {
  const int n = reservations_of_a_posting();
  state.counters["reservations"] = n;
  for (auto _ : state) {
    if (klv::db::logout(10, GLTRANS) != 0) std::abort();
    for (int i = 0; i < n; ++i) {
      GLTRANS.clear();
      klv::db::Reservation r;
      must(klv::db::reserve_number(GLTRANS, GLTRANS.KeyRecordID, r));
      must(klv::db::release_number(r));
    }
    must(klv::db::rollback());
  }
}

void BatchBrowseOpen(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    klv::ui::ScriptDriver script;
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    if (!script.done()) std::abort();
  }
}

void RawBatchBrowseOpen(benchmark::State& state) {
  make_company();
  static int generation = 0;  // on across the runs: the copies of a run before are there
  static Pq lines("SELECT \"DetailID\", \"InvoiceID\" FROM \"APDETB\" ORDER BY \"_pos\"");
  static Pq invoice_ids("SELECT \"InvoiceID\" FROM \"APINVB\"");
  static Pq batches("SELECT \"BatchID\", \"Description\" FROM \"APBATCH\" ORDER BY \"SortID\" LIMIT $1");
  static Pq total("SELECT COUNT(*), SUM(\"ApprovedAmount\") FROM \"APINVB\" WHERE \"BatchNo\" = $1");
  static Pq first("SELECT i.\"InvoiceID\", i.\"VendorID\", v.\"VendorName\", i.\"InvoiceNo\", i.\"Description\", "
                  "i.\"ApprovedAmount\" FROM \"APINVB\" AS i LEFT JOIN \"APVENDOR\" AS v ON v.\"VendorID\" = i.\"VendorID\" "
                  "WHERE i.\"BatchNo\" = $1 ORDER BY i.\"BatchNo\", i.\"InvoiceID\" LIMIT $2");
  for (auto _ : state) {
    // The backup: both tables copied inside the server from one snapshot, the oldest copy
    // beyond five dropped.
    const std::string schema = "\"rawbak" + std::to_string(++generation) + "\"";
    exec(("BEGIN ISOLATION LEVEL REPEATABLE READ; CREATE SCHEMA " + schema + "; CREATE TABLE " + schema +
          ".\"APINVB\" AS SELECT * FROM \"APINVB\"; CREATE TABLE " + schema +
          ".\"APDETB\" AS SELECT * FROM \"APDETB\"; COMMIT")
             .c_str());
    if (generation > 5) exec(("DROP SCHEMA \"rawbak" + std::to_string(generation - 5) + "\" CASCADE").c_str());

    // The repair's reads, the batch list, the count and total, the first window.
    long seen = 0;
    lines.run();
    std::unordered_set<std::string> on_file;
    invoice_ids.run();
    for (int r = 0; r < invoice_ids.rows(); ++r) on_file.insert(invoice_ids.text(r, 0));
    for (int r = 0; r < lines.rows(); ++r) seen += on_file.count(lines.text(r, 1)) ? 0 : 1;
    seen += batches.run({s(kWindow)}).rows();
    seen += total.run({kBrowseBatch}).num(0, 0);
    std::size_t n = 0;
    first.run({kBrowseBatch, s(kWindow)});
    for (int r = 0; r < first.rows(); ++r) n += first.text(r, 2).size();
    benchmark::DoNotOptimize(n + static_cast<std::size_t>(seen));
  }
}

void few(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(10); }

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("pg_post_invoices", "PostInvoices", PostInvoices, "RawPostInvoices", RawPostInvoices, few);
  klv::bench::compare_alternating("pg_batch_browse_open", "BatchBrowseOpen", BatchBrowseOpen, "RawBatchBrowseOpen",
                                  RawBatchBrowseOpen, few);
  benchmark::RegisterBenchmark("PostInvoicesNumberReservations", PostInvoicesNumberReservations)->Apply(few);
  const int rc = klv::bench::run_with_ratios(argc, argv);
  const std::string path = server_database_path(server());
  close_company();
  PQfinish(raw());
  klv::db::drop_server_database(path);
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
