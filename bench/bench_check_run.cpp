// check_run_5000: a check run of 5,000 checks, from pending payments to one PDF file per
// check. Ours: the run list built from the pending payments (each check's payments marked
// with its run mark), the run's APCPRINT rows built by CreateAPCPrint (payees, bank block,
// MICR line, stub lines, the payments given their check numbers, the history copies),
// printed by the "Magnetic" laser layout through the report frame into the run PDF (the
// printer itself does nothing here), and that PDF cut into "Check #<number>.pdf" files.
// Baseline: the bare engine laying out the same layout's bands for the same 5,000 rows,
// read into memory beforehand, into pages kept in memory, and writing each page to its
// own PDF file from memory. Each check pays two invoices of its vendor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvap/checks/CheckLayout.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/LaserLayout.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "ratio.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace fs = std::filesystem;
namespace ck = klvap::checks;
using namespace klvdata;

namespace {

const int kChecks = klv::bench::sized(5000);

const std::string& folder() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "klvckrunbench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

void must(int rc, const char* what) {
  if (rc != 0) {
    std::fprintf(stderr, "%s: %d %s\n", what, rc, klv::db::error().c_str());
    std::abort();
  }
}

// A printer that takes every job and prints nothing: the run's own work is measured.
struct NullPrinter : klv::report::Printer {
  std::string name() const override { return "Null"; }
  bool makes_copies() const override { return true; }
  int print_file(const std::string&, const klv::report::PrintJob&) override { return 1; }
};

bool made = false;

void make_company() {
  if (made) return;
  made = true;
  create_company(fs::path(folder()) / "co", NewCompany{"Bench Builders"});
  APPDATAFOLDER = folder() + "/appdata";
  USERID = "ADM";
  SYSTEMS.clear();
  must(SYSTEMS.set(), "systems");
  must(SYSTEMS.next(), "systems");
  SYS.Address1 = "100 Main Street";
  SYS.City = "Portland";
  SYS.State = "OR";
  SYS.Zip = "97201";
  SYS.Phone = "503-555-0142";
  SYS.PrintCheckNumbers = 1;
  SYS.LaserPrintHeight = 0;
  SYS.CheckCopies = 1;
  SYS.CollateCheckCopies = 0;
  must(SYSTEMS.put(), "systems");
  GLBANK.clear();
  GLBK.Account = "1000";
  GLBK.BankName = "Columbia Valley Bank";
  GLBK.BankAddress1 = "400 River Road";
  GLBK.City = "Portland";
  GLBK.State = "OR";
  GLBK.Zip = "97201";
  GLBK.RoutingNumber = "123006800";
  GLBK.BankAccount = "004417820391";
  must(GLBANK.add(), "bank");
  must(klv::db::logout_all(5), "logout");
  for (int v = 1; v <= kChecks; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = "Vendor " + std::to_string(v) + " Construction Supply";
    APV.Address = "1200 Industrial Way";
    APV.City = "Salem";
    APV.State = "OR";
    APV.Zip = "97301";
    must(APVENDOR.add(), "vendor");
    for (int n = 0; n < 2; ++n) {
      const klv::rt::Long id = (v - 1) * 2 + n + 1;
      const klv::rt::Dec amount = klv::rt::Dec(20000 + id % 997) / 100;
      APINV.clear();
      API.InvoiceID = id;
      API.VendorID = v;
      API.Type = "T";
      API.InvoiceNo = "INV-" + std::to_string(id);
      API.Description = "Materials for job 24-0" + std::to_string(n + 1);
      API.InvoiceDate = klv::rt::date(3, 1, 2026);
      API.ApprovedAmount = amount;
      API.PendingPayments = amount;
      API.PayStatusFlag = "O";
      must(APINV.add(), "invoice");
      APINVPMT.clear();
      APIP.InvoiceID = id;
      APIP.VendorID = v;
      APIP.AmountPaid = amount;
      APIP.CheckingAccount = "1000";
      APIP.PaidDate = klv::rt::date(3, 10, 2026);
      must(APINVPMT.add(), "payment");
    }
  }
  must(klv::db::commit(), "commit");
  klvap::InstallReportFrameServices();
  auto& printer = previewkit::process_printer();
  printer.destination = "Null";
  printer.open = [](const std::string&) -> std::unique_ptr<klv::report::Printer> { return std::make_unique<NullPrinter>(); };
  ACCOUNTFIELD = "1000";
  ck::CheckFormat = "Magnetic";
  ck::CheckDate = klv::rt::date(3, 15, 2026);
  ck::VendorSort = 1;
  ck::CheckSortOrder = "A";
  ck::SeparateChecksByJob = 0;
  ck::SeparateChecksBySub = 0;
  PREVIEWCHECKS = 0;
}

// The payments pending again, and the last run's files gone (not timed).
void reset_run() {
  ck::ReleaseRunMarks();
  ck::EndCheckWindow();
  must(klv::db::logout_all(5), "logout");
  APINVPMT.clear();
  if (APINVPMT.set() == 0)
    while (APINVPMT.next() == 0) {
      APIP.CheckNo = "";
      APIP.Posted = 0;
      must(APINVPMT.put(), "payment");
    }
  must(klv::db::commit(), "commit");
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ck::RunPdfFolder(), ec)) fs::remove(e.path(), ec);
  ck::CheckPdfQueue.free();
  ck::FirstCheck = 1001;
}

