// The purchase order listing's selection against a hand-written SQL join returning the same
// rows, in the same run on the same company database, run in alternating order:
// - po_listing_select: 100,000 lines of 10,000 purchase orders (1,000 vendors, 200 jobs)
//   gathered by a listing format that takes every order and line into the listing's tables
//   (each order with its vendor's name and address lines, its default job's name and its
//   open amount; each line with where it is charged, the links of a line that received or
//   invoiced anything looked up) and put in number order; the raw
//   side reads the same columns with one query joining the four files and fills the same
//   tables, sorted the same way. Both sides' tables are compared after the runs.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_company.hpp"
#include "klvap/purchasing/POListingSelection.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;
namespace pm = klvap::purchasing;
using klv::rt::Dec;

// The statements in make_company() repeat these counts as literals (10000 orders, lines numbered 0
// to 99999) and check() compares against the constants, so they have to change together.
constexpr std::size_t kOrders = 10000;
constexpr std::size_t kLines = 100000;

std::string temp_dir() { return klv_bench::temp_dir("klvpolisting"); }

// Opened on first use and kept for the whole run. The database must exist by then, which is why
// make_company() creates the company before its first exec().
sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName, true);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

void make_company() {
  static bool done = false;
  if (done) return;
  // Both benchmarks call this function, and whichever runs first builds the data; the other reuses
  // the same rows.
  done = true;
  create_company(fs::path(temp_dir()) / "co", NewCompany{"Bench Builders"});
  APVENDOR.records();
  JCHEADER.records();
  POMASTER.records();
  PODETAIL.records();
  POREC.records();
  POLIMITS.records();
  // One transaction around all the inserts commits once and takes the write lock at the start.
  exec("BEGIN IMMEDIATE");
  // Vendor ids run from 1 to 1000, the same range as the 1 + i % 1000 of the orders below, so
  // every order finds its vendor.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
       "INSERT INTO APVENDOR (VendorID, VendorName, Address, City, State, Zip, Active, _ver) "
       "SELECT i, printf('Vendor %04d Supply', i), printf('%d Main St', i), 'Denver', 'CO', '80202', 1, 1 FROM n");
  exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
       "INSERT INTO JCHEADER (JobID, JobName, Active, _ver) "
       "SELECT printf('J%04d', i), printf('Project %d', i), 1, 1 FROM n");
  // Numbers run against the ids: order 1 is number 19999 and order 10000 is number 10000, so rows
  // read by id still have to be sorted. Amounts are whole cents, so order 1 holds 10,000.01. Every
  // third order has 5.00 tax, every fourth a ship-to name, and every 29th is marked reconciled
  // with 2.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
       "INSERT INTO POMASTER (POID, PONumber, SortPONumber, VendorID, SortVendorID, DefaultJob, IssueDate, "
       "DeliveryDate, POAmount, TaxAmount, ShipToName, ShipToAddress1, ShipToCity, ShipToState, ShipToZip, "
       "Reconciled, _ver) "
       "SELECT i, printf('%d', 20000 - i), printf('%d', 20000 - i), 1 + i % 1000, 1 + i % 1000, "
       "printf('J%04d', i % 200), 80000 + i % 300, 80030 + i % 300, 1000000 + i, CASE WHEN i % 3 = 0 THEN 500 "
       "ELSE 0 END, CASE WHEN i % 4 = 0 THEN 'Yard' ELSE '' END, '9 River Rd', 'Golden', 'CO', '80401', "
       "CASE WHEN i % 29 = 0 THEN 2 ELSE 0 END, 1 FROM n");
  exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
       "INSERT INTO PODETAIL (DetailID, POID, SequenceNo, ItemID, Description, QtyOrdered, UnitName, UnitPrice, "
       "TotalAmount, AmountInvoiced, DetailType, JobID, CostCode, Account, TextFlag, _ver) "
       "SELECT i + 1, i / 10 + 1, 10 - i % 10, printf('IT%06d', i), printf('Line item %d of the order', i), "
       "(1 + i % 4) * 10000, 'EA', 2.5 + i % 7, 100 + (i % 997) * 37, CASE WHEN i % 7 = 0 THEN 50 ELSE 0 END, "
       "CASE WHEN i % 5 = 0 THEN 'G/L Account' ELSE 'Job' END, printf('J%04d', (i / 10) % 200), "
       "printf('%d00-M', i % 5), '5000', CASE WHEN i % 10 = 9 THEN 1 ELSE 0 END, 1 FROM n");
  exec("COMMIT");
  // Runs after the commit because a checkpoint cannot complete inside the open transaction.
  // ANALYZE gives the query planner statistics on the new rows, and the checkpoint moves the log
  // into the database file before anything is timed.
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

