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
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "ratio.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kInvoices = 10000;
constexpr int kLinesPerInvoice = 3;
constexpr int kVendors = 100;
constexpr int kPosted = 5000;

const std::string& folder() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "klvproofbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

bool made = false;
std::shared_ptr<klv::report::FilePrinter> printer;

bool capture = false;                   // the printer copies the run's page files
std::vector<klv::report::Page> captured;  // the proof's pages, for the baseline

std::string pages_folder() { return folder() + "/pages"; }

// The run's page files, in page order, copied into pages_folder().
void copy_page_files() {
  std::vector<std::pair<long, fs::path>> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(folder()) / "tmp")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".pag") continue;
    // klvpage-PID-TIME-PAGE[-n].pag
    const std::size_t a = name.find('-'), b = name.find('-', a + 1), c = name.find('-', b + 1);
    files.emplace_back(std::stol(name.substr(c + 1)), e.path());
  }
  std::sort(files.begin(), files.end());
  fs::remove_all(pages_folder());
  fs::create_directories(pages_folder());
  int n = 0;
  for (const auto& f : files) {
    char to[32];
    std::snprintf(to, sizeof to, "%08d.pag", ++n);
    fs::copy_file(f.second, fs::path(pages_folder()) / to);
  }
}

void exec(sqlite3* d, const char* sql) {
  if (sqlite3_exec(d, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void make_company() {
  if (made) return;
  made = true;
  using namespace klvdata;
  const fs::path co = fs::path(folder()) / "co";
  create_company(co, NewCompany{"Bench Builders"});
  klv::rt::fix_clock(klv::rt::date(4, 20, 2025), 36000);
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
  USR.AccessFlags = "11111111111111111111";
  if ((exists ? USERFILE.put() : USERFILE.add()) != 0) std::abort();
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
  REPORTFILTER = std::to_string(APL.LimitID);

  sqlite3* d = nullptr;
  if (sqlite3_open_v2((co / CompanyDatabaseName).c_str(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(d, 10000);
  exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt *v = nullptr, *b = nullptr, *l = nullptr, *p = nullptr;
  sqlite3_prepare_v2(d,
                     "INSERT INTO APVENDOR (VendorID, VendorName, Address, City, State, Zip, Active) "
                     "VALUES (?1, ?2, '1 Main St', 'Denver', 'CO', '80202', 1)",
                     -1, &v, nullptr);
  sqlite3_prepare_v2(d,
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, "
                     "PayStatusFlag, ApprovedAmount, APAccount, SPAccount) VALUES (?1, '1', ?2, 'T', ?3, ?4, ?5, 'O', ?6, "
                     "'2000', '2100')",
                     -1, &b, nullptr);
  sqlite3_prepare_v2(d,
                     "INSERT INTO APDETB (DetailID, InvoiceID, DetailType, JobID, CostCode, AccountDisplay, Amount, "
                     "TotalAmount) VALUES (?1, ?2, 'Job', ?3, '01-100M', ?4, ?5, ?5)",
                     -1, &l, nullptr);
  sqlite3_prepare_v2(d,
                     "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, PayStatusFlag, "
                     "ApprovedAmount, FPPosted) VALUES (?1, ?2, 'T', ?3, ?4, 'P', ?5, 3)",
                     -1, &p, nullptr);
  auto step = [](sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
  };
  for (int i = 1; i <= kVendors; ++i) {
    const std::string name = "Vendor " + std::to_string(i) + " Supply";
    sqlite3_bind_int(v, 1, i);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    step(v);
  }
  const long invoiceDate = klv::rt::date(3, 10, 2025), dueDate = klv::rt::date(5, 10, 2025);
  long detail = 0;
  for (int k = 1; k <= kInvoices; ++k) {
    const int vendor = 1 + k % kVendors;
    const std::string no = "INV-" + std::to_string(k);
    const long cents = 30000 + (k % 997) * 3;
    sqlite3_bind_int(b, 1, k);
    sqlite3_bind_int(b, 2, vendor);
    sqlite3_bind_text(b, 3, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(b, 4, invoiceDate);
    sqlite3_bind_int64(b, 5, dueDate);
    sqlite3_bind_int64(b, 6, cents);
    step(b);
    for (int n = 0; n < kLinesPerInvoice; ++n) {
      const std::string job = "J" + std::to_string(100 + (k + n) % 40);
      const std::string display = job + " 01-100M";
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
    sqlite3_bind_int64(p, 5, 20000 + k);
    step(p);
  }
  exec(d, "COMMIT");
  for (auto* s : {v, b, l, p}) sqlite3_finalize(s);
  sqlite3_close(d);

  fs::create_directories(fs::path(folder()) / "tmp");
  setenv("TMPDIR", (fs::path(folder()) / "tmp").c_str(), 1);
  PDFPATH = folder();
  COMPANYNAME = "Bench Builders";
  COUNTRY = "USA";
  GLO::PrintPreview = 0;
  fs::create_directories(fs::path(folder()) / "printed");
  printer = std::make_shared<klv::report::FilePrinter>((fs::path(folder()) / "printed").string(), "File", false);
  previewkit::process_printer().open = [](const std::string&) -> std::unique_ptr<klv::report::Printer> {
    struct Shared : klv::report::Printer {
      std::string name() const override { return printer->name(); }
      bool makes_copies() const override { return printer->makes_copies(); }
      int print_file(const std::string& f, const klv::report::PrintJob& j) override {
        if (capture) copy_page_files();
        return printer->print_file(f, j);
      }
    };
    return std::make_unique<Shared>();
  };
}

void BM_PrintAPProof(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  for (auto _ : state) {
    state.PauseTiming();
    klvdata::TAGQUE.free();
    klvdata::ToggleTag(klvdata::TAGQUE, 1);
    const auto before = printer->jobs().size();
    state.ResumeTiming();
    klv::ui::ScriptDriver script;  // the progress window ticks by itself
    klvap::PrintAPProof();
    if (printer->jobs().size() != before + 1 || !fs::exists(printer->jobs().back().path))
      state.SkipWithError("the proof printed nothing");
    state.PauseTiming();
    fs::remove(printer->jobs().back().path);
    state.ResumeTiming();
  }
  state.counters["invoices"] = kInvoices;
}

// The proof's own pages, read into memory once (not timed), written to a PDF.
void load_pages() {
  if (!captured.empty()) return;
  capture = true;
  klvdata::TAGQUE.free();
  klvdata::ToggleTag(klvdata::TAGQUE, 1);
  klv::ui::ScriptDriver script;
  klvap::PrintAPProof();
  capture = false;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(pages_folder())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) captured.push_back(klv::report::read_page_file(f.string()));
}

void BM_EngineFromMemory(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  load_pages();
  if (captured.empty()) state.SkipWithError("the proof made no pages");
  for (auto _ : state) klv::report::write_pdf(captured, folder() + "/memory.pdf");
  state.counters["pages"] = static_cast<double>(captured.size());
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("proof_10k", "BM_PrintAPProof", BM_PrintAPProof, "BM_EngineFromMemory",
                                  BM_EngineFromMemory, [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (made) {
    klvdata::close_company();
    fs::remove_all(folder());
  }
  return status;
}
