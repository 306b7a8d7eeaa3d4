// The report frame: one run of a built-in report from its definition, the progress window
// reading the primary file in batches, the page files, the notice, the preview, printing
// with copies, the PDF, the e-mail, the export and the closing steps.
#include "siblings/previewkit/report_frame.hpp"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/db/data_failures.hpp"
#include "platform/db/backup.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/PDFOPTIONS.hpp"
#include "siblings/klvmisc/REPORTEXPORT.hpp"

namespace previewkit {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::report::RunEnd;
using klv::rt::clip;

namespace {

std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

FrameServices make_default_services() {
  FrameServices s;
  s.load_texts = [] { return FrameTexts{}; };
  s.keep_notice = [](const std::string&, const std::string&) {};
  s.warning = [](int code, const std::string& text) {
    if (code == 35)
      klv::ui::message("An error occurred attempting to access a record from the " + text +
                           " file. Returning to previous window.",
                       "Record Retrieval Error", klv::ui::MessageIcon::Exclamation);
    else
      klv::ui::message("An error occurred attempting to open the current view. Filter and range limits ignored.",
                       "View Open Error", klv::ui::MessageIcon::Exclamation);
  };
  s.temp_page_name = [](const std::string& folder, Long page) {
    return klv::report::create_temp_page_file(folder, page);
  };
  s.make_pdf = [](const klv::report::Report&, const PageQueue& pages, const std::string& file, bool) {
    try {
      // Pages just drawn for the printer from these very files are taken as they are.
      if (!klv::report::copy_drawn_pages(pages, file)) klv::report::write_pdf_from_files(pages, file);
      return true;
    } catch (const std::exception& e) {
      klv::ui::message(std::string("The PDF file could not be written: ") + e.what(), "PDF",
                       klv::ui::MessageIcon::Exclamation);
      return false;
    }
  };
  return s;
}

// A report's title as a file name: characters no file name may hold become '-'.
std::string PdfFileTitle(const std::string& title) {
  std::string name;
  for (const char ch : clip(title)) name += std::string("\\/:*?\"<>|").find(ch) == std::string::npos ? ch : '-';
  return name.empty() ? std::string("report") : name;
}

}  // namespace

FrameServices& frame_services() {
  static FrameServices services = make_default_services();
  return services;
}

std::string counted_notice(long long n) {
  if (n <= 0) return "The primary file has no records!";
  if (n == 1) return "Your Limits have excluded the one record!";
  if (n == 2) return "Your Limits have excluded both records!";
  return "Your Limits have excluded all " + std::to_string(n) + " records!";
}

ReportRun::ReportRun(const ReportDefinition& s) : definition(s) {}

ReportRun::~ReportRun() {
  if (pages_) {
    klv::report::forget_drawn_pages(pages_->files());  // drawn from pages that go now
    pages_->remove_files();
  }
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

void ReportRun::print(const std::string& band) {
  auto& b = report.band(band);
  if (definition.bars && std::find(definition.shaded_bands.begin(), definition.shaded_bands.end(), band) != definition.shaded_bands.end()) {
    if (bar_colour_ > 0) {
      bar_line_ = bar_line_ % 6 + 1;
      b.fill = bar_line_ <= 3 ? bar_colour_ : klv::report::COLOR_NONE;
    }
  }
  report.print(b);
}

void ReportRun::set_progress_title(const std::string& title) {
  progress_title_ = title;
  if (progress_) progress_->set_title(title);
}

void ReportRun::export_row(const std::string& row) {
  RXQUEUE.buf.RXLINE = row;
  RXQUEUE.add();
}

// Reads the next record of the primary file that is in range; false at the end or on an
// error (a read error other than 33 is shown and ends the run cancelled).
bool ReportRun::fetch() {
  auto& f = *definition.primary;
  for (;;) {
    const int err = f.next();
    if (err != 0) {
      if (err != 33) {
        frame_services().warning(35, definition.primary_name);
        failed_ = true;
      }
      return false;
    }
    if (definition.progress_by_bytes) progress_->advance(record_bytes_);
    if (definition.drive != Drive::EachRecord || !definition.valid || definition.valid()) return true;
    if (!definition.progress_by_bytes) progress_->advance(1);
  }
}

void ReportRun::prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (!definition.pdf_name.empty()) PDFFILENAME = clip(PDFPATH.str()) + "/" + definition.pdf_name;
  if (definition.clear_switches) {
    EMAILME = 0;
    PdfRequested = 0;
    EXPORTME = 0;
  }
  if (universal_) PdfRequested = 1;
  if (definition.user_font) apply_user_font();
  if (definition.colours) apply_colours();
  if (definition.landscape && APL.Orientation.str() == "L") report.to_landscape();
  bar_colour_ = definition.bars && APL.ColorBars != 0 ? APL.BarColor : 0;
  if (!definition.export_headings.empty()) {
    RXQUEUE.free();
    export_row(clip(COMPANYNAME.str()));
    export_row(title);
    if (!definition.subtitle.empty()) export_row(definition.subtitle);
    export_row("");
    for (const auto& h : definition.export_headings) export_row(h);
  }
  if (definition.footer == Footer::Limits) {
    RPTLIMITQ.free();
    RPTLIMITQ.buf = {};
    RPTLIMITQ.buf.RPTLINE = definition.footer_file;
    RPTLIMITQ.add();
    klvmisc::BUILDAPLIMITFOOTER();
    for (std::size_t i = 0; i < limits.size(); ++i) {
      limits[i].clear();
      if (RPTLIMITQ.get(static_cast<Long>(i + 1)) == 0) limits[i] = cut(clip(RPTLIMITQ.buf.RPTLINE.str()), 100);
    }
  }
  if (definition.start) definition.start(*this);
}

// One pass of the timer: the body for the record just read, then the next record.
bool ReportRun::pass() {
  if (!namer_checked_ && PdfRequested == 1) {
    use_temp_namer_ = true;
    namer_checked_ = true;
  }
  switch (definition.drive) {
    case Drive::EachRecord:
      prepare();
      if (definition.record) definition.record(*this);
      break;
    case Drive::Format:
      if (definition.record_id && definition.record_id() == format_id_) {
        prepare();
        if (definition.record) definition.record(*this);
      }
      break;
    case Drive::Once:
      if (!body_once_done_) {
        body_once_done_ = true;
        prepare();
        if (definition.record) definition.record(*this);
      }
      break;
  }
  if (!fetch()) {
    response_ = failed_ ? 2 : 1;
    return false;
  }
  return true;
}

void ReportRun::open_output() {
  process_printer().copies = 1;
  if (!opened_) {
    // The preview, the print job and the PDF are named after the report, never after its
    // procedure: the layout's title, else the report's heading, else its PDF's name.
    if (report.title.empty()) report.title = title;
    if (report.title.empty() && !definition.pdf_name.empty())
      report.title = std::filesystem::path(definition.pdf_name).stem().string();
    if (report.title.empty()) report.title = "Report";
    kept_copies_ = std::max<Long>(1, definition.copies);
    report.copies = definition.collate ? 1 : kept_copies_;
    report.collate = definition.collate;
    pages_ = std::make_unique<klv::report::PageFiles>([this](Long page) {
      if (use_temp_namer_) return frame_services().temp_page_name(folder_, page);
      return klv::report::create_temp_page_file(folder_, page);
    });
    report.open(*pages_);
    opened_ = true;
  }
}

void ReportRun::apply_user_font() {
  const klv::abc::BufferGuard saved(USR);
  USERFILE.clear();
  USR.UserID = USERID.str();
  if (USERFILE.get(USERFILE.KeyUserID) != 0) return;
  const std::string face = clip(USR.ReportFontName.str());
  // The layouts' rows are made for 8 points and hold a user's font up to 10: a larger size
  // (a 12-point font printed each row over the next) prints at 10.
  const Long size = std::min<Long>(USR.ReportFontSize, MAX_USER_REPORT_POINTS);
  const bool new_face = !face.empty() && face != "Arial Narrow";
  const bool new_size = size != 0 && size != 8;
  if (!new_face && !new_size) return;
  report.for_each_control([&](klv::report::Band& band, klv::report::Control& c) {
    klv::report::Font f = report.effective_font(band, c);
    if (new_face) f.face = face;
    if (new_size && f.size == 8) f.size = size;
    c.font = f;
  });
}

void ReportRun::apply_colours() {
  auto colour = [&](const std::string& equate, Long c) {
    if (report.has_control(equate)) report.own_font(equate).color = c;
  };
  colour("?COMPANYNAME", REPORTTITLECOLOR);
  colour("?REPORTTITLE", REPORTTITLECOLOR);
  if (report.has_control("?HEADERSHADING")) {
    if (REPORTSHADINGCOLOR == -1)
      report.hide("?HEADERSHADING");
    else
      report.control("?HEADERSHADING").fill = REPORTSHADINGCOLOR;
  }
  for (const char* e : {"?REPORTRUNDATE", "?REPORTRUNTIME", "?PAGEPROMPT", "?REPORTPAGENO", "?REPORTFOOTERMESSAGE"})
    colour(e, REPORTFOOTERCOLOR);
  for (int i = 1; i <= 14; ++i) colour("?LIMIT" + std::to_string(i), REPORTFOOTERCOLOR);
}

void ReportRun::notice() {
  response_ = 2;  // nothing was output: an empty run answers 2 like a cancelled one
  std::string title, text;
  if (definition.notice == Notice::Counted || definition.notice == Notice::CountedPreview) {
    title = "Nothing to Print...";
    klv::db::File* f = definition.counted ? definition.counted : definition.primary;
    text = counted_notice(f ? f->records() : 0);
  } else if (previewing_) {
    title = texts_.nothing_preview_title;
    text = texts_.nothing_preview_text;
  } else {
    title = texts_.nothing_print_title;
    text = texts_.nothing_print_text;
  }
  // The counted texts become the preview's texts on either path; printing directly, a
  // report that counts only when previewing shows the plain print notice.
  frame_services().keep_notice(title, text);
  if (definition.notice == Notice::CountedPreview && !previewing_) {
    title = texts_.nothing_print_title;
    text = texts_.nothing_print_text;
  }
  klv::ui::message(text, title, definition.notice_icon, texts_.button_ok);
}

void ReportRun::print_pages(const PageQueue& pages) {
  PageQueue queue = pages;
  process_printer().copies = static_cast<int>(kept_copies_);
  process_printer().collate = definition.collate;
  HANDLECOPIES(queue, static_cast<int>(kept_copies_));
  try {
    print_queue(queue, report.title);
  } catch (const klv::report::PrintError& e) {
    print_failed_ = true;
    klv::ui::message(std::string("The report could not be printed: ") + e.what(), report.title,
                     klv::ui::MessageIcon::Exclamation);
  }
}

void ReportRun::output_preview(RunEnd end, bool escaped) {
  if ((end == RunEnd::Completed && response_ == 1 && !escaped) || end == RunEnd::PartialPreview) {
    if (opened_) report.end_page();
    PageQueue pages = pages_ ? pages_->files() : PageQueue{};
    if (!pages.empty()) {
      if (definition.list_view && !universal_) {
        // No previewer: the list shows the rows; nothing was output, the run answers 2.
        response_ = GLOBALRESPONSE;
        return;
      }
      if (definition.page_of_pages) ASSGNPGOFPG(pages);
      output_ = true;
      if (universal_) return;  // the PDF only
      auto [zoom, bits] = preview_zoom(GLO::PreviewZoom, DISABLEPRINTFROMPREVIEW != 0);
      if (definition.zoom > 0) {
        // The report's own zoom; the setting is left as it is.
        zoom = definition.zoom;
        bits = PREVIEW_AT_ZOOM | (DISABLEPRINTFROMPREVIEW != 0 ? PREVIEW_NO_PRINT : 0);
      }
      PreviewCall call;
      call.bits = bits;
      call.section = definition.section;
      if (process_printer().open) {
        // A printer the host or a test put in place: the previewer's printer check finds it.
        call.printers = [] {
          return std::vector<std::string>{process_printer().destination.empty() ? "Default"
                                                                               : process_printer().destination};
        };
      }
      if (definition.email_button && definition.pdf != PdfStyle::None)
        call.buttons.push_back({definition.email_caption, "eml.ico", &EMAILME});
      if (definition.pdf_button && definition.pdf != PdfStyle::None)
        call.buttons.push_back({definition.pdf_caption, "pdf.ico", &PdfRequested, [this, &pages] { pdf_now(pages); }});
      if (definition.export_button && (definition.own_export || !definition.export_headings.empty()))
        call.buttons.push_back({definition.export_caption, "export.ico", &EXPORTME});
      PageQueue work;
      report.copies = kept_copies_;
      const int answer = PRINTPREVIEW(pages, zoom, report, work, call);
      GLOBALRESPONSE = answer;
      response_ = answer;
      if (definition.after_preview) definition.after_preview(*this);
      if (answer == 1) print_pages(work.empty() ? pages : work);
    } else if (!universal_) {
      notice();
    }
  } else if (!opened_ && !failed_ && !universal_) {
    notice();
  }
}

void ReportRun::output_print(RunEnd end, bool escaped) {
  if (escaped || failed_) return;
  if (opened_) {
    report.end_page();
    PageQueue pages = pages_->files();
    if (!pages.empty()) {
      if (definition.page_of_pages) ASSGNPGOFPG(pages);
      output_ = true;
      if (!universal_) print_pages(pages);
    } else if (!universal_) {
      notice();
    }
  } else if (!universal_) {
    notice();
  }
  (void)end;
}

// The PDF's file asked for ("PDF File Name and Location") and whether it opens once made;
// false (and no PDF requested) when the person cancels the dialog.
bool ReportRun::ask_pdf_file() {
  // The dialog starts in the company's PDF folder, on the report's name when the report
  // names no file of its own.
  const std::string folder = clip(PDFPATH.str());
  std::string file = clip(PDFFILENAME.str());
  if (file.empty()) file = (fs::path(folder) / (PdfFileTitle(report.title) + ".pdf")).string();
  if (!klv::ui::file_dialog("PDF File Name and Location", file, "PDF Files|*.pdf|All Files|*.*", true)) {
    PdfRequested = 0;
    return false;
  }
  // A name without its folder goes into the company's PDF folder (the current folder when
  // the company names none).
  std::error_code ec;
  const fs::path full =
      fs::path(file).is_relative() && !folder.empty() ? fs::path(folder) / file : fs::absolute(file, ec);
  PDFFILENAME = ec ? file : full.string();
  if (klv::ui::message("Do you wish to view the PDF file when it is created?", "View PDF?",
                       klv::ui::MessageIcon::Question, "&Yes|&No") == 1)
    ViewPdfAfterCreate = 1;
  return true;
}

void ReportRun::make_pdf_file(const PageQueue& pages) {
  const std::string file = clip(PDFFILENAME.str());
  std::error_code ec;
  fs::remove(file, ec);  // a file left from before is never mailed as this run's
  pdf_written_ = frame_services().make_pdf(report, pages, file, ViewPdfAfterCreate == 1);
}

// The preview's PDF button: the PDF is asked for, made and opened (when asked) at once, the
// preview staying open, rather than only once the preview closes, where the person saw
// nothing come of the press. Pressed again, it makes the PDF again.
void ReportRun::pdf_now(const PageQueue& pages) {
  if (pages.empty()) return;
  ViewPdfAfterCreate = 0;
  switch (definition.pdf) {
    case PdfStyle::Asking:
    case PdfStyle::Universal:  // previewed, so not the universal report's run
      if (!ask_pdf_file()) return;
      break;
    case PdfStyle::Options:
      ViewPdfAfterCreate = klvmisc::PDFOPTIONS(clip(PDFFILENAME.str()));
      break;
    default:
      return;  // the PDF comes at the end of the run, as it always does
  }
  make_pdf_file(pages);
  pdf_made_in_preview_ = true;
}

void ReportRun::pdf_step() {
  if (definition.pdf == PdfStyle::None) return;
  const PageQueue pages = pages_ ? pages_->files() : PageQueue{};
  bool make = false;
  switch (definition.pdf) {
    case PdfStyle::Asking:
    case PdfStyle::Universal:
      if (output_) response_ = 1;
      // Made in the preview: neither asked for nor made again (the e-mail sends that file).
      if (pdf_made_in_preview_) break;
      ViewPdfAfterCreate = 0;
      if (EMAILME == 1) {
        PdfRequested = 1;
      } else if (universal_) {
        // the PDF goes to PDFFILENAME as the caller set it, without a question
      } else if (PdfRequested == 1) {
        ask_pdf_file();
      }
      make = PdfRequested == 1 && !pages.empty() && output_;
      break;
    case PdfStyle::Options:
      if (output_) response_ = 1;
      if (pdf_made_in_preview_) break;
      ViewPdfAfterCreate = 0;
      if (EMAILME == 1)
        PdfRequested = 1;
      else if (PdfRequested == 1 && output_ && !pages.empty())
        ViewPdfAfterCreate = klvmisc::PDFOPTIONS(clip(PDFFILENAME.str()));
      make = PdfRequested == 1 && !pages.empty() && output_;
      break;
    case PdfStyle::Preset:
      ViewPdfAfterCreate = 0;
      make = PdfRequested == 1 && !pages.empty() && output_ &&
             (response_ == 1 || klv::ui::message("Report Not Printed||Create PDF anyway?", "Create PDF?",
                                                 klv::ui::MessageIcon::Question, "&Yes|&No", 2) == 1);
      break;
    case PdfStyle::Always:
      ViewPdfAfterCreate = 0;
      make = PdfRequested == 1 && !pages.empty() && output_;
      break;
    case PdfStyle::None:
      break;
  }
  if (make) make_pdf_file(pages);
  if (pdf_written_ && EMAILME == 1 && definition.email) {
    definition.email(*this);
  } else if (pdf_written_ && EMAILME == 1) {
    std::string signature;
    {
      const klv::abc::BufferGuard saved(USR);
      USERFILE.clear();
      USR.UserID = USERID.str();
      if (USERFILE.get(USERFILE.KeyUserID) == 0) signature = clip(USR.EmailSignature.str());
    }
    CPCSPDFEmailer(2, clip(PDFFILENAME.str()), clip(MM::ToAddress.str()), clip(MM::ToName.str()),
                   clip(MM::Subject.str()), signature);
  }
}

void ReportRun::finish() {
  if (report.is_open()) report.close();
  if (definition.list_view) {
    // The list shows the rows: nothing is exported.
  } else if (EXPORTME == 1 && definition.own_export) {
    if (!definition.export_filter.empty()) REPORTFILTER = definition.export_filter;
    klvmisc::REPORTEXPORT();
  } else if (EXPORTME == 1 && !definition.export_headings.empty()) {
    export_row("");
    export_row("Report Parameters:");
    for (std::size_t i = 0; i < limits.size() && static_cast<int>(i) < definition.export_limits; ++i)
      if (!clip(limits[i]).empty()) export_row(clip(limits[i]));
    klvmisc::REPORTEXPORT();
  }
  GLOBALRESPONSE = response_ == 0 ? 2 : response_;
  klv::abc::GlobalErrors().SetProcedureName(previous_procedure_);
  std::error_code ec;
  if (!start_folder_.empty() && fs::current_path(ec) != fs::path(start_folder_)) fs::current_path(start_folder_, ec);
  if (definition.list_view) definition.list_view();
}

void ReportRun::run() {
  start_folder_ = fs::current_path().string();
  previous_procedure_ = klv::abc::GlobalErrors().SetProcedureName(definition.procedure);
  texts_ = frame_services().load_texts();
  KeptPrinterCopies kept;  // the printer's copies come back on every path
  struct KeptCollation {
    bool collate = process_printer().collate;
    ~KeptCollation() { process_printer().collate = collate; }
  } kept_collation;
  process_printer().copies = 1;

  // A private folder for the run's page files, removed at the end.
  {
    std::string made = klv::report::make_run_folder();
    if (made.empty()) {
      klv::ui::message("The report's working folder could not be made in " + klv::report::temp_folder() + ".",
                       definition.procedure, klv::ui::MessageIcon::Exclamation);
      GLOBALRESPONSE = 2;
      klv::abc::GlobalErrors().SetProcedureName(previous_procedure_);
      return;
    }
    folder_ = made;
  }

  universal_ = definition.pdf == PdfStyle::Universal && UNIVERSALREPORT == 1;
  switch (definition.preview_by) {
    case PreviewBy::Setting:
      previewing_ = GLO::PrintPreview != 0;
      break;
    case PreviewBy::Always:
      previewing_ = true;
      break;
    case PreviewBy::Checks:
      previewing_ = PREVIEWCHECKS != 0;
      break;
    case PreviewBy::Ask:
      switch (klv::ui::message(texts_.ask_text, texts_.ask_title, klv::ui::MessageIcon::Question,
                               texts_.buttons_yes_no_cancel, 1)) {
        case 1:
          previewing_ = true;
          break;
        case 2:
          previewing_ = false;
          break;
        default:
          response_ = 2;
          finish();
          return;
      }
      break;
  }
  if (universal_) previewing_ = true;
  response_ = 2;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;

  if (definition.drive == Drive::Format) {
    if (definition.format_source == FormatId::ReportFilter) {
      const std::string id = clip(REPORTFILTER.str());
      if (id.empty() || id.size() > 19 || id.find_first_not_of("0123456789") != std::string::npos) {
        // A filter that is not a format's id is refused: the run ends cancelled.
        frame_services().warning(36, "");
        finish();
        return;
      }
      format_id_ = std::stoull(id);
    } else {
      format_id_ = static_cast<unsigned long long>(std::max(0.0, DECIMALVARIABLE.to_double()));
    }
  }

  if (definition.layout) definition.layout(*this);

  if (!definition.progress_title.empty()) texts_.progress.title_preview = definition.progress_title;
  klv::report::ReportProgress progress(texts_.progress, previewing_);
  progress_title_ = progress.title();
  progress_ = &progress;
  auto& f = *definition.primary;
  if (definition.progress_by_bytes) {
    progress.count_records = false;
    const auto size = std::max<std::int64_t>(0, klv::db::bytes(f));
    progress.set_total(definition.bytes_expected > 0 ? definition.bytes_expected : size);
    record_bytes_ = std::max<std::int64_t>(1, size / std::max<std::int64_t>(1, f.records()));
  } else {
    progress.set_total(std::max<std::int64_t>(0, f.records()));
  }
  if (definition.quick_scan) f.send("QUICKSCAN=on");
  run_date = klv::rt::today();
  run_time = klv::rt::clock();

  bool started = false;
  bool ok = true;
  const unsigned long data_failures = klv::db::data_failures();
  const RunEnd end = progress.run(
      [&] {
        if (!started) {
          started = true;
          if ((definition.select && !definition.select()) || f.set() != 0) {
            frame_services().warning(36, "");
            failed_ = true;
            ok = false;
            return false;
          }
          if (!fetch()) {
            ok = false;
            return false;
          }
          open_output();
        }
        return pass();
      },
      [&] { return pages_ && !pages_->files().empty(); });
  progress_ = nullptr;
  if (!ok) response_ = 2;
  if (end == RunEnd::Cancelled) response_ = 2;
  if (end == RunEnd::PartialPreview) response_ = 1;
  if (definition.quick_scan) f.send("QUICKSCAN=off");
  // A read the company's data refused ends a report's own loop as its end would: what it
  // read is shown, and the clerk is told that it is not all (a read of the frame's own
  // that failed was told by its warning already, and a run that made no page ends with its
  // notice after the report's own word).
  if (ok && !failed_ && pages_ && !pages_->files().empty() && klv::db::data_failures() != data_failures) {
    const klv::db::Failure failed = klv::db::last_data_failure();
    klv::ui::message((failed.sentence.empty() ? failed.text : failed.sentence) +
                         "|This report could not read all of its records: what it shows is not complete.",
                     klv::abc::DataLayerTitle(failed), klv::ui::MessageIcon::Exclamation);
  }

  if (previewing_)
    output_preview(end, progress.escaped());
  else
    output_print(end, progress.escaped());
  if (end == RunEnd::Cancelled && !output_) response_ = 2;
  pdf_step();
  finish();
}

void run_report(const ReportDefinition& definition) {
  ReportRun run(definition);
  run.run();
}

void standard_layout(ReportRun& run, const std::vector<Heading>& headings, int limit_lines) {
  auto& r = run.report;
  r.title = run.title;
  r.x = 500;
  r.y = 1500;
  r.width = 7500;
  r.height = 8125;
  r.font.face = "Arial Narrow";
  r.font.size = 8;
  auto& h = r.header();
  h.x = 500;
  h.y = 500;
  h.width = 7500;
  h.height = 1000;
  h.add(klv::report::box_control("?HEADERSHADING", 0, 760, 7500, 220, 0xE0E0E0, klv::report::COLOR_NONE));
  klv::report::Font big;
  big.face = "Arial Narrow";
  big.size = 12;
  big.weight = 700;
  h.add(klv::report::string_control("?COMPANYNAME", 0, 0, 5000, 250, "@s40",
                                    [](const std::string&) { return clip(COMPANYNAME.str()); }))
      .with_font(big);
  h.add(klv::report::string_control("?REPORTTITLE", 0, 260, 5000, 250, "@s60",
                                    [&run](const std::string&) { return run.title; }))
      .with_font(big);
  h.add(klv::report::string_control("?REPORTRUNDATE", 5500, 0, 2000, 200, "@d01", [&run](const std::string& p) {
         return klv::rt::format(klv::rt::Value(static_cast<Long>(run.run_date)), p);
       }).right());
  h.add(klv::report::string_control("?REPORTRUNTIME", 5500, 200, 2000, 200, "@T3", [&run](const std::string& p) {
         return klv::rt::format(klv::rt::Value(static_cast<Long>(run.run_time)), p);
       }).right());
  for (std::size_t i = 0; i < headings.size(); ++i) {
    auto& c = h.add(klv::report::text_control("?HEADING" + std::to_string(i + 1), headings[i].x, 780,
                                              headings[i].width, 180, headings[i].text));
    c.kept_whole();
    if (headings[i].right) c.right();
  }
  auto& f = r.footer();
  f.x = 500;
  f.y = 9625;
  f.width = 7500;
  f.height = 1125;
  limit_lines = std::clamp(limit_lines, 0, 14);
  const Long columns = std::max(3, (limit_lines + 3) / 4);
  const Long column_width = 7500 / columns;
  for (int i = 0; i < limit_lines; ++i) {
    const Long col = i / 4, row = i % 4;
    f.add(klv::report::string_control("?LIMIT" + std::to_string(i + 1), col * column_width, row * 156,
                                      column_width - 50, 156, "@s100",
                                      [&run, i](const std::string&) { return run.limits[static_cast<std::size_t>(i)]; }));
  }
  f.add(klv::report::text_control("?PAGEPROMPT", 3300, 700, 350, 170, "Page:"));
  if (run.definition.page_of_pages)
    f.add(klv::report::string_control("?REPORTPAGENO", 3650, 700, 1200, 170, "@s20", [&r](const std::string&) {
      return std::to_string(r.page()) + " of " + std::string(1, klv::report::PAGE_COUNT_MARK);
    }));
  else
    f.add(klv::report::string_control("?REPORTPAGENO", 3650, 700, 600, 170, "@N4", [&r](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<Long>(r.page())), p);
    }));
  f.add(klv::report::string_control("?REPORTFOOTERMESSAGE", 2500, 900, 5000, 170, "@s100", [](const std::string&) {
         return clip(REPORTFOOTERMESSAGE.str());
       }).right());
}

}  // namespace previewkit
