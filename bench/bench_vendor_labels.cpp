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
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "fixture.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

const int kVendors = klv::bench::sized(100000);

struct Vendor {
  std::string name, address, address2, city_line;
};

const std::string& folder() { return klv::bench::new_work_folder("klvlabelbench-"); }

bool made = false;
std::vector<Vendor> vendors;  // the engine's side: the same vendors in memory

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void make_company() {
  if (made) return;
  made = true;
  using namespace klvdata;
  create_company(fs::path(folder()) / "co", NewCompany{"Bench Builders"});
  klv::rt::fix_clock(klv::rt::date(4, 20, 2026), 36000);
  klv::bench::add_administrator();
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

  sqlite3* d = klv::bench::open_for_loading(fs::path(folder()) / "co");
  klv::bench::exec(d, "BEGIN IMMEDIATE");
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
  klv::bench::exec(d, "COMMIT");
  klv::bench::exec(d, "ANALYZE");
  sqlite3_finalize(v);
  sqlite3_close(d);

  klv::bench::print_to_files(folder(), klv::bench::PrintSettings{.tmp_in_folder = false, .set_country = false});
}

void BM_Avery5160(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  for (auto _ : state) {
    auto& printer = klv::bench::file_printer();
    const auto before = printer.jobs().size();
    klv::ui::ScriptDriver script;  // the progress window ticks by itself
    klvap::reports::VendorListModule() = {};
    klvap::Avery5160();
    if (printer.jobs().size() != before + 1) state.SkipWithError("the labels printed nothing");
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
  klv::bench::finish_run(made);
  return status;
}