int check_files() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ck::RunPdfFolder(), ec))
    n += e.path().filename().string().rfind("Check #", 0) == 0;
  return n;
}

void BM_CheckRun(benchmark::State& state) {
  make_company();
  for (auto _ : state) {
    state.PauseTiming();
    reset_run();
    klv::ui::ScriptDriver script;  // the progress window ticks by itself
    state.ResumeTiming();
    ck::BuildCheckRunQueue();
    ck::PayQueue.free();
    for (const auto& e : ck::AvailableQueue) {
      ck::PayQueue.buf = ck::PayRowOf(e);
      ck::PayQueue.add();
    }
    ck::AvailableQueue.free();
    const auto outcome = ck::PrintAPChecks(ck::CheckRunPrint);
    state.PauseTiming();
    if (outcome != ck::PrintChecksOutcome::Printed || ck::CheckPdfQueue.records() != kChecks || check_files() != kChecks)
      state.SkipWithError("the run did not make its checks' files");
    state.ResumeTiming();
  }
  state.counters["checks"] = kChecks;
}

// The same layout, bands and rows on the bare engine: pages in memory, one file each.
void BM_EngineFromMemory(benchmark::State& state) {
  make_company();
  static klv::rt::Text<100> pay_to;
  for (auto _ : state) {
    state.PauseTiming();
    // The rows of the last run (ours runs first), read into memory.
    std::vector<APCPRINT_Record> rows;
    APCPRINT.clear();
    APCP.RunID = ck::APCPrintRunID;
    if (APCPRINT.set(APCPRINT.KeyRunID, APCPRINT.KeyRunID) == 0)
      while (APCPRINT.next() == 0 && APCP.RunID == ck::APCPrintRunID) rows.push_back(APCP);
    if (static_cast<int>(rows.size()) != kChecks) std::abort();
    const fs::path out = fs::path(folder()) / "memory";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    state.ResumeTiming();
    klv::report::Report report;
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
    for (const APCPRINT_Record& r : rows) {
      APCP = r;
      ck::SetModuleVariables();
      for (int f = 0; f < 2; ++f) report.print("SPACE");
      const std::string stub = APCP.Type.str() == "S" ? "STUBS" : "STUB";
      for (const std::string& b : {std::string("CHECK9085"), stub, std::string("SEPARATOR"), stub, std::string("PAGEBREAK")})
        report.print(b);
    }
    report.close();
    if (pages.pages.size() != rows.size()) state.SkipWithError("pages differ from records");
    for (std::size_t i = 0; i < pages.pages.size() && i < rows.size(); ++i) {
      std::vector<klv::report::Page> one;
      one.push_back(std::move(pages.pages[i]));
      klv::report::write_pdf(one, (out / ("Check #" + klv::rt::clip(rows[i].CheckNumber.str()) + ".pdf")).string());
    }
  }
  state.counters["checks"] = kChecks;
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("check_run_5000", "BM_CheckRun", BM_CheckRun, "BM_EngineFromMemory",
                                  BM_EngineFromMemory, [](benchmark::internal::Benchmark* b) {
                                    b->Iterations(1)->Unit(benchmark::kMillisecond);
                                  });
  const int status = klv::bench::run_with_ratios(argc, argv);
  if (made) {
    close_company();
    fs::remove_all(folder());
  }
  return status;
}
