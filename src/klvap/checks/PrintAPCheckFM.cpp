#include "klvap/checks/PrintAPCheckFM.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "klvap/checks/CheckDictionary.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/pdf/PdfDocumentBase.hpp"
#include "klvap/pdf/DesignedFormPdf.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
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
class CheckFormReport : public klv::report::CRuntimeReport {
 public:
  APCPRINT_Record APCP_CurrentBuffer{}, APCP_PreviousBuffer{};
  APVENDOR_Record APV_CurrentBuffer{}, APV_PreviousBuffer{};
  JCHEADER_Record JCH_CurrentBuffer{}, JCH_PreviousBuffer{};
  JCCOST_Record JCC_CurrentBuffer{}, JCC_PreviousBuffer{};
  CompanyCopy CompanyCurrent{}, CompanyPrevious{};
  long preview_bits = 0;
  int preview_zoom = 100;
  // The APCP:RecordID of each record taken, by its record number (RECORDCOUNTER - 1).
  std::vector<Long> record_ids;

  std::string SetImage(const klv::report::LayoutControl& control) override {
    if (!control.text.empty() && control.text[0] == '=') return {};
    return CRuntimeReport::SetImage(control);
  }

  void OpenView() override {
    view_ = std::make_unique<klv::db::View>(APCPRINT);
    view_->join(JCCOST, JCCOST.KeyRecordID, {"APCP:JobRecordID"});
    view_->join(APVENDOR, APVENDOR.KeyVendorID, {"APCP:VendorNumber"});
    view_->join(JCHEADER, JCHEADER.KeyJobID, {"APCP:JobID"});
    // Only the current run's rows; with no order of the layout's own, in record order.
    view_->range("APCP:RunID", klv::rt::Value(APCPrintRunID), klv::rt::Value(APCPrintRunID));
    if (klv::rt::clip(ORDER).empty())
      view_->order(APCPRINT.KeyRunID);
    else
      view_->order(klv::rt::clip(ORDER));
    view_->filter(ViewFilter());
    view_ok_ = view_->open() == 0;
  }

  void NextRecord() override {
    FETCHERRORCODE = view_ok_ && view_ ? view_->next() : 33;
    if (FETCHERRORCODE != 0 && RECORDCOUNTER == 0) NoRecordsMessage();
  }

  void CloseView() override {
    if (view_) view_->close();
    view_.reset();
  }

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

  void OpenReport() override {
    OpenDesignedFormPdf(pdf_, *REPORT, paper(), PDFFILENAME.clipped(), "Check");
  }

  void CloseReport() override { pdf_.Reset(); }

  void PreviewReport() override {
    previewkit::process_printer().copies = 1;
    auto& pages = *PRINTPREVIEWQUEUE;
    previewkit::PageQueue work;
    if (!pages.empty()) {
      REPORT->copies = COPIES;
      previewkit::PreviewCall call;
      call.bits = preview_bits;
      call.section = "CPCSRPTS.INI";
      GLOBALRESPONSE = previewkit::PRINTPREVIEW(pages, preview_zoom, *REPORT, work, call);
    } else {
      klv::ui::message("Nothing to Preview.", "NOTE...", klv::ui::MessageIcon::Exclamation);
    }
    if (PdfRequested) {
      // The run PDF always holds this run's pages, printed or not; an older file goes first,
      // so that an empty run leaves none.
      std::error_code ec;
      fs::remove(PDFFILENAME.clipped(), ec);
      pdf_.SetRunApp(0);
      if (!pages.empty()) {
        fs::create_directories(fs::path(PDFFILENAME.clipped()).parent_path(), ec);
        pdf_written = pdf_.Generate(pages, 1, 0, 0) == 1;
      }
    }
    if (GLOBALRESPONSE == 1) {
      previewkit::KeptPrinterCopies kept;
      previewkit::process_printer().copies = REPORT->copies;
      previewkit::PageQueue& out = work.empty() ? pages : work;
      previewkit::HANDLECOPIES(out, static_cast<int>(REPORT->copies));
      previewkit::print_queue(out, REPORT->title);
    }
  }

