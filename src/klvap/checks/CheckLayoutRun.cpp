// One print pass of a check layout on the report frame: the run PDF's name, the layout
// built before the first page, one form per APCPRINT row of the current run in key order,
// and the pass's outcome (completed, empty, cancelled) from what the frame did.
#include "klvap/checks/CheckLayoutRun.hpp"

#include <filesystem>
#include <system_error>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace fs = std::filesystem;

namespace {
PassResult last_pass;
}

const PassResult& LastPass() { return last_pass; }

std::string RunPdfName() {
  const bool vouchers = klv::rt::clip(PrintPass.str()) == "Vouchers";
  return RunPdfFolder() + (vouchers ? "Vouchers.pdf" : "Checks.pdf");
}

PassResult RunCheckLayout(const CheckLayoutPass& pass) {
  using namespace klvdata;
  InstallReportFrameServices();
  const std::string pdf = RunPdfName();
  std::error_code ec;
  fs::remove(pdf, ec);
  fs::create_directories(fs::path(pdf).parent_path(), ec);

  previewkit::ReportDefinition definition;
  definition.procedure = pass.procedure;
  definition.primary = &SYSTEMS;
  definition.primary_name = "Systems";
  definition.progress_by_bytes = true;
  definition.drive = previewkit::Drive::Once;
  definition.preview_by = previewkit::PreviewBy::Checks;
  definition.pdf_button = definition.export_button = false;
  definition.email_button = pass.email_button;
  definition.pdf = previewkit::PdfStyle::Always;
  definition.clear_switches = false;
  definition.user_font = false;
  definition.colours = false;
  definition.layout = [&pass](previewkit::ReportRun& run) {
    BuildCheckReport(*pass.layout, run.report, pass.locals);
    // The preview's title and the print job's name: what is printed, never the procedure.
    run.report.title = klv::rt::clip(PrintPass.str()) == "Vouchers" ? "Vouchers" : "Checks";
  };
  definition.start = [&pass, pdf](previewkit::ReportRun& run) {
    if (pass.settings) pass.settings(run.report);
    PDFFILENAME = pdf;
    PdfRequested = 1;
  };
  definition.record = [&pass](previewkit::ReportRun& run) {
    const klv::abc::BufferGuard keep(APCP);
    APCPRINT.clear();
    APCP.RunID = APCPrintRunID;
    APCP.RecordID = 0;
    if (APCPRINT.set(APCPRINT.KeyRunID, APCPRINT.KeyRunID) == 0) {
      while (APCPRINT.next() == 0 && APCP.RunID == APCPrintRunID) {
        if (pass.module_variables)
          SetModuleVariables();
        else
          SetStubContinued();
        pass.print_record(run.report);
      }
    }
    if (pass.after_rows) pass.after_rows(run.report);
  };

  previewkit::ReportRun run(definition);
  run.run();
  last_pass.pages = run.report.pages();
  // Completed: the pass's pages are in its run PDF (printed or only previewed).
  if (run.print_failed())
    last_pass.outcome = PassOutcome::Failed;
  else if (run.pdf_written())
    last_pass.outcome = PassOutcome::Completed;
  else
    last_pass.outcome = last_pass.pages == 0 ? PassOutcome::Empty : PassOutcome::Cancelled;
  GLOBALRESPONSE = 1;  // RequestCompleted, whatever happened: the caller reads the answer above
  return last_pass;
}

}  // namespace klvap::checks
