#pragma once
// The report frame: one run of a built-in report. A report declares what it is as data
// (ReportDefinition: its primary file, how progress is measured, what drives its body, how it
// decides to preview, its buttons, its PDF style and file name, its notice, export
// headings, footer, bars, landscape switch and page numbering) and the frame does the
// rest: the progress window with its cancel questions, reading the primary file in
// batches of 25 on the window's timer, the page files, the preview, printing with the
// report's copies, the PDF, the e-mail, the export and the closing steps.
//
//   previewkit::ReportDefinition definition;
//   definition.procedure = "PrintAPVName";
//   definition.primary = &APVENDOR;
//   definition.primary_name = "APVendor";
//   definition.layout = [](previewkit::ReportRun& run) { ... build run.report, its bands ... };
//   definition.record = [](previewkit::ReportRun& run) { run.print("Detail"); };
//   previewkit::run_report(definition);            // GLOBALRESPONSE: 1 output, 2 cancelled or empty
//
// The library (klvap/reports) puts its own services in place (its display strings,
// standard warnings, page-file namer and PDF generator) through frame_services(); without
// them the frame uses the report layer's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/progress.hpp"
#include "platform/report/report.hpp"
#include "platform/ui/driver.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace previewkit {

// The largest report font size a user's font prints at: the layouts' rows, made for 8
// points, hold no more.
inline constexpr klv::rt::Long MAX_USER_REPORT_POINTS = 10;

using klv::rt::Long;

class ReportRun;

// How the run decides to preview.
enum class PreviewBy {
  Setting,  // GLO:PrintPreview
  Checks,   // PREVIEWCHECKS
  Ask,      // "Do you wish to PREVIEW this Report?": Yes, No, Cancel (ends at once)
  Always,   // the caller's own window asked for a preview (its "Preview" button)
};

// What drives the body.
enum class Drive {
  EachRecord,  // the body runs for every record of the primary file that passes `valid`
  Format,      // a whole-file scan; the body runs for the record whose id is the format id
  Once,        // the body runs once, in the first pass (the primary file only drives the run)
};

// Where a Format-driven report finds its format's id.
enum class FormatId { ReportFilter, DecimalVariable };

// The PDF step.
enum class PdfStyle {
  None,       // the report offers no PDF
  Asking,     // "PDF File Name and Location", then "View PDF?"
  Preset,     // the caller's PDFFILENAME; not printed: "Create PDF?"
  Options,    // KLVMISC's PDFOPTIONS shows the name and asks whether it opens
  Universal,  // Asking, but with UNIVERSALREPORT 1 the run only writes the PDF
  Always,     // the caller's PDFFILENAME, written whenever pages were output and PdfRequested
              // is 1: printed, previewed without printing, or previewed in part (check layouts)
};

// The nothing-to-print notice.
enum class Notice {
  Plain,    // "NothingToPrvwText" / "NothingToPrntText"
  Counted,  // "Nothing to Print..." with the records of `counted`, previewing or printing
  CountedPreview,  // Counted when previewing; printing shows the plain "Nothing to Print."
};

// The footer's limit lines.
enum class Footer {
  None,    // the layout prints none
  Limits,  // RPTLIMITQ from BUILDAPLIMITFOOTER on the format in `footer_file`'s buffer
  Own,     // the report fills run.limits itself
};

struct ReportDefinition {
  std::string procedure;                  // the error manager's procedure name, the job title
  klv::db::File* primary = nullptr;       // read in file order
  std::string primary_name;               // its display name for warning 35 ("APLimits")
  bool progress_by_bytes = false;         // bytes (the file's size) instead of records
  std::int64_t bytes_expected = 0;        // by bytes: this many in place of the file's size (aging: 100000)
  bool quick_scan = true;                 // "QUICKSCAN=on" for the loop
  // The progress window's title while previewing, in place of the display strings' own
  // (blank: theirs); the run may change it between its phases (set_progress_title).
  std::string progress_title;
  Drive drive = Drive::EachRecord;
  FormatId format_source = FormatId::ReportFilter;
  std::function<unsigned long long()> record_id;  // Format: the primary record's id
  std::function<bool()> valid;            // EachRecord: the record is in range (none: all)
  // Prepares the selection before the first record is read (a filter compiled); false when
  // it cannot be applied: warning 36 and the run ends cancelled, nothing printed.
  std::function<bool()> select;

