// tax_scan_1m: the sales tax report by state over 1,000,000 posted invoices of 200
// vendors in eight states (two in five paid, one in three of those taxed, paid dates
// spread over 2,000 days), for a format of one week's paid dates (about 200 invoices
// listed), printed through the report frame to a printer that keeps the job as a PDF,
// against a raw SQLite scan of the same invoice columns (status, paid date, type, job,
// vendor, amounts, taxes, number, description) applying the same date and tax tests.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "fixture.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kInvoices = klv::bench::sized(1000000);
constexpr int kVendors = 200;
// Vendor n takes entry n % 8, so 200 vendors give 25 to each entry, and vendors 3, 11, 19 and so
// on have an empty state.
const char* const kStates[] = {"TX", "OK", "CO", "", "NM", "AZ", "OS", "UT"};

long first_paid() { return klv::rt::date(1, 1, 2020); }
long range_from() { return first_paid() + 1000; }
// Both ends count, so the range covers seven days, at offsets 1000 to 1006 from the first paid
// date.
long range_to() { return range_from() + 6; }

const std::string& folder() { return klv::bench::new_work_folder("klvtaxbench-"); }

std::string database() { return (fs::path(folder()) / "co" / klvdata::CompanyDatabaseName).string(); }

// Set on the first call of make_company, so the second benchmark reuses the same company; it stays
// false if neither benchmark runs.
bool made = false;
long listed = 0;  // the invoices the raw scan finds, checked against each run

// Both benchmarks call this before their timed loop, so whichever runs first builds the data
// outside the measurement. The report's saved format goes in through the file layer, the bulk rows
// through a separate SQLite connection.
void make_company() {
  if (made) return;
  made = true;
  using namespace klvdata;
  create_company(fs::path(folder()) / "co", NewCompany{"Bench Builders"});
  klv::rt::fix_clock(klv::rt::date(4, 20, 2026), 36000);
  klv::bench::add_administrator();
  APLIMITS.clear();
  APL.Report = "Tax Report";
  APL.ReportTitle = "One week";
  APL.UserID = "ADM";
  APL.LabelFormat = "All States";
  APL.PrintOrder = "d";
  APL.ReportFormat = "S";
  APL.InvoiceType = "A";
  APL.SelectedDates = 1;
  APL.DateFrom = range_from();
  APL.DateTo = range_to();
  if (APLIMITS.add() != 0) std::abort();
  // LimitID is not assigned above, so it is read only after the add has succeeded; the report's
  // filter is that number as text.
  REPORTFILTER = std::to_string(APL.LimitID);

  sqlite3* d = klv::bench::open_for_loading(fs::path(folder()) / "co");
  // One transaction holds all the inserts, which spares a commit for each row.
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt *v = nullptr, *i = nullptr;
  sqlite3_prepare_v2(d, "INSERT INTO APVENDOR (VendorID, VendorName, City, State, Active) VALUES (?1, ?2, 'Town', ?3, 1)",
                     -1, &v, nullptr);
  sqlite3_prepare_v2(d,
                     "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, Description, PayStatusFlag, PaidDate, "
                     "ApprovedAmount, Tax, PSTAmount) VALUES (?1, ?2, ?3, ?4, 'Supplies', ?5, ?6, ?7, ?8, 0)",
                     -1, &i, nullptr);
  // A reset keeps the old bindings, so the loops below bind every parameter again for each row. A
  // statement that failed to prepare is null, and stepping it aborts here too.
  auto step = [](sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
  };
  for (int n = 1; n <= kVendors; ++n) {
    const std::string name = "Vendor " + std::to_string(n);
    sqlite3_bind_int(v, 1, n);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 3, kStates[n % 8], -1, SQLITE_STATIC);
    step(v);
  }
  for (int k = 1; k <= kInvoices; ++k) {
    const bool paid = k % 5 < 2;
    // The long factor matters: 1,000,000 * 7919 does not fit in 32 bits. Paid rows have k % 5 of 0
    // or 1, so their offsets end in 0, 4, 5 or 9, and within the week only 1000, 1004 and 1005
    // occur. Invoice 3000 is paid at offset 1000 with a tax of 100, so it is listed.
    const long paidDate = paid ? first_paid() + (k * 7919L) % 2000 : 0;
    const long tax = k % 3 == 0 ? 100 + k % 500 : 0;
    const std::string no = "S-" + std::to_string(k);
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, k % 4 == 0 ? "S" : "T", -1, SQLITE_STATIC);
    sqlite3_bind_text(i, 4, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(i, 5, paid ? "P" : "O", -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 6, paidDate);
    sqlite3_bind_int64(i, 7, 10000 + k % 9000);
    sqlite3_bind_int64(i, 8, tax);
    step(i);
    // This must stay the same test as the one in BM_RawScan, which fails its run when the two
    // counts differ.
    if (paid && tax != 0 && paidDate >= range_from() && paidDate <= range_to()) ++listed;
  }
  klv::bench::exec(d, "COMMIT");
  // Statistics are gathered after the commit, when the tables hold their final rows.
  klv::bench::exec(d, "ANALYZE");
  sqlite3_finalize(v);
  sqlite3_finalize(i);
  sqlite3_close(d);

  klv::bench::print_to_files(folder(), klv::bench::PrintSettings{.tmp_in_folder = false, .set_country = true});
}