// A listing format that takes every purchase order and every line, in number order.
void set_format() {
  // The listing takes no arguments and reads its format from this shared record; clearing it first
  // keeps fields not set below from carrying over.
  POLIMITS.clear();
  POL.LimitID = 1;
  POL.Report = "PO Listing";
  POL.Unreconciled = POL.PartiallyReconciled = POL.FullyReconciled = 1;
  POL.PartiallyReconciledPackSlip = POL.FullyReconciledPackSlip = 1;
  POL.SortDetail = "L";
  POL.SelectedRef = 3;
  POL.CatFrom = "1";
  POL.CatTo = "1";
  // Same order as the "P" both benchmarks pass to SortListing().
  POL.Sequence = "P";
}

// Each side leaves the tables of its last iteration here for check(). The flags tell whether a
// side ran at all, since a benchmark filter can leave one out.
pm::POListingTables layer_tables, raw_tables;
bool layer_ran = false, raw_ran = false;

// SQLite returns a null pointer for a NULL column, which becomes an empty string here.
std::string text(sqlite3_stmt* s, int column) {
  const auto* t = sqlite3_column_text(s, column);
  return t ? klv::rt::clip(reinterpret_cast<const char*>(t)) : std::string();
}
// Cuts to n bytes and leaves shorter text alone. The widths passed below must agree with what the
// listing's own tables hold, or check() finds a difference.
std::string first(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}
// Decimals are stored as scaled integers: 1000001 at scale 2 is 10,000.01, and 40000 at scale 4 is
// 4.0000. A NULL column reads as 0.
Dec amount(sqlite3_stmt* s, int column, int scale) { return Dec::from_parts(sqlite3_column_int64(s, column), scale); }

void LayerListingSelect(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    // Set again on every pass and counted in the time, along with the build and the sort.
    set_format();
    layer_tables = pm::BuildListingQueues();
    pm::SortListing(layer_tables, "P");
  }
  layer_ran = true;
}