  // Builds run.report (bands, controls). standard_layout() gives the frame's header and
  // footer; the layout adds its detail bands and column headings.
  std::function<void(ReportRun&)> layout;
  // Once, before the first band: the report's own preparation (after the frame's).
  std::function<void(ReportRun&)> start;
  // The body for the record just read (Once: for the whole run).
  std::function<void(ReportRun&)> record;

  PreviewBy preview_by = PreviewBy::Setting;
  std::string section = "~KLVAP.TXT";     // the previewer's ini section
  bool email_button = true, pdf_button = true, export_button = true;

  PdfStyle pdf = PdfStyle::Asking;
  std::string pdf_name;                   // "Vendor List.pdf": PDFFILENAME = PDFPATH/name
  bool clear_switches = true;             // EMAILME, PdfRequested, EXPORTME cleared at the start

  Notice notice = Notice::Plain;
  klv::db::File* counted = nullptr;       // Counted: the file whose records are counted
  klv::ui::MessageIcon notice_icon = klv::ui::MessageIcon::Exclamation;  // the notice's icon

  // Export rows: COMPANYNAME, the title, the subtitle (when not blank), an empty row and
  // these heading rows (tab-separated) start RXQUEUE; none: the report exports nothing.
  std::vector<std::string> export_headings;
  std::string subtitle;

  Footer footer = Footer::None;
  int export_limits = 14;                 // the limit lines (from the first) the export's trailer lists
  std::string footer_file = "APLimits";   // "APLimits", "GLLimits", "POLimits"

  bool bars = false;                      // readability bars from APL:ColorBars, APL:BarColor
  std::vector<std::string> shaded_bands;  // the bands the bars shade
  bool landscape = false;                 // honours APL:Orientation "L"
  bool page_of_pages = false;             // ASSGNPGOFPG before the copies
  bool user_font = true;                  // USR:ReportFontName / USR:ReportFontSize
  // The previewer's zoom: 0 takes GLO:PreviewZoom's rules; a percentage opens the preview
  // at that zoom (bit 8h) whatever the setting (the mailing labels: 100).
  int zoom = 0;
  bool colours = true;                    // the report colours
  Long copies = 1;                        // the report's copies
  bool collate = false;

  // The previewer's extra buttons under the report's own captions.
  std::string email_caption = "Email Report (pdf)";
  std::string pdf_caption = "Generate PDF File";
  std::string export_caption = "Export This Report";
  // The body writes every export row itself (no heading rows, no trailer): the export
  // button shows, and REPORTEXPORT runs with REPORTFILTER = export_filter when not blank.
  bool own_export = false;
  std::string export_filter;
  // After the preview and before its pages print: the report's own step (a purchase
  // order gathers its e-mail recipients here).
  std::function<void(ReportRun&)> after_preview;
  // In place of the frame's e-mail to MM:ToAddress: called when this run wrote the PDF
  // and EMAILME is 1.
  std::function<void(ReportRun&)> email;
  // List mode: the run's rows go to an on-screen list instead of the previewer. When set,
  // a previewing run shows no previewer (its answer stays 0, so the run answers 2),
  // nothing is exported, a printing run still prints its pages, and this opens the list
  // once the run has closed down.
  std::function<void()> list_view;
};

// Every text the frame shows, as the library's display strings give them.
struct FrameTexts {
  klv::report::ReportStrings progress;
  std::string ask_title = "Preview";
  std::string ask_text = "Do you wish to PREVIEW this Report?";
  std::string nothing_preview_title = "NOTE...";
  std::string nothing_preview_text = "Nothing to Preview.";
  std::string nothing_print_title = "NOTE...";
  std::string nothing_print_text = "Nothing to Print.";
  std::string buttons_yes_no_cancel = "&Yes|&No|&Cancel";
  std::string button_ok = "&Ok";
};