// Success here means one more print job per run; the invoices inside it are not counted. The
// "listed" counter comes from the generated rows, not from the printed report.
void BM_PrintAPTaxReport(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  for (auto _ : state) {
    auto& printer = klv::bench::file_printer();
    const auto before = printer.jobs().size();
    klv::ui::ScriptDriver script;  // the progress window ticks by itself
    klvdata::EXPORTME = 0;
    klvap::PrintAPTaxReport();
    if (printer.jobs().size() != before + 1) state.SkipWithError("the report printed nothing");
  }
  state.counters["listed"] = static_cast<double>(listed);
}

// The same columns read by a raw scan, with the same tests.
void BM_RawScan(benchmark::State& state) {
  make_company();
  sqlite3* d = nullptr;
  if (sqlite3_open_v2(database().c_str(), &d, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    // There is no WHERE clause, so every invoice row reaches the loop and the tests run in C++.
    // The column indexes below follow this list: 5 is the status, 6 the paid date, 9 the tax.
    // Preparing is part of the timed work, opening the file is not.
    sqlite3_prepare_v2(d,
                       "SELECT InvoiceID, VendorID, Type, InvoiceNo, Description, PayStatusFlag, PaidDate, JobID, "
                       "ApprovedAmount, Tax, PSTAmount FROM APINV",
                       -1, &s, nullptr);
    long found = 0;
    std::int64_t total = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* status = reinterpret_cast<const char*>(sqlite3_column_text(s, 5));
      if (!status || status[0] != 'P') continue;
      const auto paid = sqlite3_column_int64(s, 6);
      if (paid < range_from() || paid > range_to()) continue;
      const auto tax = sqlite3_column_int64(s, 9);
      if (tax == 0) continue;
      // Text columns are fetched only for rows that pass the tests, and DoNotOptimize keeps the
      // otherwise unused reads from being dropped.
      benchmark::DoNotOptimize(sqlite3_column_text(s, 3));
      benchmark::DoNotOptimize(sqlite3_column_text(s, 4));
      benchmark::DoNotOptimize(sqlite3_column_text(s, 7));
      // The sum has no meaning as a figure, since it even adds the vendor's number; it only gives
      // the numeric reads a use.
      total += sqlite3_column_int64(s, 8) + tax + sqlite3_column_int64(s, 10) + sqlite3_column_int64(s, 1);
      ++found;
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(total);
    if (found != listed) state.SkipWithError("the scan found other invoices");
  }
  sqlite3_close(d);
  state.counters["listed"] = static_cast<double>(listed);
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("tax_scan_1m", "BM_PrintAPTaxReport", BM_PrintAPTaxReport, "BM_RawScan", BM_RawScan,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  const int status = klv::bench::run_with_ratios(argc, argv);
  // Cleanup waits until both sides have run, because they share the one company and folder.
  klv::bench::finish_run(made);
  return status;
}
