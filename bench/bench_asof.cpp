// asof_1m: the open-as-of report (all vendors, Totals Only, the cut-off a year back)
// printed to a PDF over a company of 1,000,000 posted invoices of 5,000 vendors posted over
// 24 periods, most of them paid a few periods after they were posted, one in seven a
// subcontract invoice with retention; against a hand-written SQL rebuild of the same
// figures (each invoice posted by the cut-off less its payments posted by then, summed for
// trade and subcontract invoices) with the engine writing the printout's own pages, held in
// memory, to a PDF. Both sides work on one thread: the ratio compares their CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/aging/printouts/PrintAPOpenAsOf.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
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

constexpr int kVendors = 5000;
constexpr int kInvoices = 1000000;
constexpr int kPeriods = 24;
constexpr int kCutOff = 12;  // a year before the current period
const klv::rt::Long kToday = klv::rt::date(12, 20, 2025);

// KLV_BENCH_FOLDER names a folder that keeps the company between runs; otherwise a new
// folder, removed at the end.
const char* kept_folder() { return std::getenv("KLV_BENCH_FOLDER"); }

const std::string& folder() {
  static const std::string dir = [] {
    if (kept_folder()) {
      fs::create_directories(kept_folder());
      return std::string(kept_folder());
    }
    std::string tmpl = (fs::temp_directory_path() / "klvasofbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

fs::path company() { return fs::path(folder()) / "asof1m"; }

bool opened = false;
std::shared_ptr<klv::report::FilePrinter> printer;
bool capture = false;
std::vector<klv::report::Page> captured;

std::string pages_folder() { return folder() + "/pages"; }

void copy_page_files() {
  std::vector<std::pair<long, fs::path>> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(folder()) / "tmp")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".pag") continue;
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

// The company: 24 monthly periods, the format (Totals Only, the cut-off period 12), the
// vendors, invoices and payments. Left closed.
void make_company() {
  using namespace klvdata;
  const fs::path co = company();
  if (kept_folder() && fs::exists(co)) return;
  create_company(co, NewCompany{"Bench Builders"});
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
  USR.AccessFlags = "11111111111111111111";
  if ((exists ? USERFILE.put() : USERFILE.add()) != 0) std::abort();
  for (int p = 1; p <= kPeriods; ++p) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
    const int month = (p - 1) % 12 + 1, year = 2024 + (p - 1) / 12;
    GLF.Label = std::to_string(month) + "-" + std::to_string(year % 100);
    GLF.Status = "O";
    GLF.StartDate = klv::rt::date(month, 1, year);
    GLF.EndDate = month == 12 ? klv::rt::date(12, 31, year) : klv::rt::date(month + 1, 1, year) - 1;
    if (GLFISCAL.add() != 0) std::abort();
  }
  APLIMITS.clear();
  APL.Report = "Open As Of";
  APL.ReportFormat = "To";
  APL.ReportTitle = "A Year Back";
  APL.UserID = "ADM";
  APL.InvoiceType = "B";
  APL.InvoicePrintOrder = "P";
  APL.CostCodeTo = "A";
  APL.RefFrom = kCutOff;
  if (APLIMITS.add() != 0) std::abort();
  close_company();

  sqlite3* d = nullptr;
  if (sqlite3_open_v2((co / CompanyDatabaseName).c_str(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(d, 10000);
  exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt *v = nullptr, *i = nullptr, *p = nullptr;
  sqlite3_prepare_v2(d,
                     "INSERT INTO APVENDOR (VendorID, VendorName, Phone, Address, City, State, Zip, Active) "
                     "VALUES (?1, ?2, '303-555-0100', '1 Main St', 'Denver', 'CO', '80202', 1)",
                     -1, &v, nullptr);
  sqlite3_prepare_v2(d,
                     "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, DueDate, PayStatusFlag, "
                     "ApprovedAmount, Retention, Payments, FPPosted, FPPostedLabel) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, '')",
                     -1, &i, nullptr);
  sqlite3_prepare_v2(d,
                     "INSERT INTO APINVPMT (RecordID, InvoiceID, AmountPaid, RetentionPaid, CheckNo, PaidDate, FPPosted, "
                     "Posted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1)",
                     -1, &p, nullptr);
  auto step = [](sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
  };
  for (int k = 1; k <= kVendors; ++k) {
    const std::string name = "Vendor " + std::to_string((k * 7919) % 100000) + " Supply";
    sqlite3_bind_int(v, 1, k);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    step(v);
  }
  long payment = 0;
  for (int k = 1; k <= kInvoices; ++k) {
    const int period = 1 + k % kPeriods;
    const bool sub = k % 7 == 0;
    const bool paid = k % 10 != 0;
    const long cents = 30000 + (k % 997) * 3;
    const long retention = sub ? cents / 10 : 0;
    const int paidIn = std::min(kPeriods, period + k % 5);
    const std::string no = "INV-" + std::to_string(k);
    sqlite3_bind_int(i, 1, k);
    sqlite3_bind_int(i, 2, 1 + k % kVendors);
    sqlite3_bind_text(i, 3, sub ? "S" : "T", -1, SQLITE_STATIC);
    sqlite3_bind_text(i, 4, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(i, 5, kToday - 700 + period * 30);
    sqlite3_bind_int64(i, 6, kToday - 670 + period * 30);
    sqlite3_bind_text(i, 7, paid ? "P" : "O", -1, SQLITE_STATIC);
    sqlite3_bind_int64(i, 8, cents);
    sqlite3_bind_int64(i, 9, retention);
    sqlite3_bind_int64(i, 10, paid ? cents - retention : 0);
    sqlite3_bind_int(i, 11, period);
    step(i);
    if (paid) {
      const std::string check = std::to_string(10000 + k);
      sqlite3_bind_int64(p, 1, ++payment);
      sqlite3_bind_int(p, 2, k);
      sqlite3_bind_int64(p, 3, cents - retention);
      sqlite3_bind_int64(p, 4, retention);
      sqlite3_bind_text(p, 5, check.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(p, 6, kToday - 700 + paidIn * 30);
      sqlite3_bind_int(p, 7, paidIn);
      step(p);
    }
  }
  exec(d, "COMMIT");
  exec(d, "ANALYZE");
  for (auto* s : {v, i, p}) sqlite3_finalize(s);
  sqlite3_close(d);
}

void open_for_printing() {
  using namespace klvdata;
  open_company(company());
  opened = true;
  klv::rt::fix_clock(kToday, 36000);
  USERID = "ADM";
  APLIMITS.clear();
  APL.LimitID = 1;
  if (APLIMITS.get(APLIMITS.KeyLimitID) != 0) std::abort();
  REPORTFILTER = std::to_string(APL.LimitID);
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
  klvap::InstallReportFrameServices();
}

bool print_as_of() {
  const auto before = printer->jobs().size();
  klv::ui::ScriptDriver script;
  klvap::PrintAPOpenAsOf();
  if (printer->jobs().size() != before + 1 || !fs::exists(printer->jobs().back().path)) return false;
  fs::remove(printer->jobs().back().path);
  return true;
}

void BM_PrintAPOpenAsOf(benchmark::State& state) {
  for (auto _ : state)
    if (!print_as_of()) state.SkipWithError("the open-as-of report printed nothing");
  state.counters["invoices"] = kInvoices;
}

void load_pages() {
  if (!captured.empty()) return;
  capture = true;
  print_as_of();
  capture = false;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(pages_folder())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) captured.push_back(klv::report::read_page_file(f.string()));
}

// The report's figures by hand: every invoice posted by the cut-off, less what its
// payments posted by then paid, summed for trade and for subcontract invoices.
struct Figures {
  long long gross[2] = {}, retention[2] = {};
  long open = 0;
};
Figures rebuild() {
  sqlite3* d = nullptr;
  if (sqlite3_open_v2((company() / klvdata::CompanyDatabaseName).c_str(), &d, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK)
    std::abort();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d,
                     "SELECT i.Type, i.ApprovedAmount - i.Retention - COALESCE(SUM(p.AmountPaid + p.DiscountTaken), 0), "
                     "i.Retention - COALESCE(SUM(p.RetentionPaid), 0) FROM APINV i LEFT JOIN APINVPMT p ON "
                     "p.InvoiceID = i.InvoiceID AND p.Posted = 1 AND p.FPPosted BETWEEN 1 AND ?1 "
                     "WHERE i.FPPosted <= ?1 GROUP BY i.InvoiceID",
                     -1, &s, nullptr);
  sqlite3_bind_int(s, 1, kCutOff);
  Figures f;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const long long net = sqlite3_column_int64(s, 1), held = sqlite3_column_int64(s, 2);
    if (net == 0 && held == 0) continue;
    const int k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0))[0] == 'T' ? 0 : 1;
    f.gross[k] += net + held;
    f.retention[k] += held;
    ++f.open;
  }
  sqlite3_finalize(s);
  sqlite3_close(d);
  return f;
}

void BM_SqlAndEngine(benchmark::State& state) {
  load_pages();
  if (captured.empty()) state.SkipWithError("the open-as-of report made no pages");
  for (auto _ : state) {
    const Figures f = rebuild();
    benchmark::DoNotOptimize(f.gross);
    klv::report::write_pdf(captured, folder() + "/memory.pdf");
  }
  state.counters["pages"] = static_cast<double>(captured.size());
}

}  // namespace

int main(int argc, char** argv) {
  make_company();
  open_for_printing();
  klv::bench::compare_alternating("asof_1m", "BM_PrintAPOpenAsOf", BM_PrintAPOpenAsOf, "BM_SqlAndEngine",
                                  BM_SqlAndEngine,
                                  [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  },
                                  klv::bench::Measure::Cpu);
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (opened) {
    klvdata::close_company();
    if (!kept_folder()) fs::remove_all(folder());
  }
  return status;
}
