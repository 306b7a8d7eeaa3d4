// A 1,000-page listing rendered to PDF: the report engine (pagination into page files,
// then the PDF written from the files one page at a time) against drawing the same text
// straight onto a cairo PDF surface. Peak memory is reported as a counter; the 100-page
// run comes first, so a 1,000-page peak close to it shows that memory does not grow with
// the page count.
//
// report_run_listing: a listing of 10,000 vendors run through the report frame to a PDF
// (progress window on the script driver, the library's services, the PDF-only style)
// against the bare engine printing the same layout's bands for the same records into page
// files and the PDF (the same body for each record: the band and its export row), in
// alternating order (three runs each, the fastest counting), after one unmeasured run of
// each, compared by CPU time.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/vendor_listing.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"
#include "platform/report/report.hpp"
#include "platform/report/text.hpp"
#include "ratio.hpp"

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

constexpr int kLinesPerPage = 40;

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string line_name(int i) { return "Vendor number " + std::to_string(i) + " Construction Supply"; }
std::string line_amount(int i) {
  return std::to_string(1000 + i * 7 % 90000) + "." + std::to_string(10 + i % 90);
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "klvbench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

void BM_ReportToPdf(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  TempDir dir;
  for (auto _ : state) {
    Report r;
    r.x = 500, r.y = 1500, r.width = 7500, r.height = kLinesPerPage * 200;
    r.font = Font{"Arial Narrow", 8};
    Band& h = r.header();
    h.x = 500, h.y = 500, h.width = 7500, h.height = 1000;
    h.add(box_control("?SHADE", 0, 0, 7500, 900, 0xE9E9E9, COLOR_BLACK, 6));
    h.add(text_control("?TITLE", 0, 100, 7500, 300, "Vendor Listing")).center().with_font(Font{"Arial", 14, 700});
    Band& f = r.footer();
    f.x = 500, f.y = 9625, f.width = 7500, f.height = 300;
    f.add(string_control("?PAGE", 5000, 0, 2500, 200, "",
                         [&](const std::string&) { return "Page " + std::to_string(r.page()) + " of " + PAGE_COUNT_MARK; }))
        .right();
    int i = 0;
    Band& d = r.add_band("DETAIL", 200);
    d.add(string_control("", 0, 0, 3000, 200, "", [&](const std::string&) { return line_name(i); }));
    d.add(string_control("", 3200, 0, 1000, 200, "", [&](const std::string&) { return line_amount(i); })).right();
    d.add(string_control("", 4400, 0, 1000, 200, "", [&](const std::string&) { return line_amount(i + 1); })).right();
    d.add(line_control("", 0, 195, 7500, 0));
    PageFiles files([&](Long n) { return create_temp_page_file(dir.path.string(), n); });
    r.open(files);
    for (i = 0; i < pages * kLinesPerPage; ++i) r.print("DETAIL");
    r.close();
    write_pdf_from_files(files.files(), (dir.path / "report.pdf").string());
    files.remove_files();
  }
  state.counters["pages"] = pages;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The same pages drawn directly: no layout model, no pagination, no page files.
void BM_RawCairoPdf(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  TempDir dir;
  for (auto _ : state) {
    std::string path = (dir.path / "raw.pdf").string();
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 612, 792);
    cairo_t* cr = cairo_create(s);
    PangoContext* ctx = pango_cairo_create_context(cr);
    set_linear_metrics(ctx);
    Font small{"Arial Narrow", 8}, title{"Arial", 14, 700};
    auto show = [&](const std::string& text, const Font& font, double x, double y) {
      PangoLayout* layout = make_layout(ctx, text, font);
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    };
    int i = 0;
    for (int p = 1; p <= pages; ++p) {
      cairo_save(cr);
      cairo_scale(cr, 0.072, 0.072);
      pango_cairo_update_context(cr, ctx);
      cairo_rectangle(cr, 500, 500, 7500, 900);
      cairo_set_source_rgb(cr, 0.91, 0.91, 0.91);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      show("Vendor Listing", title, 3500, 600);
      for (int l = 0; l < kLinesPerPage; ++l, ++i) {
        double y = 1500 + 200 * l;
        show(line_name(i), small, 500, y);
        show(line_amount(i), small, 4000, y);
        show(line_amount(i + 1), small, 5200, y);
        cairo_move_to(cr, 500, y + 195);
        cairo_line_to(cr, 8000, y + 195);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
      }
      show("Page " + std::to_string(p) + " of " + std::to_string(pages), small, 7000, 9625);
      cairo_restore(cr);
      cairo_show_page(cr);
    }
    g_object_unref(ctx);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
  }
  state.counters["pages"] = pages;
}

// ---- the report frame against the bare engine

const int kListingVendors = klv::bench::sized(10000);
bool listing_made = false;

const std::string& listing_dir() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "klvrunbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

void open_listing_company() {
  if (listing_made) return;
  listing_made = true;
  const std::string file = listing_dir() + "/company.db";
  if (klv::db::Database::open(file) != 0) std::abort();
  klvdata::APVENDOR.records();  // the table exists
  sqlite3* d = nullptr;
  sqlite3_open_v2(file.c_str(), &d, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(d, 10000);
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(d, "INSERT INTO APVENDOR (VendorID, VendorName, City, Active) VALUES (?1, ?2, 'Springfield', 1)", -1,
                     &v, nullptr);
  sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (int i = 1; i <= kListingVendors; ++i) {
    const std::string name = "Vendor number " + std::to_string(i) + " Construction Supply";
    sqlite3_bind_int(v, 1, i);
    sqlite3_bind_text(v, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(v) != SQLITE_DONE) std::abort();
    sqlite3_reset(v);
  }
  sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(v);
  sqlite3_close(d);
  klvdata::PDFPATH = listing_dir();
  klvdata::COMPANYNAME = "Bench Builders";
}

// One run of the listing through the frame to a PDF; false when it did not complete.
bool frame_listing() {
  klv::ui::ScriptDriver script;  // the progress window ticks by itself
  klvap::InstallReportFrameServices();
  klvdata::UNIVERSALREPORT = 1;
  listing_test::Listing listing;
  listing.definition.pdf = previewkit::PdfStyle::Universal;
  klvap::RunReport(listing.definition);
  klvdata::UNIVERSALREPORT = 0;
  return klvdata::GLOBALRESPONSE == 1;
}

// The same bands for the same records printed by the bare engine into page files and the PDF.
void bare_listing() {
  listing_test::Listing listing;
  previewkit::ReportRun run(listing.definition);  // holds the layout; the frame does not run
  listing.definition.layout(run);
  PageFiles files([&](Long n) { return create_temp_page_file(listing_dir(), n); });
  run.report.open(files);
  klvdata::RXQUEUE.free();
  klvdata::APVENDOR.set();
  while (klvdata::APVENDOR.next() == 0) listing.definition.record(run);  // the same body: the band and its export row
  run.report.close();
  write_pdf_from_files(files.files(), listing_dir() + "/bare.pdf");
  files.remove_files();
}

// The first run of a side pays for what the process sets up once (fonts and their
// caches, the frame's services, the PDF tools): both sides run once before either is
// measured, so that no measured run carries it.
void warm_up_listing() {
  static bool warm = false;
  if (warm) return;
  warm = true;
  if (!frame_listing()) std::abort();
  bare_listing();
}

void BM_FrameListing(benchmark::State& state) {
  open_listing_company();
  warm_up_listing();
  for (auto _ : state)
    if (!frame_listing()) state.SkipWithError("the run did not complete");
  state.counters["vendors"] = kListingVendors;
}

void BM_BareListing(benchmark::State& state) {
  open_listing_company();
  warm_up_listing();
  for (auto _ : state) bare_listing();
  state.counters["vendors"] = kListingVendors;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = klv::bench::sized(1000, 10);
  benchmark::RegisterBenchmark("BM_ReportToPdf", BM_ReportToPdf)
      ->Arg(pages / 10)
      ->Arg(pages)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RawCairoPdf", BM_RawCairoPdf)->Arg(pages)->Iterations(1)->Unit(benchmark::kMillisecond);
  const std::string run = "/" + std::to_string(pages) + "/iterations:1";
  klv::bench::compare("report_pdf_1000_pages", "BM_ReportToPdf" + run, "BM_RawCairoPdf" + run);
  // By CPU time: both sides work on this thread and wait for nothing (no sleeps, their
  // files in the page cache), so the time a run spent waiting for a core on a loaded
  // machine, which varied the wall times by half, does not count.
  klv::bench::compare_alternating(
      "report_run_listing", "BM_FrameListing", BM_FrameListing, "BM_BareListing", BM_BareListing,
      [](benchmark::internal::Benchmark* b) { b->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond); },
      klv::bench::Measure::Cpu, 3);
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (listing_made) {
    klv::db::Database::close();
    fs::remove_all(listing_dir());
  }
  return status;
}