void RawListingSelect(benchmark::State& state) {
  make_company();
  // Prepared once, outside the timed loop. The ordering by order id keeps an order's lines
  // together, which the grouping below depends on. The left joins keep orders without a vendor or
  // job, and v.VendorID and j.JobID are selected to show by NULL that no match was found.
  klv_bench::Stmt q(raw_db(),
                    "SELECT m.POID, m.PONumber, m.IssueDate, m.DeliverAfterDate, m.DeliveryDate, m.POAmount, "
                    "m.TaxAmount, m.Reconciled, m.ShipToName, m.ShipToAddress1, m.ShipToAddress2, m.ShipToCity, "
                    "m.ShipToState, m.ShipToZip, m.DefaultJob, m.VendorID, v.VendorID, v.VendorName, v.Address, "
                    "v.Address2, v.City, v.State, v.Zip, j.JobID, j.JobName, d.DetailID, d.ItemID, "
                    "d.VendorCatalogID, d.Description, d.ReceiptDate, d.QtyOrdered, d.UnitName, "
                    "d.QtyRcvdNotInvoiced, d.QtyInvoiced, d.UnitPrice, d.TotalAmount, d.DetailType, d.JobID, "
                    "d.CostCode, d.Account, d.EquipmentID, d.CostCategory, d.TextFlag, d.AmountInvoiced, "
                    "d.SequenceNo, CASE WHEN d.QtyRcvdNotInvoiced <> 0 OR d.QtyInvoiced <> 0 OR d.AmountInvoiced <> 0 "
                    "THEN (SELECT count(*) FROM POREC r WHERE r.DetailID = d.DetailID) ELSE 0 END "
                    "FROM POMASTER m JOIN PODETAIL d ON d.POID = m.POID "
                    "LEFT JOIN APVENDOR v ON v.VendorID = m.VendorID "
                    "LEFT JOIN JCHEADER j ON j.JobID = m.DefaultJob ORDER BY m.POID, d.DetailID");
  for (auto _ : state) {
    pm::POListingTables t;
    sqlite3_stmt* s = q.s;
    // Points at the order being filled. Adding to the vector may move its elements, so the pointer
    // is taken anew after each push_back.
    pm::POListingMaster* m = nullptr;
    long long reconciled = 0;
    while (q.row()) {
      const klv::rt::Long poid = sqlite3_column_int(s, 0);
      // A new order id starts a new master row; the order's remaining lines skip this block and
      // only add to it.
      if (!m || m->POID != poid) {
        pm::POListingMaster n;
        n.POID = poid;
        const std::string number = text(s, 1);
        n.POSort = pm::POListingSortKey(number);
        n.PONumber = klv::rt::clip(first(number, 14));
        n.IssueDate = sqlite3_column_int(s, 2);
        n.DeliverAfterDate = sqlite3_column_int(s, 3);
        n.DeliveryDate = sqlite3_column_int(s, 4);
        n.OriginalAmount = amount(s, 5, 2);
        // An order with status 2 carries no tax in the listing, whatever its row holds.
        n.TaxAmount = sqlite3_column_int(s, 7) == 2 ? Dec() : amount(s, 6, 2);
        reconciled = sqlite3_column_int(s, 7);
        if (!text(s, 8).empty()) {
          n.ShipToString = "Ship To:";
          n.ShipToName = text(s, 8);
          n.ShipToLines = pm::ComposeAddressLines(text(s, 9), text(s, 10), text(s, 11), text(s, 12), text(s, 13));
        }
        const std::string job = text(s, 14);
        // NULL here means the join found no vendor; the address lines and the vendor string then
        // stay as constructed.
        if (sqlite3_column_type(s, 16) != SQLITE_NULL) {
          n.VendorName = text(s, 17);
          n.VendorLines = pm::ComposeAddressLines(text(s, 18), text(s, 19), text(s, 20), text(s, 21), text(s, 22));
          n.VendorString = first("(" + std::to_string(sqlite3_column_int64(s, 15)) + ") " + n.VendorName, 60);
        } else {
          n.VendorName = "Vendor Not Found";
        }
        // The job strings need a job that exists, while JobID below is filled either way. Order 1
        // gets "Default Job: J0001" and "(J0001) Project 1".
        if (!job.empty() && sqlite3_column_type(s, 23) != SQLITE_NULL) {
          n.JobString1 = first("Default Job: " + job, 25);
          n.JobString2 = text(s, 24);
          n.JobString3 = first("(" + job + ") " + n.JobString2, 60);
        }
        n.JobID = job;
        t.masters.push_back(std::move(n));
        m = &t.masters.back();
      }
      pm::POListingDetail d;
      d.PORef = poid;
      d.DetailID = sqlite3_column_int(s, 25);
      // The generated ids are eight characters, so IT000027 is kept as IT00002.
      d.ItemID = first(text(s, 26), 7);
      d.VendorCatalogID = text(s, 27);
      d.Description = klv::rt::clip(first(text(s, 28), 60));
      d.ReceiptDate = sqlite3_column_int(s, 29);
      d.QtyOrdered = amount(s, 30, 4);
      d.UnitName = text(s, 31);
      // Received is the sum of what is still to be invoiced and what already was.
      d.Received = amount(s, 32, 4) + amount(s, 33, 4);
      d.UnitPrice = sqlite3_column_double(s, 34);
      d.TotalAmount = amount(s, 35, 2);
      // The line's type picks the columns that say where it is charged: "J0002 200-M" for a job
      // line, "5000A" for an account line. Any other type leaves the string empty.
      const std::string type = text(s, 36);
      if (type == "Job") d.SubsidiaryString = text(s, 37) + " " + text(s, 38);
      else if (type == "G/L Account") d.SubsidiaryString = text(s, 39) + "A";
      else if (type == "Equipment") d.SubsidiaryString = text(s, 40) + " " + text(s, 41);
      d.SubsidiaryString = first(d.SubsidiaryString, 25);
      d.TextFlag = static_cast<klv::rt::Byte>(sqlite3_column_int(s, 42));
      d.RecAmount = amount(s, 43, 2);
      d.SequenceNo = sqlite3_column_int(s, 44);
      // The receipt count goes into no table; reading it keeps the lookup's result part of the raw
      // side's work.
      benchmark::DoNotOptimize(sqlite3_column_int(s, 45));
      // The open amount builds up line by line. Order 3 has lines of 100.65 with 1.00 invoiced, so
      // its subtotal ends at 99.65, and 5.00 tax makes 104.65.
      m->SubTotal = m->SubTotal.dec() + d.TotalAmount.dec() - d.RecAmount.dec();
      // Worked out again after each line, so the last line leaves the final figure. Status 2 gives
      // zero, and a negative result is raised to zero without touching the running subtotal.
      m->POAmount = reconciled == 2 ? Dec() : m->SubTotal.dec() + m->TaxAmount.dec();
      if (m->POAmount.dec() < Dec()) m->POAmount = Dec();
      t.details.push_back(std::move(d));
    }
    // Ends the read and rewinds the statement so that the next iteration can step through it
    // again.
    sqlite3_reset(s);
    pm::SortListing(t, "P");
    raw_tables = std::move(t);
  }
  raw_ran = true;
}

