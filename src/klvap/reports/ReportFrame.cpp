// The library's services put in place on the report frame (the display strings of
// "CPCSRPTS.INI", the warnings, page-file names and PDF generator), the previewer's texts,
// and a report run through them.
#include "klvap/reports/ReportFrame.hpp"

#include "klvap/frame/LoadReportDisplayStrings.hpp"
#include "klvap/frame/MakeTempPageFileName.hpp"
#include "klvap/frame/ShowStandardWarning.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"

namespace klvap {

namespace {

// The report frame knows nothing of this library and reaches it through a table of callbacks,
// which RunReport fills before it starts a report. The texts are loaded into the global
// ReportStrings and copied from there into the frame's own structure. The notice callback writes
// to ReportStrings as well, so a later load can replace what it stored.
previewkit::FrameTexts LoadPreviewerTexts() {
  LoadReportDisplayStrings("CPCSRPTS.INI", "", "Preview", "Do you wish to PREVIEW this Report?");
  const auto& s = ReportStrings;
  previewkit::FrameTexts t;
  t.progress.title_preview = s.ProgWinTitlePrvw.str();
  t.progress.title_print = s.ProgWinTitlePrnt.str();
  t.progress.pct_text = s.ProgWinPctText.str();
  t.progress.user_text = s.ProgWinUsrText.str();
  t.progress.cancel_title = s.CancelAreYouSureTitle.str();
  t.progress.cancel_text = s.CancelAreYouSureText.str();
  t.progress.partial_title = s.CancelPrvwPartialTitle.str();
  t.progress.partial_text = s.CancelPrvwPartialText.str();
  t.progress.buttons_yes_no = s.ButtonYesNo.str();
  t.progress.buttons_yes_no_ignore = s.ButtonYesNoIgnore.str();
  t.ask_title = s.AskPrvwDialogTitle.str();
  t.ask_text = s.AskPrvwDialogText.str();
  t.nothing_preview_title = s.NothingToPrvwTitle.str();
  t.nothing_preview_text = s.NothingToPrvwText.str();
  t.nothing_print_title = s.NothingToPrntTitle.str();
  t.nothing_print_text = s.NothingToPrntText.str();
  t.buttons_yes_no_cancel = s.ButtonYesNoCancel.str();
  t.button_ok = s.ButtonOk.str();
  return t;
}

bool MakePdf(const klv::report::Report& report, const previewkit::PageQueue& pages, const std::string& file,
             bool view) {
  PdfReportGenerator pdf;
  pdf.Construct();
  pdf.Open(report, file);
  pdf.SetPaper(0, 0, std::nullopt, 0, 0);
  pdf.SetAuthor();
  pdf.SetTitle();
  pdf.SetSubject();
  pdf.SetCreator();
  pdf.SetKeywords();
  pdf.SetRunApp(0);
  // Viewing is switched off first and turned on only on request.
  if (view) pdf.SetRunApp(1, "");
  // Only a result of 1 counts as written. The generator is reset and destructed before the return,
  // whatever the result.
  const bool written = pdf.Generate(pages, 1, 0, 0) == 1;
  pdf.Reset();
  pdf.Destruct();
  return written;
}

}  // namespace

void InstallReportFrameServices() {
  auto& s = previewkit::frame_services();
  s.load_texts = LoadPreviewerTexts;
  s.keep_notice = [](const std::string& title, const std::string& text) {
    ReportStrings.NothingToPrvwTitle = title;
    ReportStrings.NothingToPrvwText = text;
  };
  // Only warning 35 takes the text; for other codes it is dropped.
  s.warning = [](int code, const std::string& text) {
    if (code == 35)
      ShowStandardWarning(35, text);
    else
      ShowStandardWarning(code);
  };
  // The two arguments change places here: the frame gives the folder first, MakeTempPageFileName
  // wants the page first.
  s.temp_page_name = [](const std::string& folder, klv::rt::Long page) { return MakeTempPageFileName(page, folder); };
  s.make_pdf = MakePdf;
}

// Installing again before each run just assigns the same callbacks, so callers need no setup of
// their own.
void RunReport(const previewkit::ReportDefinition& definition) {
  InstallReportFrameServices();
  previewkit::run_report(definition);
}

}  // namespace klvap
