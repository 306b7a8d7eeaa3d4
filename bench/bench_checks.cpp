// laser_layout_5000: 5,000 check records on the "Magnetic" laser layout (the whole check
// with its MICR line on blank stock) printed by PrintAPLaser through the report frame into
// the run PDF (pages kept as page files, the PDF written from them one at a time), against
// the bare engine laying out the same layout's bands for the same records into pages kept
// in memory and writing the PDF from memory. Peak memory is reported as a counter: the
// frame's run keeps one page at a time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "klvap/checks/CheckLayout.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/LaserLayout.hpp"
#include "klvap/checks/MicrLine.hpp"
#include "klvap/checks/PrintAPLaser.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "platform/ui/script_driver.hpp"
#include "ratio.hpp"

namespace fs = std::filesystem;
namespace ck = klvap::checks;

namespace {

// Times two ways of turning the same APCPRINT rows into a PDF. Whichever benchmark runs first
// builds a throwaway company database, before its timed loop, and both then work from those rows
// and the check module's shared variables. One side goes through the full print routine with a
// scripted user; the other drives the report's bands itself. At the end the database is closed and
// its folder removed.
const int kChecks = klv::bench::sized(5000);

// The process's high-water mark, which never falls: a reading covers all that ran before it, not
// one benchmark alone. Linux gives ru_maxrss in kilobytes, hence the division by 1024.
double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

const std::string& folder() {
  static const std::string dir = [] {
    // mkdtemp writes the final name over the X's, so it needs this writable string. The static
    // makes the folder once, on the first call.
    std::string tmpl = (fs::temp_directory_path() / "klvchkbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

// Also tells main whether there is a database to close and a folder to remove.
bool made = false;

void make_company() {
  if (made) return;
  made = true;
  using namespace klvdata;
  if (klv::db::Database::open(folder() + "/company.db") != 0) std::abort();
  SYSTEMS.clear();
  SYS.PrintCheckNumbers = 1;
  SYS.LaserPrintHeight = 0;
  if (SYSTEMS.add() != 0) std::abort();
  ck::APCPrintRunID = ck::NewAPCPrintRunID();
  // One transaction spans all the rows, so they are committed together after the loop.
  if (klv::db::logout(1, APCPRINT) != 0) std::abort();
  for (int i = 0; i < kChecks; ++i) {
    APCPRINT.clear();
    APCP.RunID = ck::APCPrintRunID;
    APCP.CheckNumber = std::to_string(10001 + i);
    APCP.CheckDate = 46000;
    APCP.BankLine1 = "Columbia Valley Bank";
    APCP.BankLine2 = "400 River Road";
    APCP.BankLine3 = "Portland, OR  97201";
    APCP.ABARouting = "123006800";
    APCP.BankAccount = "004417820391";
    ck::SetCheckNumberAndMicrLine();
    APCP.Type = i % 5 == 0 ? "S" : "T";
    // Dec is built before the division, so the cents survive: i = 1 gives 100037 / 100 = 1000.37,
    // where int division would give 1000.
    APCP.TotalNetAmount = klv::rt::Dec(100000 + i * 37) / 100;
    APCP.TotalGross = APCP.TotalNetAmount;
    APCP.VendorName = "(" + std::to_string(1000 + i % 300) + ") Vendor " + std::to_string(i % 300);
    APCP.VendorPrintName = "Vendor " + std::to_string(i % 300) + " Construction Supply";
    APCP.Address1 = "1200 Industrial Way";
    APCP.Address2 = "Salem, OR  97301";
    APCP.AmountInWords = klvap::DollarAmountInWords(klv::rt::Dec(APCP.TotalNetAmount), 1);
    for (int n = 1; n <= 5; ++n) {
      // Numbers run on without overlap: check 0 gets INV-1 to INV-5, check 1 gets INV-6 to INV-10.
      APCPRINT.field("Invoice" + std::to_string(n)).set(klv::rt::Value("INV-" + std::to_string(i * 5 + n)));
      APCPRINT.field("Description" + std::to_string(n)).set(klv::rt::Value("Materials for job 24-0" + std::to_string(n)));
      APCPRINT.field("Gross" + std::to_string(n)).set(klv::rt::Value(klv::rt::Dec(20000 + n) / 100));
      APCPRINT.field("NetAmount" + std::to_string(n)).set(klv::rt::Value(klv::rt::Dec(20000 + n) / 100));
    }
    if (APCPRINT.add() != 0) std::abort();
  }
  if (klv::db::commit() != 0) std::abort();
  APPDATAFOLDER = folder();
  ck::CoName = "BENCH BUILDERS";
  ck::CoLine1 = "100 MAIN STREET";
  ck::CoLine2 = "PORTLAND, OR  97201";
  ck::CoLine3 = "PHONE  503-555-0142";
  ck::CheckFormat = "Magnetic";
  ck::PrintPass = "All";
}

void BM_PrintAPLaser(benchmark::State& state) {
  make_company();
  klvap::InstallReportFrameServices();
  klvdata::PREVIEWCHECKS = 1;
  for (auto _ : state) {
    klv::ui::ScriptDriver script;  // the progress window ticks by itself; the preview is left at once
    // With PREVIEWCHECKS on, the run ends in a preview that waits for a user, so the exit and its
    // answer are queued before printing starts.
    script.press(klv::report::preview_equates::EXIT).answer("&Yes");
    const auto result = ck::PrintAPLaser();
    if (result.pages != kChecks || !fs::exists(ck::RunPdfName())) state.SkipWithError("the run did not make its pages");
  }
  state.counters["checks"] = kChecks;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The same layout and page routine on the bare engine: pages in memory, then the PDF.
void BM_EngineFromMemory(benchmark::State& state) {
  make_company();
  static klv::rt::Text<100> pay_to;
  for (auto _ : state) {
    klv::report::Report report;
    // The layout asks for its variables by name; this one is bound to a static that outlives each
    // iteration's report, and other names get an empty Ref.
    ck::BuildCheckReport(ck::LaserLayout(), report, [](const std::string& n) -> klv::rt::Ref {
      return n == "LOC:9209PAYTOSTRING" ? klv::rt::ref(pay_to) : klv::rt::Ref{};
    });
    for (const char* s : {"STUB", "STUBS"}) {
      report.unhide(ck::ValueEquate(s, "CoName"));
      report.unhide(ck::ValueEquate(s, "APCP:VendorName"));
    }
    report.unhide("?GROUPMAGNETIC9085");
    report.unhide("?GROUPMAGNETIC9085VOID");
    report.hide(ck::ValueEquate("CHECK9085", "APCP:CheckNumber"));
    klv::report::MemoryPages pages;
    report.open(pages);
    using namespace klvdata;
    APCPRINT.clear();
    // The loop has no RunID test: it relies on the table holding just the one run that
    // make_company added.
    APCPRINT.set(APCPRINT.KeyRunID);
    while (APCPRINT.next() == 0) {
      // Runs after each record is read and before its bands print, since the module variables must
      // follow the current record.
      ck::SetModuleVariables();
      for (int f = 0; f < 2; ++f) report.print("SPACE");
      const std::string stub = APCP.Type.str() == "S" ? "STUBS" : "STUB";
      // The stub band prints twice, on either side of the separator, and PAGEBREAK ends the page,
      // so each record should yield one page; the count after the loop checks this.
      for (const std::string& b : {std::string("CHECK9085"), stub, std::string("SEPARATOR"), stub, std::string("PAGEBREAK")})
        report.print(b);
    }
    report.close();
    klv::report::write_pdf(pages.pages, folder() + "/memory.pdf");
    if (static_cast<int>(pages.pages.size()) != kChecks) state.SkipWithError("pages differ from records");
  }
  state.counters["checks"] = kChecks;
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("laser_layout_5000", "BM_PrintAPLaser", BM_PrintAPLaser, "BM_EngineFromMemory",
                                  BM_EngineFromMemory, [](benchmark::internal::Benchmark* b) {
                                    // One iteration already prints the whole run of checks.
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (made) {
    // The database file lies inside the folder, so it is closed before the folder goes.
    klv::db::Database::close();
    fs::remove_all(folder());
  }
  return status;
}