  bool pdf_written = false;

 private:
  std::unique_ptr<klv::db::View> view_;
  bool view_ok_ = false;
  PdfReportGenerator pdf_;

 public:
  CheckFormReport() { pdf_.Construct(); }
  ~CheckFormReport() override { pdf_.Destruct(); }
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
  {
    auto [zoom, bits] = previewkit::preview_zoom(GLO::PreviewZoom, false);
    r.preview_zoom = zoom;
    r.preview_bits = bits;
  }
  bool files_opened = false;

  auto set_file_name = [&]() -> bool {
    r.SEARCHPATH = FRB::REPORTSEARCHPATH.clipped();
    try {
      r.FILENAME = klv::report::layout_file_name(FRB::REPORTSEARCHPATH.clipped(), FRB::REPORTFILENAME.clipped());
      return true;
    } catch (const klv::report::PathTooLong& e) {
      klv::ui::message(e.what(), "Report", klv::ui::MessageIcon::Hand);
      return false;
    }
  };

  if (edit != 0) {
    klv::report::DesignerLock lock;
    if (lock.taken()) {
      BindCheckFormDictionary();
      if (set_file_name()) {
        bool loaded = true;
        if (!klv::rt::clip(r.FILENAME).empty()) {
          loaded = r.LoadReport();
        } else {
          r.REPORTTYPE = CHECK_FORM_REPORT_TYPE;
          r.REPORTNAME = r.NLS("New report", "", "NewReportName", "Report Manager");
        }
        if (loaded) {
          r.EditPage();
          response = r.RESPONSE;
        }
      }
    }
  } else {
    r.HIDEPROGRESSSECONDS = 0;
    r.PRINTPREVIEWFLAG = PREVIEWCHECKS == 1 ? 1 : 0;
    r.REPORTTYPE = CHECK_FORM_REPORT_TYPE;
    // The run PDF never outlives a pass that prints nothing.
    std::error_code ec;
    fs::remove(PDFFILENAME.clipped(), ec);
    if (set_file_name()) {
      if (klv::abc::relate(APCPRINT).Open() == klv::abc::Level::Benign &&
          klv::abc::relate(APVENDOR).Open() == klv::abc::Level::Benign &&
          klv::abc::relate(JCCOST).Open() == klv::abc::Level::Benign &&
          klv::abc::relate(JCHEADER).Open() == klv::abc::Level::Benign)
        files_opened = true;
      klv::rt::Bindings::current().clear_all();
      BindCheckFormDictionary();
      if (r.LoadReport()) {
        if (klv::rt::clip(r.REPORTTYPE) != CHECK_FORM_REPORT_TYPE) {
          r.ReportTypeMessage(CHECK_FORM_REPORT_TYPE);
        } else {
          r.MAXPROCESSEDRECORDS = static_cast<std::uint32_t>(std::max<std::int64_t>(0, APCPRINT.records()));
          r.ProcessData();
          response = r.RESPONSE;
        }
      }
    }
  }
  if (files_opened) {
    klv::abc::relate(APCPRINT).Close();
    klv::abc::relate(APVENDOR).Close();
    klv::abc::relate(JCCOST).Close();
    klv::abc::relate(JCHEADER).Close();
  }
  GLOBALRESPONSE = response;

  if (edit == 0) {
    result.pages = static_cast<Long>(r.PAGERECORDS.size());
    for (const auto& page : r.PAGERECORDS) {
      std::vector<Long> ids;
      for (const std::uint32_t n : page)
        if (n >= 1 && n <= r.record_ids.size()) ids.push_back(r.record_ids[n - 1]);
      result.page_records.push_back(std::move(ids));
    }
    if (r.pdf_written)
      result.outcome = PassOutcome::Completed;
    else
      result.outcome = result.pages == 0 ? PassOutcome::Empty : PassOutcome::Cancelled;
  }
  return result;
}

}  // namespace klvap::checks
