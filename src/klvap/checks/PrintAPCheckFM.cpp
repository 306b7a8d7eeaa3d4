// The user-designed check form's run: the report object over the run's APCPRINT rows with
// their vendor, job and cost code (the current and previous buffers, the company values the
// dictionary binds), the files opened for the run and closed whatever happens, the design
// mode, and the pass's outcome from the pages made and the run PDF written.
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
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap::checks {

using namespace klvdata;
namespace FRB = klv::report::FRB;
namespace fs = std::filesystem;

namespace {

// The company values the dictionary binds as CompanyName to CompanyPhone.
struct CompanyCopy {
  Text<50> name, address1, address2, city;
  Text<2> state;
  Text<10> zip;
  Text<20> phone;

  static CompanyCopy live() {
    return {CoName, CompanyAddress1, CompanyAddress2, CompanyCity, CompanyState, CompanyZipCode, CompanyPhone};
  }
  void restore() const {
    CoName = name;
    CompanyAddress1 = address1;
    CompanyAddress2 = address2;
    CompanyCity = city;
    CompanyState = state;
    CompanyZipCode = zip;
    CompanyPhone = phone;
  }
};

// The report object: the run's APCPRINT rows with their vendor, job and cost code, the
// current and previous buffers, the preview, the PDF and printing.
class CheckFormReport : public DesignedFormReport {
 public:
  CheckFormReport() : DesignedFormReport("Check", "CPCSRPTS.INI", PdfStyle::RunFile) {}

  APCPRINT_Record APCP_CurrentBuffer{}, APCP_PreviousBuffer{};
  APVENDOR_Record APV_CurrentBuffer{}, APV_PreviousBuffer{};
  JCHEADER_Record JCH_CurrentBuffer{}, JCH_PreviousBuffer{};
  JCCOST_Record JCC_CurrentBuffer{}, JCC_PreviousBuffer{};
  CompanyCopy CompanyCurrent{}, CompanyPrevious{};
  // The APCP:RecordID of each record taken, by its record number (RECORDCOUNTER - 1).
  std::vector<Long> record_ids;

  void OpenView() override {
    auto view = std::make_unique<klv::db::View>(APCPRINT);
    view->join(JCCOST, JCCOST.KeyRecordID, {"APCP:JobRecordID"});
    view->join(APVENDOR, APVENDOR.KeyVendorID, {"APCP:VendorNumber"});
    view->join(JCHEADER, JCHEADER.KeyJobID, {"APCP:JobID"});
    // Only the current run's rows; with no order of the layout's own, in record order.
    view->range("APCP:RunID", klv::rt::Value(APCPrintRunID), klv::rt::Value(APCPrintRunID));
    if (klv::rt::clip(ORDER).empty())
      view->order(APCPRINT.KeyRunID);
    else
      view->order(klv::rt::clip(ORDER));
    view->filter(ViewFilter());
    OpenPreparedView(std::move(view));
  }

  void NextRecord() override { NextViewRecord(); }

  void TakeRecord() override {
    APV_PreviousBuffer = APV_CurrentBuffer;
    APV_CurrentBuffer = APV;
    JCH_PreviousBuffer = JCH_CurrentBuffer;
    JCH_CurrentBuffer = JCH;
    JCC_PreviousBuffer = JCC_CurrentBuffer;
    JCC_CurrentBuffer = JCC;
    APCP_PreviousBuffer = APCP_CurrentBuffer;
    APCP_CurrentBuffer = APCP;
    CompanyPrevious = CompanyCurrent;
    CompanyCurrent = CompanyCopy::live();
    record_ids.push_back(APCP.RecordID);
  }
  void RestoreCurrent() override {
    APV = APV_CurrentBuffer;
    JCH = JCH_CurrentBuffer;
    JCC = JCC_CurrentBuffer;
    APCP = APCP_CurrentBuffer;
    CompanyCurrent.restore();
  }
  void RestorePrevious() override {
    APV = APV_PreviousBuffer;
    JCH = JCH_PreviousBuffer;
    JCC = JCC_PreviousBuffer;
    APCP = APCP_PreviousBuffer;
    CompanyPrevious.restore();
  }
};

}  // namespace

PassResult PrintAPCheckFM() {
  PassResult result;
  CheckFormReport r;
  r.LEVELSTRING = &CheckFormDictionary();
  klv::rt::Long response = klv::report::RUNTIME_CANCELLED;
  const klv::rt::Long edit = FRB::REPORTEDITACTION;
  FRB::REPORTEDITACTION = 0;
  klv::rt::Bindings::Scope scope;
  FRB::LIBLANGUAGE = "English";
  r.BASEFOLDER = DATAPATH.clipped();
  PDFFILENAME = RunPdfName();
  PdfRequested = 1;
  r.TakePreviewZoom();
  klv::abc::FileScope files;
  bool print_failed = false;
  if (edit != 0) {
    response = DesignLayout(r, CHECK_FORM_REPORT_TYPE, BindCheckFormDictionary, false);
  } else {
    r.PRINTPREVIEWFLAG = PREVIEWCHECKS == 1 ? 1 : 0;
    // The run PDF never outlives a pass that prints nothing.
    std::error_code ec;
    fs::remove(PDFFILENAME.clipped(), ec);
    // A file that does not open closes the ones opened before it.
    (void)(files.OpenRelated(APCPRINT) == klv::abc::Level::Benign &&
           files.OpenRelated(APVENDOR) == klv::abc::Level::Benign &&
           files.OpenRelated(JCCOST) == klv::abc::Level::Benign && files.OpenRelated(JCHEADER) == klv::abc::Level::Benign);
    try {
      response = RunLayout(r, CHECK_FORM_REPORT_TYPE, BindCheckFormDictionary, APCPRINT.records());
    } catch (const klv::report::PrintError& e) {
      // The pages were made (and the run PDF written) but reached no printer.
      print_failed = true;
      klv::ui::message(std::string("The report could not be printed: ") + e.what(), "Check",
                       klv::ui::MessageIcon::Exclamation);
    }
  }
  files.Close();
  GLOBALRESPONSE = response;

  if (edit == 0) {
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
