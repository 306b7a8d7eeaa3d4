// proof_10k: the pre-post proof listing of one tagged batch of 10,000 trade invoices of
// 100 vendors with 30,000 job lines, both duplicate checks on (every invoice compared
// with its vendor's other batch invoices and its posted invoices, 5,000 of them), printed
// through the report frame (selection, layout, page files) to a printer that keeps the job
// as a PDF, against the engine writing the same pages, held in memory, to a PDF. The pages
// are the proof's own: the first run copies its page files when the printer is reached
// (not timed), and the baseline reads them once before it is timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "fixture.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kInvoices = klv::bench::sized(10000);
constexpr int kLinesPerInvoice = 3;
constexpr int kVendors = 100;
const int kPosted = klv::bench::sized(5000);

const std::string& folder() { return klv::bench::new_work_folder("klvproofbench-"); }

// Stays false when neither benchmark body ran; main hands it to finish_run at the end, so it tells
// whether there was a company to finish with.
bool made = false;

// Both benchmarks call this first, so whichever runs first builds the company and the other prints
// from the same rows.
void make_company() {
  if (made) return;
  made = true;
  using namespace klvdata;
  const fs::path co = fs::path(folder()) / "co";
  create_company(co, NewCompany{"Bench Builders"});
  // The clock is fixed before any record is added, so that the data and the printed pages do not
  // depend on the day of the run.
  klv::rt::fix_clock(klv::rt::date(4, 20, 2025), 36000);
  klv::bench::add_administrator();
  APBATCH.clear();
  APB.BatchID = 1;
  APB.Description = "April trade";
  APB.SortID = 1;
  if (APBATCH.add() != 0) std::abort();
  APLIMITS.clear();
  APL.Report = "Invoice Proof Listing";
  APL.ReportTitle = "Proof";
  APL.UserID = "ADM";
  APL.NonJob = 1;
  APL.InvoiceType = "B";
  APL.PrintOrder = "E";
  APL.Orientation = "P";
  APL.DuplicateNumber = 1;
  APL.DuplicateAmount = 1;
  if (APLIMITS.add() != 0) std::abort();
  // The report is pointed at its limits record by id. Nothing here sets LimitID, so it is read
  // only after the add has succeeded.
  REPORTFILTER = std::to_string(APL.LimitID);

  sqlite3* d = klv::bench::open_for_loading(co);
  // One transaction holds the whole load; without it SQLite would commit each of the tens of
  // thousands of inserts by itself.
  klv::bench::exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt* v = klv::bench::prepare(d,
                                        "INSERT INTO APVENDOR (VendorID, VendorName, Address, City, State, Zip, Active) "
                                        "VALUES (?1, ?2, '1 Main St', 'Denver', 'CO', '80202', 1)");
  // BatchNo is the text '1', matching BatchID 1 above, the batch that both benchmarks tag.
  sqlite3_stmt* b = klv::bench::prepare(d,
                                        "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, InvoiceDate, "
                                        "DueDate, PayStatusFlag, ApprovedAmount, APAccount, SPAccount) VALUES (?1, '1', "
                                        "?2, 'T', ?3, ?4, ?5, 'O', ?6, '2000', '2100')");
  // ?5 stands twice, so one bound value fills both Amount and TotalAmount.
  sqlite3_stmt* l = klv::bench::prepare(d,
                                        "INSERT INTO APDETB (DetailID, InvoiceID, DetailType, JobID, CostCode, "
                                        "AccountDisplay, Amount, TotalAmount) VALUES (?1, ?2, 'Job', ?3, '01-100M', ?4, "
                                        "?5, ?5)");
  sqlite3_stmt* p = klv::bench::prepare(d,
                                        "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, "
                                        "PayStatusFlag, ApprovedAmount, FPPosted) VALUES (?1, ?2, 'T', ?3, ?4, 'P', ?5, 3)");
  using klv::bench::step;
  for (int i = 1; i <= kVendors; ++i) {
    const std::string name = "Vendor " + std::to_string(i) + " Supply";
    sqlite3_bind_int(v, 1, i);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    step(v);
  }
  const long invoiceDate = klv::rt::date(3, 10, 2025), dueDate = klv::rt::date(5, 10, 2025);
  long detail = 0;
  for (int k = 1; k <= kInvoices; ++k) {
    // Vendors run from 1 to 100 in turn: invoice 1 goes to vendor 2, invoice 99 to vendor 100 and
    // invoice 100 to vendor 1.
    const int vendor = 1 + k % kVendors;
    const std::string no = "INV-" + std::to_string(k);
    // Always a multiple of three, so the lines add up to the invoice exactly: invoice 1 has 30003
    // and three lines of 10001. The vendor repeats every 100 invoices and the amount every 997, so
    // a vendor meets the same amount again only 99,700 invoices later. At 10,000 invoices the
    // duplicate checks therefore compare everything and find no equal pair in the batch.
    const long cents = 30000 + (k % 997) * 3;
    sqlite3_bind_int(b, 1, k);
    sqlite3_bind_int(b, 2, vendor);
    // SQLITE_TRANSIENT makes SQLite copy the text, as the string lives only for this pass of the
    // loop.
    sqlite3_bind_text(b, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(b, 4, invoiceDate);
    sqlite3_bind_int64(b, 5, dueDate);
    sqlite3_bind_int64(b, 6, cents);
    step(b);
    for (int n = 0; n < kLinesPerInvoice; ++n) {
      // An invoice's lines fall on three successive jobs out of J100 to J139, wrapping at the end:
      // invoice 39 gets J139, J100 and J101.
      const std::string job = "J" + std::to_string(100 + (k + n) % 40);
      const std::string display = job + " 01-100M";
      // The counter runs on across invoices, which keeps DetailID unique in the whole table.
      sqlite3_bind_int64(l, 1, ++detail);
      sqlite3_bind_int(l, 2, k);
      sqlite3_bind_text(l, 3, job.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(l, 4, display.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(l, 5, cents / kLinesPerInvoice);
      step(l);
    }
  }
  for (int k = 1; k <= kPosted; ++k) {
    const std::string no = "P-" + std::to_string(k);
    sqlite3_bind_int(p, 1, k);
    sqlite3_bind_int(p, 2, 1 + k % kVendors);
    sqlite3_bind_text(p, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(p, 4, invoiceDate - 60);
    // With 5,000 posted invoices these amounts end at 25000, below the batch's lowest of 30000,
    // and the "P-" numbers differ from the "INV-" ones, so no posted invoice matches one in the
    // batch.
    sqlite3_bind_int64(p, 5, 20000 + k);
    step(p);
  }
  klv::bench::exec(d, "COMMIT");
  // The statements go first, since sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  for (auto* s : {v, b, l, p}) sqlite3_finalize(s);
  sqlite3_close(d);

  klv::bench::print_to_files(folder());
}

void BM_PrintAPProof(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied before tagging, so that batch 1 is the only tag whatever an earlier run left in the
    // queue.
    klvdata::TAGQUE.free();
    klvdata::ToggleTag(klvdata::TAGQUE, 1);
    auto& printer = klv::bench::file_printer();
    // The count is compared with its value before the run because jobs of earlier iterations stay
    // in the list even though their files are removed.
    const auto before = printer.jobs().size();
    state.ResumeTiming();
    klv::ui::ScriptDriver script;  // the progress window ticks by itself
    klvap::PrintAPProof();
    if (printer.jobs().size() != before + 1 || !fs::exists(printer.jobs().back().path))
      state.SkipWithError("the proof printed nothing");
    state.PauseTiming();
    fs::remove(printer.jobs().back().path);
    state.ResumeTiming();
  }
  state.counters["invoices"] = kInvoices;
}

// The baseline: the proof's own pages, read into memory once (not timed), written to a PDF.
void BM_EngineFromMemory(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  // The callback tags and prints the same batch as the timed side, so both sides deal with the
  // same pages.
  const auto& captured = klv::bench::kept_pages([] {
    klvdata::TAGQUE.free();
    klvdata::ToggleTag(klvdata::TAGQUE, 1);
    klvap::PrintAPProof();
  });
  // An error set before the loop makes the library run no iterations, so an empty set of pages is
  // not written or timed.
  if (captured.empty()) state.SkipWithError("the proof made no pages");
  // Each iteration writes to the same path, so only one PDF is left however many there are.
  for (auto _ : state) klv::report::write_pdf(captured, folder() + "/memory.pdf");
  state.counters["pages"] = static_cast<double>(captured.size());
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("proof_10k", "BM_PrintAPProof", BM_PrintAPProof, "BM_EngineFromMemory",
                                  BM_EngineFromMemory, [](benchmark::internal::Benchmark* b) {
                                    // A fixed count of one keeps the library from repeating the
                                    // body to reach its minimum time.
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  const int status = klv::bench::run_with_ratios(argc, argv);
  klv::bench::finish_run(made);
  return status;
}
