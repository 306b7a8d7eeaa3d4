// Lien waivers:
// - lien_print_1000: 1,000 tagged waivers printed by the built-in print run (form and
//   notary, one page each) through the report frame into a PDF, against the bare engine
//   laying out the same forms for the same waivers into pages kept in memory and writing
//   the PDF from them. Each side prints four times, alternating, and its fastest run
//   counts (with one run a side, whose first run was often the slower by up to a half,
//   it gave 0.56-1.01).
//   Of ours, the run's pass (the pages laid out and written as page files) is about a
//   quarter, the preview's PDF from the page files about three quarters, most of that
//   the PDF library drawing each page (as the engine's side does for its PDF).
// - BM_RebuildPrintQueue: the user's print queue rebuilt for 20 tagged waivers among
//   100,000, of which 200 are still marked for printing; the rebuild reads only the
//   marked rows, so it stays well under a second (reported as rebuild_seconds).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "klvap/liens/LienModule.hpp"
#include "klvap/liens/PrintAPLienRelease.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;

namespace {

using namespace klvdata;

const int kPrinted = klv::bench::sized(1000);       // waivers of the print run (ids 1..1000)
const int kWaivers = klv::bench::sized(100000, 2000);    // waivers on file for the queue rebuild
constexpr int kMarked = 200;         // of them still marked for printing
constexpr int kTagged = 20;

const std::string& folder() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "klvlienbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

bool made = false;

void make_company() {
  if (made) return;
  made = true;
  fs::create_directories(folder() + "/pdf");
  fs::create_directories(folder() + "/tmp");
  setenv("TMPDIR", (folder() + "/tmp").c_str(), 1);
  if (klv::db::Database::open(folder() + "/company.db") != 0) std::abort();
  USERID = "ADM";
  COMPANYNAME = "Bench Builders";
  if (klv::db::logout(1, SYSTEMS, APVENDOR, JCHEADER, APLIEN) != 0) std::abort();
  SYSTEMS.clear();
  SYS.CompanyName = "Bench Builders";
  SYS.Address1 = "100 Main Street";
  SYS.City = "Fresno";
  SYS.State = "CA";
  SYS.Zip = "93721";
  if (SYSTEMS.add() != 0) std::abort();
  for (int v = 1; v <= 50; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = "Vendor " + std::to_string(v) + " Construction Supply";
    APV.Active = 1;
    if (APVENDOR.add() != 0) std::abort();
  }
  for (int j = 1; j <= 20; ++j) {
    JCHEADER.clear();
    JCH.JobID = "J" + std::to_string(100 + j);
    JCH.JobName = "Harbor School Phase " + std::to_string(j);
    JCH.Address = "200 Harbor Way";
    JCH.City = "Fresno";
    JCH.State = "CA";
    JCH.Zip = "93721";
    JCH.Active = 1;
    if (JCHEADER.add() != 0) std::abort();
  }
  for (int i = 1; i <= kWaivers; ++i) {
    APLIEN.clear();
    APLW.VendorID = static_cast<klv::rt::ULong>(1 + i % 50);
    APLW.CheckNumber = std::to_string(10000 + i);
    APLW.JobID = "J" + std::to_string(101 + i % 20);
    APLW.Amount = klv::rt::Dec(50000 + i) / 100;
    APLW.CheckDate = klv::rt::date(6, 1, 2026);
    APLW.CutoffDate = klv::rt::date(5, 28, 2026);
    APLW.CurrentRun = 1;
    APLW.Print = i > kWaivers - kMarked ? 1 : 0;
    if (APLIEN.add() != 0) std::abort();
  }
  if (klv::db::commit() != 0) std::abort();
  klvap::ReadLienSettings(true);
  APL.PayStatusOpen = 1;  // Conditional Progress on the first built-in form
  if (APLIMITS.put() != 0) std::abort();
  PDFPATH = folder() + "/pdf";
  GLO::PreviewZoom = 0;
  PdfRequested = 0;
  EMAILME = 0;
  GLO::PrintPreview = 1;
}

void tag_printed() {
  TAGQUE.free();
  for (int i = 1; i <= kPrinted; ++i) {
    TAGQUE.buf.TAGID = i;
    TAGQUE.add();
  }
  klvap::LienModule().LienTypes = "CP";
  klvap::LienModule().Notary = 1;
  DECIMALVARIABLE = 1;
}

void BM_PrintLienWaivers(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  const std::string pdf = folder() + "/pdf/waivers.pdf";
  for (auto _ : state) {
    state.PauseTiming();
    tag_printed();
    fs::remove(pdf);
    state.ResumeTiming();
    klv::ui::ScriptDriver script;
    script.press("?Preview:Button2")
        .choose_file(pdf)
        .answer("&No", "Do you wish to view the PDF file when it is created?")
        .press(klv::report::preview_equates::EXIT);
    klvap::PrintAPLienRelease();
    if (!script.done() || !fs::exists(pdf)) state.SkipWithError("the run did not write its PDF");
  }
  state.counters["waivers"] = kPrinted;
}

// The same forms and waivers on the bare engine: pages in memory, then the PDF.
void BM_EngineFromMemory(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    tag_printed();
    state.ResumeTiming();
    klvap::LienReleaseForms forms;
    klv::report::Report report;
    forms.Layout(report);
    forms.Start(klv::rt::today());
    klv::report::MemoryPages pages;
    report.open(pages);
    for (klv::rt::Long i = 1; i <= TAGQUE.records(); ++i) {
      TAGQUE.get(i);
      if (!forms.Load(static_cast<klv::rt::ULong>(TAGQUE.buf.TAGID), klvap::LienForm::ConditionalProgress1)) continue;
      report.print("ConditionalProgress1");
      report.print("Notary");
    }
    report.close();
    klv::report::write_pdf(pages.pages, folder() + "/memory.pdf");
    if (static_cast<int>(pages.pages.size()) != kPrinted) state.SkipWithError("pages differ from waivers");
  }
  state.counters["waivers"] = kPrinted;
}

void BM_RebuildPrintQueue(benchmark::State& state) {
  make_company();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TAGQUE.free();
    for (int i = 1; i <= kTagged; ++i) {
      TAGQUE.buf.TAGID = i * 97;
      TAGQUE.add();
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const long queued = klvap::BuildLienPrintQueue(1);
    seconds = std::max(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (queued != kTagged) state.SkipWithError("the queue does not hold the tagged waivers");
  }
  state.counters["rebuild_seconds"] = seconds;
  state.counters["waivers_on_file"] = kWaivers;
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("lien_print_1000", "BM_PrintLienWaivers", BM_PrintLienWaivers,
                                  "BM_EngineFromMemory", BM_EngineFromMemory, [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  }, klv::bench::Measure::Wall, 4);
  benchmark::RegisterBenchmark("BM_RebuildPrintQueue", BM_RebuildPrintQueue)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (made) {
    klv::db::Database::close();
    fs::remove_all(folder());
  }
  return status;
}
