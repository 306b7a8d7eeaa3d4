// What the user-designed forms share: the report object's preview zoom and buttons, the
// record view it reads, the PDF asked for by a preview button and the run PDF always
// written with the run's pages, the layout file named from the designer's search path, the
// user fields' captions of a dictionary and the binding of its names.
#include "klvap/pdf/DesignedFormHost.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "klvap/pdf/DesignedFormPdf.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/PDFOPTIONS.hpp"

namespace klvap {

using namespace klvdata;
namespace FRB = klv::report::FRB;
namespace fs = std::filesystem;

DesignedFormReport::DesignedFormReport(std::string pdf_title, std::string preview_section, PdfStyle style)
    : pdf_title_(std::move(pdf_title)), preview_section_(std::move(preview_section)), style_(style) {
  pdf_.Construct();
}

DesignedFormReport::~DesignedFormReport() { pdf_.Destruct(); }

void DesignedFormReport::TakePreviewZoom() {
  auto [zoom, bits] = previewkit::preview_zoom(GLO::PreviewZoom, false);
  preview_zoom = zoom;
  preview_bits = bits;
}

// Controls whose text is an expression ("=...") carry no image file.
std::string DesignedFormReport::SetImage(const klv::report::LayoutControl& control) {
  if (!control.text.empty() && control.text[0] == '=') return {};
  return CRuntimeReport::SetImage(control);
}

void DesignedFormReport::OpenView() {
  view_ = std::make_unique<klv::db::View>(*source.primary);
  for (const ViewJoin& j : source.joins) view_->join(*j.file, *j.key, j.links);
  for (const auto& [file, fields] : source.projections) view_->project(*file, fields);
  if (!source.range_field.empty()) view_->range(source.range_field, source.range_value, source.range_value);
  if (!klv::rt::clip(ORDER).empty())
    view_->order(klv::rt::clip(ORDER));
  else if (source.default_order)
    view_->order(*source.default_order);
  view_->filter(ViewFilter());
  view_ok_ = view_->open() == 0;
}

void DesignedFormReport::NextRecord() { NextViewRecord(); }

bool DesignedFormReport::NextViewRecord() {
  FETCHERRORCODE = view_ok_ && view_ ? view_->next() : 33;
  if (FETCHERRORCODE != 0 && RECORDCOUNTER == 0) NoRecordsMessage();
  return FETCHERRORCODE == 0;
}

void DesignedFormReport::CloseView() {
  if (view_) view_->close();
  view_.reset();
}

void DesignedFormReport::OpenReport() {
  OpenDesignedFormPdf(pdf_, *REPORT, paper(), PDFFILENAME.clipped(), pdf_title_);
}

void DesignedFormReport::CloseReport() { pdf_.Reset(); }

void DesignedFormReport::PreviewReport() {
  previewkit::process_printer().copies = 1;
  auto& pages = *PRINTPREVIEWQUEUE;
  previewkit::PageQueue work;
  if (!pages.empty()) {
    REPORT->copies = COPIES;
    previewkit::PreviewCall call;
    call.bits = preview_bits;
    call.section = preview_section_;
    call.buttons = preview_buttons;
    // The PDF button makes the PDF as it is pressed, the preview staying open.
    if (style_ != PdfStyle::RunFile)
      for (auto& b : call.buttons)
        if (b.flag == &PdfRequested) b.pressed = [this, &pages] { MakeRequestedPdfNow(pages); };
    if (previewkit::process_printer().open) {
      // A printer the host or a test put in place: the previewer's printer check finds it.
      call.printers = [] {
        const auto& to = previewkit::process_printer().destination;
        return std::vector<std::string>{to.empty() ? "Default" : to};
      };
    }
    GLOBALRESPONSE = previewkit::PRINTPREVIEW(pages, preview_zoom, *REPORT, work, call);
  } else {
    klv::ui::message("Nothing to Preview.", "NOTE...", klv::ui::MessageIcon::Exclamation);
  }
  if (style_ == PdfStyle::RunFile)
    WriteRunPdf(pages);
  else
    WriteRequestedPdf(pages);
  if (GLOBALRESPONSE == 1) {
    previewkit::KeptPrinterCopies kept;
    previewkit::process_printer().copies = REPORT->copies;
    previewkit::PageQueue& out = work.empty() ? pages : work;
    previewkit::HANDLECOPIES(out, static_cast<int>(REPORT->copies));
    previewkit::print_queue(out, REPORT->title);
  }
}

// The PDF the preview's PDF button asks for, made as it is pressed: its options asked
// (whether it opens once made), then written. The person sees it come while the preview
// stays open (it came only once the preview closed, and the press seemed to do nothing).
void DesignedFormReport::MakeRequestedPdfNow(previewkit::PageQueue& pages) {
  if (pages.empty()) return;
  ViewPdfAfterCreate = klvmisc::PDFOPTIONS(PDFFILENAME.clipped());
  pdf_.SetRunApp(ViewPdfAfterCreate);
  if (pdf_.NormalizeFileName(PDFFILENAME.clipped())) PDFFILENAME = pdf_.FILENAME;
  pdf_written = pdf_.Generate(pages, 1, 0, 0) == 1;
  pdf_made_in_preview_ = true;
}

// The PDF a preview button asked for; e-mailing makes one without opening it. One the PDF
// button made in the preview is not made again (the e-mail sends it).
void DesignedFormReport::WriteRequestedPdf(previewkit::PageQueue& pages) {
  if (!PdfRequested && !EMAILME) return;
  if (!pdf_made_in_preview_) {
    if (EMAILME) {
      PdfRequested = 1;
      pdf_.SetRunApp(0);
    } else {
      ViewPdfAfterCreate = klvmisc::PDFOPTIONS(PDFFILENAME.clipped());
      pdf_.SetRunApp(ViewPdfAfterCreate);
      if (pdf_.NormalizeFileName(PDFFILENAME.clipped())) PDFFILENAME = pdf_.FILENAME;
    }
    if (!PdfRequested || pages.empty()) return;
    pdf_written = pdf_.Generate(pages, 1, 0, 0) == 1;
  }
  if (EMAILME == 1 && pdf_written && email) {
    email();
  } else if (EMAILME == 1 && pdf_written) {
    const auto user = SignedInUser();
    previewkit::CPCSPDFEmailer(2, PDFFILENAME.clipped(), MM::ToAddress.clipped(), MM::ToName.clipped(),
                               MM::Subject.clipped(), user ? user->EmailSignature.clipped() : std::string());
  }
}

// The run PDF always holds this run's pages, printed or not; an older file goes first, so
// that an empty run leaves none.
void DesignedFormReport::WriteRunPdf(previewkit::PageQueue& pages) {
  if (!PdfRequested) return;
  std::error_code ec;
  fs::remove(PDFFILENAME.clipped(), ec);
  pdf_.SetRunApp(0);
  if (pages.empty()) return;
  fs::create_directories(fs::path(PDFFILENAME.clipped()).parent_path(), ec);
  pdf_written = pdf_.Generate(pages, 1, 0, 0) == 1;
}

void PrepareListingRun(DesignedFormReport& r, std::string_view pdf_name) {
  PDFFILENAME = klv::report::join_path(PDFPATH.clipped(), pdf_name);
  PdfRequested = 0;
  EMAILME = 0;
  USERFILE.clear();
  USR.UserID = USERID;
  klv::abc::access(USERFILE).TryFetch(USERFILE.KeyUserID);
  r.TakePreviewZoom();
}

bool SetDesignedLayoutFile(klv::report::CRuntimeReport& r) {
  r.SEARCHPATH = FRB::REPORTSEARCHPATH.clipped();
  try {
    r.FILENAME = klv::report::layout_file_name(FRB::REPORTSEARCHPATH.clipped(), FRB::REPORTFILENAME.clipped());
    return true;
  } catch (const klv::report::PathTooLong& e) {
    klv::ui::message(e.what(), "Report", klv::ui::MessageIcon::Hand);
    return false;
  }
}

namespace {

// The kinds of designed forms as the person knows them, by the procedure that runs them.
std::string FormCaption(std::string_view type) {
  if (type == "PrintVendorListFM") return "Vendor List";
  if (type == "PrintAPCheckFM") return "Check Form";
  if (type == "PrintAPLienReleaseFM") return "Lien Waiver Form";
  if (type == "PrintPurchaseOrder") return "Purchase Order Form";
  if (type == "PrintPOListFM") return "Purchase Order List";
  if (type == "PrintAPAgingFM") return "AP Posted Invoice Analysis";
  return {};
}

}  // namespace

klv::rt::Long DesignLayout(klv::report::CRuntimeReport& r, std::string_view type, const std::function<void()>& bind,
                           bool new_when_missing) {
  r.REPORTCAPTION = FormCaption(type);
  klv::report::DesignerLock lock;
  if (!lock.taken()) return klv::report::RUNTIME_CANCELLED;
  bind();
  if (!SetDesignedLayoutFile(r)) return klv::report::RUNTIME_CANCELLED;
  const bool named = !klv::rt::clip(r.FILENAME).empty();
  const bool load = named && (!new_when_missing || fs::exists(klv::report::native_path(r.FILENAME, r.BASEFOLDER)));
  if (load) {
    if (!r.LoadReport()) return klv::report::RUNTIME_CANCELLED;
  } else {
    r.REPORTTYPE = std::string(type);
    r.REPORTNAME = r.NLS("New report", "", "NewReportName", "Report Manager");
  }
  r.EditPage();
  return r.RESPONSE;
}

klv::rt::Long RunLayout(klv::report::CRuntimeReport& r, std::string_view type, const std::function<void()>& bind,
                        std::int64_t records) {
  r.HIDEPROGRESSSECONDS = 0;
  r.REPORTTYPE = std::string(type);
  r.REPORTCAPTION = FormCaption(type);
  if (!SetDesignedLayoutFile(r)) return klv::report::RUNTIME_CANCELLED;
  if (klv::rt::clip(r.FILENAME).empty()) {
    // Nothing to load: say so rather than show an empty file name that "cannot be opened".
    klv::ui::message("No layout file is named for this report.", "Report", klv::ui::MessageIcon::Hand);
    return klv::report::RUNTIME_CANCELLED;
  }
  klv::rt::Bindings::current().clear_all();
  bind();
  if (!r.LoadReport()) return klv::report::RUNTIME_CANCELLED;
  if (klv::rt::clip(r.REPORTTYPE) != type) {
    r.ReportTypeMessage(std::string(type));
    return klv::report::RUNTIME_CANCELLED;
  }
  r.MAXPROCESSEDRECORDS = static_cast<std::uint32_t>(std::max<std::int64_t>(0, records));
  r.ProcessData();
  return r.RESPONSE;
}

void AddUserFieldCaptions(std::map<std::string, std::string>& captions, std::string_view prefix) {
  for (int i = 1; i <= 10; ++i) captions[std::string(prefix) + "UD" + std::to_string(i)] = "User Defined Field " + std::to_string(i);
}

void BindDictionaryNames(const std::string& dictionary, const std::map<std::string, klv::rt::Ref>& variables) {
  const auto entries = klv::report::parse_dictionary(dictionary);
  klv::report::bind_dictionary(entries, variables, [](std::string_view n) { return klv::db::field_ref(n); });
}

klv::rt::Long RunDesignedForm(DesignedFormReport& r, const DesignedForm& form, bool* designed) {
  const bool design = FRB::REPORTEDITACTION != 0;
  FRB::REPORTEDITACTION = 0;
  if (designed) *designed = design;
  klv::rt::Long response = klv::report::RUNTIME_CANCELLED;
  klv::rt::Bindings::Scope scope;
  FRB::LIBLANGUAGE = "English";
  r.LEVELSTRING = form.dictionary;
  r.BASEFOLDER = DATAPATH.clipped();
  klv::abc::FileScope files;
  try {
    if (design) {
      response = DesignLayout(r, form.type, form.bind, form.new_when_missing);
    } else {
      r.PRINTPREVIEWFLAG = form.preview ? 1 : 0;
      // A file that does not open closes the ones opened before it.
      for (klv::db::File* file : form.files)
        if (files.OpenRelated(*file) != klv::abc::Level::Benign) break;
      if (form.before_run) form.before_run();
      response = RunLayout(r, form.type, form.bind, form.counted ? form.counted->records() : 0);
    }
  } catch (const klv::report::DictionaryError& e) {
    klv::ui::message(e.what(), "Report", klv::ui::MessageIcon::Hand);
  }
  files.Close();
  return response;
}

}  // namespace klvap