// After the runs: both sides hold the same rows (when both ran).
void check() {
  if (!layer_ran || !raw_ran) return;
  const auto& a = layer_tables;
  const auto& b = raw_tables;
  // Sizes are compared first, so the loops below can index both sides with one counter. Rows are
  // compared by position, which checks the sort order as well as the contents.
  bool same = a.masters.size() == kOrders && b.masters.size() == kOrders && a.details.size() == kLines &&
              b.details.size() == kLines && a.reconciles.empty() && b.reconciles.empty();
  for (std::size_t i = 0; same && i < a.masters.size(); ++i) {
    const auto &x = a.masters[i], &y = b.masters[i];
    same = x.POID == y.POID && x.PONumber == y.PONumber && x.VendorString == y.VendorString &&
           x.VendorLines == y.VendorLines && x.ShipToLines == y.ShipToLines && x.JobString3 == y.JobString3 &&
           x.POAmount.dec() == y.POAmount.dec() && x.OriginalAmount.dec() == y.OriginalAmount.dec();
  }
  for (std::size_t i = 0; same && i < a.details.size(); ++i) {
    const auto &x = a.details[i], &y = b.details[i];
    same = x.PORef == y.PORef && x.DetailID == y.DetailID && x.ItemID == y.ItemID && x.Description == y.Description &&
           x.SubsidiaryString == y.SubsidiaryString && x.TotalAmount.dec() == y.TotalAmount.dec() &&
           x.QtyOrdered.dec() == y.QtyOrdered.dec() && x.UnitPrice == y.UnitPrice && x.SequenceNo == y.SequenceNo;
  }
  if (!same) {
    std::fprintf(stderr, "po_listing_select: the tables differ (%zu/%zu orders, %zu/%zu lines)\n", a.masters.size(),
                 b.masters.size(), a.details.size(), b.details.size());
    // Ends the program abnormally, so a ratio between two different results cannot pass as a good
    // run.
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("po_listing_select", "LayerListingSelect", LayerListingSelect, "RawListingSelect",
                                  RawListingSelect,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Unit(benchmark::kMillisecond)->Iterations(3);
                                  },
                                  klv::bench::Measure::Cpu);
  int rc = klv::bench::run_with_ratios(argc, argv);
  // The comparison needs only the tables in memory and is made when the benchmarks themselves
  // reported success.
  if (rc == 0) check();
  // The company is closed before its folder is deleted. The error code overload keeps a failed
  // delete from throwing, so the exit code remains that of the run.
  close_company();
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
