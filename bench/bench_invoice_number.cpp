// The invoice forms' duplicate-number check on a vendor of 100,000 posted invoices and 100
// unposted ones: the number as a person types it (another letter case, blanks around it)
// looked for among the vendor's posted and unposted invoices by the shared rule
// (PostedInvoiceNumbered, UnpostedInvoiceNumbered), against a hand-written look-up of the
// number as stored through the vendor's number index (the posted invoices' key on vendor
// and number, the unposted ones' on the vendor) on raw SQLite:
// - invoice_number_check_100k (goal: within 2x of the hand-written look-up).
// Each side repeats its three look-ups for half a second (thousands of times: one check is
// tens of microseconds), so that the first, cold look-up and the machine's moments of
// load weigh nothing in the ratio; five checks a side gave 0.46-0.58 from run to run.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;

const int kPosted = klv::bench::sized(100000);
constexpr int kUnposted = 100;
constexpr klv::rt::ULong kVendor = 7;

std::string temp_dir() { return klv_bench::temp_dir("klvnumberbench"); }

sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName);
  return h;
}

void exec(const char* sql) { klv_bench::exec(raw_db(), sql); }

// The number of the posted invoice `i`, as stored.
std::string number(int i) { return "INV-" + std::to_string(i); }

void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  exec("BEGIN IMMEDIATE");
  sqlite3_stmt* posted = nullptr;
  sqlite3_stmt* unposted = nullptr;
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, PayStatusFlag, "
                     "ApprovedAmount) VALUES (?1, ?2, 'T', ?3, 80000 + ?1 % 700, 'P', 10000)",
                     -1, &posted, nullptr);
  sqlite3_prepare_v2(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, PayStatusFlag, ApprovedAmount) "
                     "VALUES (?1, '1', ?2, 'T', ?3, 'O', 10000)",
                     -1, &unposted, nullptr);
  for (int i = 1; i <= kPosted; ++i) {
    const std::string n = number(i);
    sqlite3_bind_int(posted, 1, i);
    sqlite3_bind_int64(posted, 2, kVendor);
    sqlite3_bind_text(posted, 3, n.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(posted) != SQLITE_DONE) std::abort();
    sqlite3_reset(posted);
  }
  for (int i = 1; i <= kUnposted; ++i) {
    const std::string n = "NEW-" + std::to_string(i);
    sqlite3_bind_int(unposted, 1, kPosted + i);
    sqlite3_bind_int64(unposted, 2, kVendor);
    sqlite3_bind_text(unposted, 3, n.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(unposted) != SQLITE_DONE) std::abort();
    sqlite3_reset(unposted);
  }
  exec("COMMIT");
  sqlite3_finalize(posted);
  sqlite3_finalize(unposted);
  exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
}

// Numbers looked for: one posted (as typed: lower case, blanks around it) and one new.
const int kFound = 54321 % 100000;

void Check(benchmark::State& state) {
  open_company();
  const int found = 1 + kFound % kPosted;
  const std::string typed = "  inv-" + std::to_string(found) + " ";
  for (auto _ : state) {
    const auto hit = klvap::invoices::PostedInvoiceNumbered(kVendor, typed);
    const auto miss = klvap::invoices::PostedInvoiceNumbered(kVendor, "inv-x1");
    const auto batched = klvap::invoices::UnpostedInvoiceNumbered(kVendor, "inv-x1", 0);
    if (!hit || hit->InvoiceID != found || miss || batched) std::abort();
  }
}

void RawCheck(benchmark::State& state) {
  open_company();
  const int found = 1 + kFound % kPosted;
  const std::string stored = number(found), missing = "INV-X1";
  sqlite3_stmt* posted = nullptr;
  sqlite3_stmt* unposted = nullptr;
  sqlite3_prepare_v3(raw_db(), "SELECT * FROM APINV WHERE VendorID = ?1 AND InvoiceNo = ?2 LIMIT 1", -1,
                     SQLITE_PREPARE_PERSISTENT, &posted, nullptr);
  sqlite3_prepare_v3(raw_db(), "SELECT * FROM APINVB WHERE VendorID = ?1 AND InvoiceNo = ?2 LIMIT 1", -1,
                     SQLITE_PREPARE_PERSISTENT, &unposted, nullptr);
  const auto look = [](sqlite3_stmt* st, const std::string& n) {
    sqlite3_bind_int64(st, 1, kVendor);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_STATIC);
    const bool row = sqlite3_step(st) == SQLITE_ROW;
    const int id = row ? sqlite3_column_int(st, 0) : 0;
    sqlite3_reset(st);
    return id;
  };
  for (auto _ : state) {
    if (look(posted, stored) == 0 || look(posted, missing) != 0 || look(unposted, missing) != 0) std::abort();
  }
  sqlite3_finalize(posted);
  sqlite3_finalize(unposted);
}

}  // namespace

int main(int argc, char** argv) {
  auto setup = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond);
    if (!klv::bench::small_run()) b->MinTime(0.5);  // the smoke run's single check takes no time limit
  };
  klv::bench::compare_alternating("invoice_number_check_100k", "InvoiceNumberCheck", Check, "RawInvoiceNumberCheck",
                                  RawCheck, setup);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
