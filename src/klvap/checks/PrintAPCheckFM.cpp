// The user-designed check form's run: the report object over the run's APCPRINT rows with
// their vendor, job and cost code (the current and previous buffers, the company values the
// dictionary binds), the run or design through the designed-form host, and the pass's
// outcome from the pages made and the run PDF written.
#include "klvap/checks/PrintAPCheckFM.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "klvap/checks/CheckDictionary.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/pdf/PdfDocumentBase.hpp"
#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap::checks {

using namespace klvdata;
namespace FRB = klv::report::FRB;
namespace fs = std::filesystem;

namespace {

// The report object: the run's APCPRINT rows with their vendor, job and cost code, the
// current and previous buffers with the company values the dictionary binds (CompanyName to
// CompanyPhone), the preview, the PDF and printing.
class CheckFormReport
    : public SnapshotFormReport<APCPRINT_Record, APVENDOR_Record, JCHEADER_Record, JCCOST_Record, Text<50>, Text<50>,
                                Text<50>, Text<50>, Text<2>, Text<10>, Text<20>> {
 public:
  CheckFormReport()
      : SnapshotFormReport("Check", "CPCSRPTS.INI", PdfStyle::RunFile, APCP, APV, JCH, JCC, CoName, CompanyAddress1,
                           CompanyAddress2, CompanyCity, CompanyState, CompanyZipCode, CompanyPhone) {
    source.primary = &APCPRINT;
    source.joins = {{&JCCOST, &JCCOST.KeyRecordID, {"APCP:JobRecordID"}},
                    {&APVENDOR, &APVENDOR.KeyVendorID, {"APCP:VendorNumber"}},
                    {&JCHEADER, &JCHEADER.KeyJobID, {"APCP:JobID"}}};
    // Only the current run's rows; with no order of the layout's own, in record order.
    source.range_field = "APCP:RunID";
    source.default_order = &APCPRINT.KeyRunID;
  }

  // The APCP:RecordID of each record taken, by its record number (RECORDCOUNTER - 1).
  std::vector<Long> record_ids;

  void OpenView() override {
    source.range_value = klv::rt::Value(APCPrintRunID);
    DesignedFormReport::OpenView();
  }

  // The amount in words is the check's legal amount: a field showing it, alone or in an
  // expression (the sample form's words or VOID), is never cut by its box (names are read
  // whatever their letter case).
  bool KeepWhole(const klv::report::LayoutControl& control) const override {
    return klv::rt::upper(control.text).find("APCP:AMOUNTINWORDS") != std::string::npos;
  }

  void TakeRecord() override {
    SnapshotFormReport::TakeRecord();
    record_ids.push_back(APCP.RecordID);
  }
};

}  // namespace

PassResult PrintAPCheckFM() {
  PassResult result;
  CheckFormReport r;
  PDFFILENAME = RunPdfName();
  PdfRequested = 1;
  r.TakePreviewZoom();
  bool designed = false, print_failed = false;
  klv::rt::Long response = klv::report::RUNTIME_CANCELLED;
  try {
    response = RunDesignedForm(r,
                               {.type = CHECK_FORM_REPORT_TYPE,
                                .dictionary = &CheckFormDictionary(),
                                .bind = BindCheckFormDictionary,
                                .files = {&APCPRINT, &APVENDOR, &JCCOST, &JCHEADER},
                                .counted = &APCPRINT,
                                .preview = PREVIEWCHECKS == 1,
                                // The run PDF never outlives a pass that prints nothing.
                                .before_run =
                                    [] {
                                      std::error_code ec;
                                      fs::remove(PDFFILENAME.clipped(), ec);
                                    }},
                               &designed);
  } catch (const klv::report::PrintError& e) {
    // The pages were made (and the run PDF written) but reached no printer.
    print_failed = true;
    klv::ui::message(std::string("The report could not be printed: ") + e.what(), "Check",
                     klv::ui::MessageIcon::Exclamation);
  }
  GLOBALRESPONSE = response;

  if (!designed) {
    result.pages = static_cast<Long>(r.PAGERECORDS.size());
    for (const auto& page : r.PAGERECORDS) {
      std::vector<Long> ids;
      for (const std::uint32_t n : page)
        if (n >= 1 && n <= r.record_ids.size()) ids.push_back(r.record_ids[n - 1]);
      result.page_records.push_back(std::move(ids));
    }
    if (print_failed)
      result.outcome = PassOutcome::Failed;
    else if (r.pdf_written)
      result.outcome = PassOutcome::Completed;
    else
      result.outcome = result.pages == 0 ? PassOutcome::Empty : PassOutcome::Cancelled;
  }
  return result;
}

void DesignCheckForm() {
  klvdata::SYSTEMS.clear();
  if (klvdata::SYSTEMS.set() != 0 || klvdata::SYSTEMS.next() != 0) klvdata::SYSTEMS.clear();
  if (PointDesignerAt(klvdata::SYS.CheckFormFile.clipped())) PrintAPCheckFM();
}

}  // namespace klvap::checks