// The services the frame leans on; the library puts its own in place.
struct FrameServices {
  // The display strings (default: the built-in texts).
  std::function<FrameTexts()> load_texts;
  // The notice's title and text, written into the display strings.
  std::function<void(const std::string& title, const std::string& text)> keep_notice;
  // Standard warnings 35 (with the file's name) and 36.
  std::function<void(int code, const std::string& text)> warning;
  // The page-file namer used once PdfRequested is 1 (default: create_temp_page_file).
  std::function<std::string(const std::string& folder, Long page)> temp_page_name;
  // Writes the PDF from the page files; true when it was written.
  std::function<bool(const klv::report::Report&, const PageQueue&, const std::string& file, bool view)> make_pdf;
};
FrameServices& frame_services();

// One run's state, handed to the report's layout and body.
class ReportRun {
 public:
  explicit ReportRun(const ReportDefinition& definition);
  ~ReportRun();
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  const ReportDefinition& definition;
  klv::report::Report report;
  std::vector<std::string> limits = std::vector<std::string>(14);  // the footer's limit lines 1-14
  std::string title;                      // the report's title (header and export)
  klv::rt::Date run_date = 0;
  klv::rt::Time run_time = 0;

  // Prints a band, shading it first when it is one of the shaded bands.
  void print(const std::string& band);
  // Adds an export row (cells separated by tabs).
  void export_row(const std::string& row);
  // The progress window's title from now on (a run's next phase).
  void set_progress_title(const std::string& title);
  const std::string& progress_title() const { return progress_title_; }
  // Lines printed under the bars so far.
  int bar_line() const { return bar_line_; }
  // Starts the bars again: the next shaded band is the first of three shaded lines (a
  // printout whose bars begin anew with each group).
  void restart_bars() { bar_line_ = 0; }

  // Runs the frame; GLOBALRESPONSE holds the answer.
  void run();

  // Facts of the run, for tests and the families.
  bool previewing() const { return previewing_; }
  bool pdf_written() const { return pdf_written_; }
  // A printing of the run reached no printer (the print system refused it; the user was told).
  bool print_failed() const { return print_failed_; }
  const std::string& run_folder() const { return folder_; }

 private:
  bool fetch();
  bool pass();
  void prepare();
  void open_output();
  void apply_user_font();
  void apply_colours();
  void output_preview(klv::report::RunEnd end, bool escaped);
  void output_print(klv::report::RunEnd end, bool escaped);
  void print_pages(const PageQueue& pages);
  void notice();
  void pdf_step();
  bool ask_pdf_file();
  void make_pdf_file(const PageQueue& pages);
  void pdf_now(const PageQueue& pages);
  void finish();

  FrameTexts texts_;
  std::string progress_title_;
  std::string folder_;
  std::unique_ptr<klv::report::PageFiles> pages_;
  bool use_temp_namer_ = false;
  bool namer_checked_ = false;
  bool previewing_ = false;
  bool opened_ = false;
  bool prepared_ = false;
  bool body_once_done_ = false;
  bool failed_ = false;
  bool output_ = false;
  bool pdf_written_ = false;
  bool pdf_made_in_preview_ = false;  // the preview's PDF button made it as it was pressed
  bool print_failed_ = false;
  bool universal_ = false;
  int response_ = 2;
  int bar_line_ = 0;
  Long bar_colour_ = 0;
  unsigned long long format_id_ = 0;
  std::int64_t record_bytes_ = 1;
  Long kept_copies_ = 1;
  std::string previous_procedure_;
  std::string start_folder_;
  klv::report::ReportProgress* progress_ = nullptr;
};

// Runs the report the definition declares.
void run_report(const ReportDefinition& definition);

// The frame's header and footer on run.report: the header band 500,500,7500,1000 with the
// shading box "?HEADERSHADING", "?COMPANYNAME", "?REPORTTITLE", "?REPORTRUNDATE" (d01) and
// "?REPORTRUNTIME" (T3) at the right; the footer band 500,9625,7500,1125 with limit lines
// "?LIMIT1".."?LIMITn" (n = `limit_lines`, four to a column), "Page:" "?PAGEPROMPT" with
// "?REPORTPAGENO" (N4; with page_of_pages "Page n of m"), "?REPORTFOOTERMESSAGE" at the
// right; the font "Arial Narrow" 8. `headings` are placed in the header's shading line at
// their x.
struct Heading {
  Long x;
  Long width;
  std::string text;
  bool right = false;
};
void standard_layout(ReportRun& run, const std::vector<Heading>& headings, int limit_lines = 12);

// The counted notice's text for n records.
std::string counted_notice(long long n);

}  // namespace previewkit
