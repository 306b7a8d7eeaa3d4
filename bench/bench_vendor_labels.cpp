// vendor_labels_100k: Avery5160 labels for 100,000 vendors of a "Vendor List" format,
// printed through the report frame to a printer that keeps the job as a PDF (3,334
// sheets), against the report engine printing the same cells (name, two address lines
// that close up, the city line) from vendors held in memory onto page files and writing
// the PDF from them. Peak memory is a counter of each side: the frame's must stay near
// the engine's (pages go to files one at a time, nothing grows with the vendor count).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "ratio.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kVendors = 100000;

struct Vendor {
  std::string name, address, address2, city_line;
};

const std::string& folder() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "klvlabelbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

std::string database() { return (fs::path(folder()) / "co" / klvdata::CompanyDatabaseName).string(); }

bool made = false;
std::shared_ptr<klv::report::FilePrinter> printer;
std::vector<Vendor> vendors;  // the engine's side: the same vendors in memory

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void exec(sqlite3* d, const char* sql) {
  if (sqlite3_exec(d, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void make_company() {
  if (made) return;
  made = true;
  using namespace klvdata;
  create_company(fs::path(folder()) / "co", NewCompany{"Bench Builders"});
  klv::rt::fix_clock(klv::rt::date(4, 20, 2026), 36000);
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
  USR.AccessFlags = "11111111111111111111";
  if ((exists ? USERFILE.put() : USERFILE.add()) != 0) std::abort();
  APLIMITS.clear();
  APL.Report = "Vendor List";
  APL.ReportTitle = "Every vendor";
  APL.UserID = "ADM";
  APL.ReportFormat = "Ma";
  APL.LabelFormat = "5160";
  APL.PrintOrder = "I";
  APL.InvoiceType = "B";
  if (APLIMITS.add() != 0) std::abort();
  DECIMALVARIABLE = static_cast<double>(APL.LimitID);

  sqlite3* d = nullptr;
  if (sqlite3_open_v2(database().c_str(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(d, 10000);
  exec(d, "BEGIN IMMEDIATE");
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(d,
                     "INSERT INTO APVENDOR (VendorID, VendorName, Address, Address2, City, State, Zip, Type, Active, "
                     "MailingList) VALUES (?1, ?2, ?3, ?4, 'Denver', 'CO', '80202-1234', 'V', 1, 1)",
                     -1, &v, nullptr);
  vendors.reserve(kVendors);
  for (int n = 1; n <= kVendors; ++n) {
    Vendor x;
    x.name = n % 7 == 0 ? "Vendor " + std::to_string(n) + ";Pat" : "Vendor " + std::to_string(n);
    x.address = std::to_string(100 + n % 900) + " Main St";
    x.address2 = n % 3 == 0 ? "Suite " + std::to_string(n % 50) : "";
    sqlite3_bind_int(v, 1, n);
    sqlite3_bind_text(v, 2, x.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 3, x.address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 4, x.address2.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(v) != SQLITE_DONE) std::abort();
    sqlite3_reset(v);
    x.name = klvap::reports::LabelName(x.name);
    x.city_line = klvap::reports::CityStateZip("Denver", "CO", "80202-1234");
    vendors.push_back(std::move(x));
  }
  exec(d, "COMMIT");
  exec(d, "ANALYZE");
  sqlite3_finalize(v);
  sqlite3_close(d);

  PDFPATH = folder();
  COMPANYNAME = "Bench Builders";
  GLO::PrintPreview = 0;
  fs::create_directories(fs::path(folder()) / "printed");
  printer = std::make_shared<klv::report::FilePrinter>((fs::path(folder()) / "printed").string(), "File", false);
  previewkit::process_printer().open = [](const std::string&) -> std::unique_ptr<klv::report::Printer> {
    struct Shared : klv::report::Printer {
      std::string name() const override { return printer->name(); }
      bool makes_copies() const override { return printer->makes_copies(); }
      int print_file(const std::string& f, const klv::report::PrintJob& j) override { return printer->print_file(f, j); }
    };
    return std::make_unique<Shared>();
  };
}

void BM_Avery5160(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  for (auto _ : state) {
    const auto before = printer->jobs().size();
    klv::ui::ScriptDriver script;  // the progress window ticks by itself
    klvap::reports::VendorListModule() = {};
    klvap::Avery5160();
    if (printer->jobs().size() != before + 1) state.SkipWithError("the labels printed nothing");
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The same cells from memory: the 5160 stock's grid and lines, onto page files, then the PDF.
void BM_EngineLabels(benchmark::State& state) {
  make_company();
  const auto& s = klvap::reports::LabelStockOf("5160");
  for (auto _ : state) {
    const Vendor* at = nullptr;
    klv::report::Report r;
    r.paper = klv::report::Paper::letter();
    r.x = s.x;
    r.y = s.y;
    r.width = s.width;
    r.height = s.height;
    r.font.face = "Arial";
    r.font.size = 10;
    auto& b = r.add_band("Label", s.cell_height);
    b.width = s.cell_width;
    b.fixed_height = true;
    auto line = [&at](const char* equate, klv::rt::Long y, const char* picture, std::string Vendor::*field, bool close) {
      auto c = klv::report::string_control(equate, 177, y, 2500, 155, picture,
                                           [&at, field](const std::string&) { return at->*field; });
      c.close_up = close;
      return c;
    };
    b.add(line("?Name", 167, "@s29", &Vendor::name, true));
    b.add(line("?Address", 323, "@s25", &Vendor::address, true));
    b.add(line("?Address2", 479, "@s25", &Vendor::address2, true));
    b.add(line("?CityStateZip", 635, "@s29", &Vendor::city_line, false));
    klv::report::PageFiles pages;
    r.open(pages);
    for (const auto& v : vendors) {
      at = &v;
      r.print("Label");
    }
    r.close();
    const std::string pdf = (fs::path(folder()) / "engine.pdf").string();
    klv::report::write_pdf_from_files(pages.files(), pdf);
    pages.remove_files();
    fs::remove(pdf);
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("vendor_labels_100k", "BM_Avery5160", BM_Avery5160, "BM_EngineLabels",
                                  BM_EngineLabels, [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (made) {
    klvdata::close_company();
    fs::remove_all(folder());
  }
  return status;
}
