// The committed-cost recalculation against a hand-written SQL aggregation writing the same
// figures, in the same run on the same company database through connections with the same
// settings, run in alternating order:
// - recalc_committed: 100,000 purchase order lines of 10,000 orders on 2,000 jobs (five
//   budget lines and one change-order line each; lines of every kind the rule tells apart)
//   become the budget lines' committed cost and change-order share, the change-order lines'
//   committed cost and the orders' invoiced totals, in one transaction. Before each run the
//   figures are made stale (not timed); after it both sides' figures are compared with the
//   ones the load's rule gives.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_company.hpp"
#include "klvap/purchasing/RecalcCommitted.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/db/database.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

std::string temp_dir() { return klv_bench::temp_dir("klvpobench"); }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

// What a line commits, by the committed-cost rule, in SQL over PODETAIL d.
#define LINE_COMMITS                                                                                  \
  "CASE WHEN d.Reconciliation <> 2 AND d.QtyOrdered <> d.QtyInvoiced AND upper(d.DetailType) = 'JOB' " \
  "THEN d.TotalAmount - d.AmountInvoiced ELSE 0 END"

void make_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(fs::path(temp_dir()) / "co", NewCompany{"Bench Builders"});
  // Make the tables, then fill them in one statement each.
  JCCOST.records();
  JCCOD_FILE.records();
  POMASTER.records();
  PODETAIL.records();
  exec("BEGIN IMMEDIATE");
  // 2,000 jobs, five budget lines each.
  exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
       "INSERT INTO JCCOST (RecordID, JobID, EntryMask, CostCode, CostType, _ver) "
       "SELECT printf('J%04d     %d00-M', i / 5, i % 5), printf('J%04d', i / 5), printf('%d00-M', i % 5), "
       "printf('%d00', i % 5), 'M', 1 FROM n");
  // One change-order line per job, on its first budget line.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
       "INSERT INTO JCCOD (CODID, JobID, CostCode, _ver) SELECT i, printf('J%04d', i - 1), '000-M', 1 FROM n");
  // 10,000 orders of ten lines: most open job lines, some invoiced, reconciled, of other
  // kinds, on change-order lines, or on a cost code without a budget line.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
       "INSERT INTO POMASTER (POID, PONumber, VendorID, _ver) SELECT i, printf('%d', 1000 + i), 1, 1 FROM n");
  exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
       "INSERT INTO PODETAIL (DetailID, POID, SequenceNo, DetailType, JobID, CostCode, CODID, QtyOrdered, "
       "QtyInvoiced, TotalAmount, AmountInvoiced, Reconciliation, _ver) "
       "SELECT i + 1, i / 10 + 1, i % 10 + 1, CASE WHEN i % 17 = 0 THEN 'G/L Account' ELSE 'Job' END, "
       "printf('J%04d', (i * 7) % 2000), CASE WHEN i % 23 = 0 THEN '900-X' ELSE printf('%d00-M', i % 5) END, "
       "CASE WHEN i % 5 = 0 AND i % 3 = 0 THEN (i * 7) % 2000 + 1 ELSE 0 END, "
       "(1 + i % 4) * 10000, CASE WHEN i % 11 = 0 THEN (1 + i % 4) * 10000 WHEN i % 7 = 0 THEN 10000 ELSE 0 END, "
       "100 + (i % 997) * 37, CASE WHEN i % 7 = 0 THEN 50 ELSE 0 END, CASE WHEN i % 13 = 0 THEN 2 ELSE 0 END, 1 FROM n");
  exec("COMMIT");
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

// The figures made stale (not timed), so that each run writes every row it keeps.
void make_stale() {
  exec("BEGIN IMMEDIATE; UPDATE JCCOST SET CommittedCost = 1, ChangeOrderCommitted = 1, _ver = _ver + 1; "
       "UPDATE JCCOD SET CommittedCost = 1, _ver = _ver + 1; "
       "UPDATE POMASTER SET QuantityReconciled = 1, AmountReconciled = 1, _ver = _ver + 1; COMMIT");
}

