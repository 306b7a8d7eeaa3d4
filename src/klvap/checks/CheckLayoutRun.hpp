#pragma once
// One print pass of a check layout on the report-runs frame: the progress window over
// SYSTEMS, the layout's settings before the first page, one page routine per APCPRINT
// row of the current run (APCPrintRunID) in file order, the preview (PREVIEWCHECKS) or
// direct printing, and the pass's run PDF ("Checks.pdf", or "Vouchers.pdf" in the
// vouchers pass, in the run folder RunPdfFolder()), deleted before the pass so
// that a file left by an earlier run is never taken for this one's.
#include <functional>
#include <string>
#include <vector>

#include "klvap/checks/CheckLayout.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::checks {

// Failed: the pages were made but their printing reached no printer (the frame told the
// user why); they count as not printed.
enum class PassOutcome { Cancelled, Empty, Completed, Failed };

struct PassResult {
  PassOutcome outcome = PassOutcome::Cancelled;
  Long pages = 0;
  // The user-designed form only: for each page, the APCP:RecordID of the rows it prints.
  std::vector<std::vector<Long>> page_records;
};

// The run PDF of the current PrintPass.
std::string RunPdfName();

struct CheckLayoutPass {
  std::string procedure;              // "PrintAPLaser"
  const LayoutDef* layout = nullptr;
  Resolver locals;                    // the procedure's own names
  std::function<void(klv::report::Report&)> settings;  // before the first page
  std::function<void(klv::report::Report&)> print_record;  // the page of the current row
  std::function<void(klv::report::Report&)> after_rows;    // after the run's last row (optional)
  bool email_button = false;          // the previewer offers "Email Report (pdf)" (EMAILME)
  bool module_variables = true;       // SetModuleVariables before each row's page (else SetStubContinued)
};

// Runs the pass; GLOBALRESPONSE as the frame answers. The result also stays in LastPass().
PassResult RunCheckLayout(const CheckLayoutPass& pass);
const PassResult& LastPass();

}  // namespace klvap::checks