// The figures each row should hold, by the rule written as one query: the number of rows
// that differ from them.
long long wrong_rows() {
  static const char* sql =
      "WITH c AS (SELECT d.JobID AS job, d.CostCode AS code, d.CODID AS cod, " LINE_COMMITS
      " AS amount FROM PODETAIL d JOIN POMASTER m ON m.POID = d.POID), "
      "b AS (SELECT j._pos AS pos, "
      "  (SELECT coalesce(sum(amount), 0) FROM c WHERE c.job = j.JobID AND c.code = j.EntryMask) AS total, "
      "  (SELECT coalesce(sum(amount), 0) FROM c JOIN JCCOD o ON o.CODID = c.cod "
      "     WHERE c.job = j.JobID AND c.code = j.EntryMask) AS co FROM JCCOST j) "
      "SELECT (SELECT count(*) FROM JCCOST j JOIN b ON b.pos = j._pos "
      "          WHERE j.CommittedCost <> b.total OR j.ChangeOrderCommitted <> b.co) + "
      "       (SELECT count(*) FROM JCCOD o WHERE o.CommittedCost <> (SELECT coalesce(sum(amount), 0) FROM c "
      "          JOIN JCCOST j ON j.JobID = c.job AND j.EntryMask = c.code WHERE c.cod = o.CODID)) + "
      "       (SELECT count(*) FROM POMASTER m WHERE m.AmountReconciled <> (SELECT coalesce(sum(AmountInvoiced), 0) "
      "          FROM PODETAIL d WHERE d.POID = m.POID) OR m.QuantityReconciled <> "
      "          (SELECT coalesce(sum(QtyInvoiced), 0) / 100 FROM PODETAIL d WHERE d.POID = m.POID))";
  klv_bench::Stmt s(raw_db(), sql);
  return s.row() ? sqlite3_column_int64(s.s, 0) : -1;
}

// After the timed runs: every figure as the rule gives it.
void check() {
  if (const long long wrong = wrong_rows(); wrong != 0) {
    std::fprintf(stderr, "recalc_committed: %lld rows differ from the rule\n", wrong);
    std::abort();
  }
}

void LayerRecalc(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    make_stale();
    state.ResumeTiming();
    klv_bench::must(klvap::RecalculateCommittedCosts(false));
  }
  check();
}

void RawRecalc(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    make_stale();
    state.ResumeTiming();
    exec("BEGIN IMMEDIATE");
    // What the lines commit per budget line and change-order line, then each file's rows
    // cleared and set from the totals that name them.
    exec("DROP TABLE IF EXISTS temp.rc; DROP TABLE IF EXISTS temp.bt; DROP TABLE IF EXISTS temp.ct; "
         "DROP TABLE IF EXISTS temp.pt");
    exec("CREATE TEMP TABLE rc AS SELECT d.JobID AS job, d.CostCode AS code, d.CODID AS cod, sum(" LINE_COMMITS
         ") AS amount FROM PODETAIL d JOIN POMASTER m ON m.POID = d.POID GROUP BY d.JobID, d.CostCode, d.CODID");
    exec("CREATE TEMP TABLE bt AS SELECT job, code, sum(amount) AS total, "
         "sum(CASE WHEN o.CODID IS NULL THEN 0 ELSE amount END) AS co FROM temp.rc "
         "LEFT JOIN JCCOD o ON o.CODID = rc.cod AND rc.cod <> 0 GROUP BY job, code");
    exec("CREATE TEMP TABLE ct AS SELECT rc.cod AS cod, sum(amount) AS total FROM temp.rc "
         "JOIN JCCOST j ON j.JobID = rc.job AND j.EntryMask = rc.code WHERE rc.cod <> 0 GROUP BY rc.cod");
    exec("CREATE TEMP TABLE pt AS SELECT POID AS id, sum(QtyInvoiced) / 100 AS qty, sum(AmountInvoiced) AS amount "
         "FROM PODETAIL GROUP BY POID");
    exec("UPDATE JCCOST SET CommittedCost = 0, ChangeOrderCommitted = 0, _ver = _ver + 1 "
         "WHERE CommittedCost <> 0 OR ChangeOrderCommitted <> 0");
    exec("UPDATE JCCOST SET CommittedCost = bt.total, ChangeOrderCommitted = bt.co, _ver = _ver + 1 FROM temp.bt "
         "WHERE bt.job = JCCOST.JobID AND bt.code = JCCOST.EntryMask");
    exec("UPDATE JCCOD SET CommittedCost = 0, _ver = _ver + 1 WHERE CommittedCost <> 0");
    exec("UPDATE JCCOD SET CommittedCost = ct.total, _ver = _ver + 1 FROM temp.ct WHERE ct.cod = JCCOD.CODID");
    exec("UPDATE POMASTER SET QuantityReconciled = 0, AmountReconciled = 0, _ver = _ver + 1 "
         "WHERE QuantityReconciled <> 0 OR AmountReconciled <> 0");
    exec("UPDATE POMASTER SET QuantityReconciled = pt.qty, AmountReconciled = pt.amount, _ver = _ver + 1 FROM temp.pt "
         "WHERE pt.id = POMASTER.POID");
    exec("COMMIT");
  }
  check();
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("recalc_committed", "LayerRecalc", LayerRecalc, "RawRecalc", RawRecalc,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Unit(benchmark::kMillisecond)->Iterations(3);
                                  },
                                  klv::bench::Measure::Cpu);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
