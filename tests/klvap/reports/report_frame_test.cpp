// The report frame on a listing of APVENDOR: cancel paths, the previewer's zoom, the
// notices, the PDF styles, copies, the user's font, bars, page-of-pages, the export's
// trailer and the e-mail. PDFs are read with pdftotext -layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../printer_fixture.hpp"
#include "klvap/frame/LoadReportDisplayStrings.hpp"
#include "klvap/frame/MakeTempPageFileName.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "klvap/reports/vendor_listing.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/report/smtp_listener.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
using klv::report::ReportProgress;
using klv::ui::Window;
using namespace klvdata;

// Keeps a copy of each message box before the scripted answer is given, so a test can check the
// title, icon and number of boxes once the run is over. The base class still does the answering,
// so scripts behave as with a plain ScriptDriver.
struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

// The PDF's text with each run of blanks made one blank.
std::string pdf_text(const fs::path& path) { return klv_test::squeeze_blanks(klv_test::pdf_layout_text(path)); }

// The pages of the run folder while the run lives (sorted by their page order).
std::vector<rpt::Page> run_pages(const std::string& folder) {
  std::vector<std::string> files;
  // A directory iterator gives its entries in no set order, hence the sort by page number below.
  // Each entry is read as a page file, so the folder must hold nothing else when this is called.
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().string());
  std::vector<rpt::Page> pages;
  for (const auto& f : files) pages.push_back(rpt::read_page_file(f));
  std::sort(pages.begin(), pages.end(), [](const rpt::Page& a, const rpt::Page& b) { return a.number < b.number; });
  return pages;
}

// Takes text runs alone and skips the other item kinds. The line break after each run keeps
// neighbouring texts apart, so a search cannot match across two controls.
std::string all_text(const rpt::Page& p) {
  std::string s;
  for (const auto& item : p.items)
    if (const auto* t = std::get_if<rpt::TextRun>(&item)) s += t->text + "\n";
  return s;
}

class ReportFrame : public klv_test::CompanyTest {
 protected:
  ReportFrame() : klv_test::CompanyTest("klvrpt") {}
  fs::path printed;
  std::shared_ptr<rpt::FilePrinter> printer;
  klv_test::PrintedToFiles print;  // the printer, PDFPATH and TMPDIR under root

  // The base set-up comes first because the lines after it build on root. The report globals
  // outlive a single test, so each one a test may change is put back to a known value here.
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed = root / "printed";
    print.install(root);
    // Must follow install, which is what puts the file printer in place. The tests read the
    // finished jobs through this pointer.
    printer = print.printer;
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GLO::PrintPreview = 1;
    GLO::PreviewZoom = 0;
    DISABLEPRINTFROMPREVIEW = 0;
    UNIVERSALREPORT = 0;
    PdfRequested = 0;
    EMAILME = 0;
    EXPORTME = 0;
    REPORTSHADINGCOLOR = -1;
    // The format: a proof listing of vendors 100 to 250, bars in a light green.
    APLIMITS.clear();
    APL.Report = "Invoice Proof Listing";
    APL.SelectedVendors = 1;
    // The range shows up in the limit lines of the report, not in the choice of records: the tests
    // add vendors from 1001 up and expect both those vendors and the line "Vendors from 100 to
    // 250" in the output.
    APL.VendorFrom = 100;
    APL.VendorTo = 250;
    APL.ColorBars = 0;
    APL.BarColor = 0;
  }
  // Undoes SetUp in reverse, with the base fixture last. Freeing the two queues keeps export rows
  // and limit lines from reaching the next test.
  void TearDown() override {
    print.restore();
    RXQUEUE.free();
    RPTLIMITQ.free();
    klv_test::CompanyTest::TearDown();
  }
  // Adds n vendors with consecutive ids, so vendors(3) makes 1001, 1002 and 1003; n of 0 adds
  // none. A second call in the same test passes a first id beyond those already there. The ASSERT
  // leaves this helper alone, so the calling test runs on after a failed add.
  void vendors(int n, klv::rt::ULong first = 1001) {
    for (int i = 0; i < n; ++i) {
      APVENDOR.clear();
      APV.VendorID = first + static_cast<klv::rt::ULong>(i);
      APV.VendorName = "Vendor " + std::to_string(first + static_cast<klv::rt::ULong>(i));
      APV.City = "Denver";
      ASSERT_EQ(APVENDOR.add(), 0);
    }
  }
  // Page files left in the temporary folder (none should be, after a run).
  int leftovers() const {
    int n = 0;
    // Folders count as well as files, so an emptied run folder that was not removed also shows as
    // a leftover. The iterator throws if root/tmp does not exist.
    for (const auto& e : fs::recursive_directory_iterator(root / "tmp")) n += e.is_regular_file() || e.is_directory();
    return n;
  }
};

// A preview: checks the window and leaves with Exit.
auto preview_look(int* pages_seen) {
  // Returns a step for the script that reads the page count from the number after the last blank:
  // "Page 1 of 5" gives 5. It closes nothing itself; the calling script presses Exit next. The int
  // is written when the script runs, so it must still be alive then.
  return [pages_seen](Window& w) {
    const std::string t = w.control(peq::PAGE_TEXT).text;
    *pages_seen = std::atoi(t.substr(t.rfind(' ') + 1).c_str());
  };
}

// Runs one table of cancel scripts through the same listing. With about 45 lines a page, 200
// vendors fill four pages and part of a fifth, which is why a run that goes on to the end shows 5
// pages.
TEST_F(ReportFrame, CancelPaths) {
  vendors(200);  // about 45 lines a page: a page made every other tick
  struct Case {
    const char* name;
    bool preview;
    std::function<void(BoxDriver&)> script;
    // The expected GLOBALRESPONSE. In this table 1 goes with pages that were previewed or printed,
    // and 2 with a run that delivered nothing.
    int response;
    int pages_previewed;  // -1: no preview
    int jobs;
  };
  // Stays at -1 unless a script reaches the preview, so a case that expects -1 also proves that no
  // preview was looked at.
  int seen = -1;
  // The scripts capture seen by reference and are run later, in the loop. The last two cases use
  // the same control in two ways: pressing the button keeps the pages made so far, while Esc on it
  // drops them.
  const std::vector<Case> cases{
      {"No goes on", true,
       [&](BoxDriver& s) {
         // The cancel comes after the first tick, while most records are still unread. Answering
         // No must leave the run whole, so the preview shows all five pages.
         s.timer(1).press(ReportProgress::CANCEL).answer("&No", "Are you sure you want to CANCEL this Report?");
         s.expect_window("Vendor Listing").then(preview_look(&seen)).press(peq::EXIT);
       },
       1, 5, 0},
      {"Yes then Yes previews the pages so far", true,
       [&](BoxDriver& s) {
         // A tick handles 25 records, so four ticks make 100 lines: two full pages of about 45 and
         // a third just started. That gives the 3 pages expected in the preview.
         s.timer(4).press(ReportProgress::CANCEL).answer("&Yes").answer("&Yes",
                                                                          "Report Cancellation Requested!||Preview Report generated so far?");
         s.expect_window("Vendor Listing").then(preview_look(&seen)).press(peq::EXIT);
       },
       1, 3, 0},  // the two pages made and the one started
      {"Yes then No", true,
       [&](BoxDriver& s) { s.timer(4).press(ReportProgress::CANCEL).answer("&Yes").answer("&No"); }, 2, -1, 0},
      {"Yes then Ignore goes on one a tick", true,
       [&](BoxDriver& s) {
         // Ignore refuses the preview of a part report and lets the run go on, so the count is
         // again 5 and not 3.
         s.timer(4).press(ReportProgress::CANCEL).answer("&Yes").answer("&Ignore");
         s.expect_window("Vendor Listing").then(preview_look(&seen)).press(peq::EXIT);
       },
       1, 5, 0},
      {"no page yet: no second question", true,
       [&](BoxDriver& s) {
         // The report was never opened: the notice follows, as for any run without a report.
         s.press(ReportProgress::CANCEL).answer("&Yes").answer("&Ok", "Your Limits have excluded all 200 records!");
       },
       2, -1, 0},
      {"the button when printing prints the pages so far", false,
       [&](BoxDriver& s) { s.timer(4).press(ReportProgress::CANCEL).answer("&Yes"); }, 1, -1, 1},
      {"Esc when printing prints nothing", false,
       [&](BoxDriver& s) { s.timer(4).key(ReportProgress::CANCEL, klv::ui::Key::Esc).answer("&Yes"); }, 2, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GLO::PrintPreview = c.preview;
    seen = -1;
    // The printer keeps the jobs of earlier cases, so a case is judged by the difference and not
    // by the total.
    const auto jobs_before = printer->jobs().size();
    previewkit::process_printer().copies = 3;  // the printer's copies come back on every path
    BoxDriver s;
    c.script(s);
    // A new listing for each case, so that nothing a cancelled run changed in its definition
    // reaches the next one.
    listing_test::Listing listing;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_EQ(seen, c.pages_previewed);
    EXPECT_EQ(static_cast<int>(printer->jobs().size() - jobs_before), c.jobs);
    EXPECT_EQ(previewkit::process_printer().copies, 3);
    EXPECT_EQ(leftovers(), 0);
  }
  // The pages printed after the button: the two made before the cancel, and then one a tick.
  ASSERT_FALSE(printer->jobs().empty());
  // The last job comes from the button case, since the Esc case after it adds none. Finding the
  // first vendor but not the last of the 200 shows that a part of the report was printed.
  const std::string text = pdf_text(printer->jobs().back().path);
  EXPECT_NE(text.find("Vendor 1001"), std::string::npos);
  EXPECT_EQ(text.find("Vendor 1200"), std::string::npos);
}

// With 60 vendors the first tick gives 25 of 60 by records, which is 41%. By bytes the opening
// read counts too: 26 of 60 is 43%, and 26 of an expected 1000 is 2%. Fractions are cut, not
// rounded.
TEST_F(ReportFrame, ProgressByRecordsOrBytes) {
  vendors(60);
  // The average size of one record, in whole bytes. It turns the table's expected counts into
  // bytes, so the percentages do not depend on how large a vendor record is.
  const auto record = klv::db::bytes(APVENDOR) / APVENDOR.records();
  struct Case {
    bool bytes;
    // Given in records and multiplied by the record size below. With 0 the run falls back on the
    // size of the file itself, as the 43% case shows.
    std::int64_t expected;
    const char* text;  // after the first tick: the opening read and 25 passes
  } cases[] = {{false, 0, " 41% Completed"}, {true, 0, " 43% Completed"}, {true, 1000, "  2% Completed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    listing_test::Listing listing;
    listing.definition.progress_by_bytes = c.bytes;
    listing.definition.bytes_expected = c.expected * record;
    BoxDriver s;
    s.timer(1)
        .then([&](Window& w) { EXPECT_EQ(w.control(ReportProgress::PCT_TEXT).text, c.text); })
        .expect_window("Vendor Listing")
        .press(peq::EXIT);
    klvap::RunReport(listing.definition);
    s.verify_done();
  }
}

// Covers how PreviewZoom is turned into the zoom the previewer opens with, and what is stored
// after Exit. Settings 0, 1 and 150 come back as they were, but 2 opens at 100% and is stored as
// 100.
TEST_F(ReportFrame, ZoomSettingsOpenThePreviewer) {
  vendors(3);
  struct Case {
    int setting;
    bool no_print;
    const char* zoom_text;
    int after;
  } cases[] = {{0, false, "100%", 0}, {1, false, "Page Width", 1}, {2, false, "100%", 100}, {150, true, "150%", 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // The setting is held in a byte, so test values must stay within 0 to 255; 150 fits.
    GLO::PreviewZoom = static_cast<klv::rt::Byte>(c.setting);
    DISABLEPRINTFROMPREVIEW = c.no_print;
    BoxDriver s;
    s.expect_window("Vendor Listing").then([&](Window& w) {
       EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, c.zoom_text);
       // DISABLEPRINTFROMPREVIEW hides the Print button and leaves the e-mail, PDF and export
       // buttons as they are. Only the 150 case turns it on.
       EXPECT_EQ(w.control(peq::PRINT).hidden, c.no_print);
       EXPECT_EQ(w.control("?Preview:Button1").text, "Email Report (pdf)");
       EXPECT_EQ(w.control("?Preview:Button2").text, "Generate PDF File");
       EXPECT_EQ(w.control("?Preview:Button3").text, "Export This Report");
     }).press(peq::EXIT);
    listing_test::Listing listing;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLO::PreviewZoom, c.after);
    EXPECT_EQ(GLOBALRESPONSE, 1);
  }
}

// The wording depends on the number of records in the primary file: none, one, two, or more with
// the count given. It is tried with and without a preview, since both ways must end in the same
// single box.
TEST_F(ReportFrame, NoticesCountThePrimaryFile) {
  struct Case {
    int records;
    const char* text;
  } cases[] = {{0, "The primary file has no records!"},
               {1, "Your Limits have excluded the one record!"},
               {2, "Your Limits have excluded both records!"},
               {57, "Your Limits have excluded all 57 records!"}};
  int have = 0;
  for (const auto& c : cases) {
    // Vendors pile up from case to case, so just the missing ones are added, starting after the
    // last id. Going from 2 to 57 adds 55 vendors, 1003 to 1057.
    vendors(c.records - have, 1001 + static_cast<klv::rt::ULong>(have));
    have = c.records;
    for (bool preview : {true, false}) {
      SCOPED_TRACE(std::to_string(c.records) + (preview ? " preview" : " print"));
      GLO::PrintPreview = preview;
      BoxDriver s;
      s.answer("&Ok", c.text);
      listing_test::Listing listing;
      listing.exclude_all = true;
      klvap::RunReport(listing.definition);
      s.verify_done();
      // An ASSERT, because the checks below read the first box and must not run on an empty list.
      ASSERT_EQ(s.boxes.size(), 1u);
      EXPECT_EQ(s.boxes[0].title, "Nothing to Print...");
      EXPECT_EQ(s.boxes[0].icon, klv::ui::MessageIcon::Exclamation);
      EXPECT_EQ(GLOBALRESPONSE, 2);
      EXPECT_EQ(klvap::ReportStrings.NothingToPrvwTitle.str(), "Nothing to Print...");
      // The title and text stay in ReportStrings after the run, so code that runs later can still
      // read the notice that was shown.
      EXPECT_EQ(klvap::ReportStrings.NothingToPrvwText.str(), c.text);
      EXPECT_TRUE(printer->jobs().empty());
    }
  }
  // The plain notice of a report that does not count.
  BoxDriver s;
  s.answer("&Ok", "Nothing to Preview.");
  listing_test::Listing listing;
  listing.exclude_all = true;
  // The same 57 excluded records now give a fixed text under another title, so the wording follows
  // the style set in the definition and not the file.
  listing.definition.notice = previewkit::Notice::Plain;
  GLO::PrintPreview = 1;
  klvap::RunReport(listing.definition);
  s.verify_done();
  EXPECT_EQ(s.boxes.at(0).title, "NOTE...");
}

// Each block runs the listing with one PDF style. The blocks share the two paths below and delete
// a file before a later check relies on it being absent or new.
TEST_F(ReportFrame, PdfStyles) {
  vendors(60);
  const fs::path chosen = root / "pdf" / "Chosen.pdf";
  // The name the listing's definition gives its PDF. The styles that do not ask for a file name
  // write here.
  const fs::path preset = root / "pdf" / "Vendor List.pdf";
  {
    SCOPED_TRACE("asking: the file chosen, the header, pages and limit lines in it");
    BoxDriver s;
    // Made as the button is pressed, the preview staying open; nothing more once it closes.
    s.press("?Preview:Button2")
        .choose_file(chosen.string())
        .answer("&No", "Do you wish to view the PDF file when it is created?")
        .expect_window("Vendor Listing")
        .then([&](Window&) { EXPECT_TRUE(fs::exists(chosen)) << "no PDF while the preview is open"; })
        .press(peq::EXIT);
    listing_test::Listing listing;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, 1);
    ASSERT_TRUE(fs::exists(chosen));
    const std::string text = pdf_text(chosen);
    for (const char* want : {"Test Builders", "Vendor Listing", "Vendor ID", "Vendor 1001", "Vendor 1060",
                             "Vendors from 100 to 250", "Page: 1", "Page: 2"})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(ViewPdfAfterCreate, 0);
  }
  {
    SCOPED_TRACE("asking, a name without its folder: written in the company's PDF folder");
    const fs::path in_folder = root / "pdf" / "Named Only.pdf";
    BoxDriver s;
    // A bare file name could also land in the current folder of the process, so the checks below
    // look in both places. PDFFILENAME must hold the full path afterwards, not the bare name that
    // was typed.
    s.press("?Preview:Button2").choose_file("Named Only.pdf").answer("&No").press(peq::EXIT);
    listing_test::Listing listing;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_TRUE(fs::exists(in_folder));
    EXPECT_FALSE(fs::exists(fs::current_path() / "Named Only.pdf"));
    EXPECT_EQ(klv::rt::clip(PDFFILENAME.str()), in_folder.string());
  }
  {
    SCOPED_TRACE("asking, the dialog cancelled: no PDF, the request cleared");
    // The first block wrote this file. Without the removal the check that a cancelled dialog makes
    // no PDF would fail on the old one.
    fs::remove(chosen);
    BoxDriver s;
    s.press("?Preview:Button2").cancel_dialog().press(peq::EXIT);
    listing_test::Listing listing;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_EQ(PdfRequested, 0);
  }
  {
    SCOPED_TRACE("preset: not printed, Create PDF? Yes; the previewer's answer is kept");
    BoxDriver s;
    // Here the button only notes the request: the question comes after Exit, once it is known that
    // the report was not printed. Answering Yes writes the PDF, yet the run still answers 2.
    s.press("?Preview:Button2").press(peq::EXIT).answer("&Yes", "Report Not Printed||Create PDF anyway?");
    listing_test::Listing listing;
    listing.definition.pdf = previewkit::PdfStyle::Preset;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, 2);  // the previewer's 0
    EXPECT_NE(pdf_text(preset).find("Vendor 1060"), std::string::npos);
    fs::remove(preset);
  }
  {
    SCOPED_TRACE("options: PDFOPTIONS names the file and asks whether it opens");
    BoxDriver s;
    // The options window opens over the preview and gives control back to it. The file must exist
    // before Exit is pressed, so this style writes at once and does not wait for the preview to
    // close, as Preset does.
    s.press("?Preview:Button2")
        .expect_window("PDF Options")
        .press("?OK")
        .expect_window("Vendor Listing")
        .then([&](Window&) { EXPECT_TRUE(fs::exists(preset)) << "no PDF while the preview is open"; })
        .press(peq::EXIT);
    listing_test::Listing listing;
    listing.definition.pdf = previewkit::PdfStyle::Options;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_TRUE(fs::exists(preset));
    fs::remove(preset);
  }
  {
    SCOPED_TRACE("universal: the PDF only, no window but the progress");
    UNIVERSALREPORT = 1;
    // The driver gets no script at all: a universal run must need no answer, and the empty list of
    // boxes confirms that none was shown.
    BoxDriver s;
    listing_test::Listing listing;
    listing.definition.pdf = previewkit::PdfStyle::Universal;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, 1);
    EXPECT_NE(pdf_text(preset).find("Vendor 1001"), std::string::npos);
    EXPECT_TRUE(s.boxes.empty());
    EXPECT_TRUE(printer->jobs().empty());
    // Nothing in range: no message, no file, the run answers 2.
    fs::remove(preset);
    // The same listing is run a second time with its records excluded. The earlier PDF is removed
    // first, so a file found afterwards could only come from this run.
    listing.exclude_all = true;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, 2);
    EXPECT_FALSE(fs::exists(preset));
    EXPECT_TRUE(s.boxes.empty());
    UNIVERSALREPORT = 0;
  }
  EXPECT_EQ(leftovers(), 0);
}

// Two collated copies of three pages must come out as a single job in both ways of printing. 120
// lines at about 45 a page make those three pages.
TEST_F(ReportFrame, CopiesFromThePreviewAndWhenPrinting) {
  vendors(120);  // three pages
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "print");
    GLO::PrintPreview = preview;
    const auto before = printer->jobs().size();
    BoxDriver s;
    // With a preview the job starts from the Print button. Without one the run prints by itself
    // and the script stays empty.
    if (preview) s.press(peq::PRINT);
    listing_test::Listing listing;
    listing.definition.copies = 2;
    listing.definition.collate = true;
    klvap::RunReport(listing.definition);
    s.verify_done();
    ASSERT_EQ(printer->jobs().size(), before + 1);
    EXPECT_EQ(printer->jobs().back().job.copies, 1);  // the file printer makes no copies: the pages repeat
    const std::string text = pdf_text(printer->jobs().back().path);
    std::vector<int> order;
    // Steps through the text from one "Page:" label to the next. The offset of 5 skips the label,
    // and atoi passes over the blank and stops after the digits.
    for (std::size_t at = text.find("Page:"); at != std::string::npos; at = text.find("Page:", at + 1))
      order.push_back(std::atoi(text.c_str() + at + 5));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 2, 3})) << text;
    // The two copies asked for by the report must not stay in the printer settings, or the next
    // report would print twice as well.
    EXPECT_EQ(previewkit::process_printer().copies, 1);
  }
}

// Names are tried in order: the page's own title, then the heading of the run, then the name of
// the PDF. The two blocks take away one more source each time and read the title of the printed
// job.
TEST_F(ReportFrame, AReportWithoutATitleOfItsOwnIsNeverNamedAfterItsProcedure) {
  vendors(3);
  GLO::PrintPreview = 0;
  // The layout gives the page no title: the heading names the preview, job and PDF.
  {
    listing_test::Listing listing;
    // Held as a copy because the definition's layout is replaced on the next line. The new
    // function calls this one first; calling through the definition instead would call itself
    // without end.
    const auto layout = listing.definition.layout;
    listing.definition.layout = [layout](previewkit::ReportRun& run) {
      layout(run);
      // Cleared after the real layout has run, since that is what sets the title.
      run.report.title.clear();
    };
    BoxDriver s;
    klvap::RunReport(listing.definition);
    s.verify_done();
    ASSERT_FALSE(printer->jobs().empty());
    EXPECT_EQ(printer->jobs().back().job.title, "Vendor Listing");
  }
  // No heading either: the PDF's name.
  {
    listing_test::Listing listing;
    const auto layout = listing.definition.layout;
    listing.definition.layout = [layout](previewkit::ReportRun& run) {
      layout(run);
      run.report.title.clear();
      run.title.clear();
    };
    BoxDriver s;
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(printer->jobs().back().job.title, "Vendor List");
  }
}

TEST_F(ReportFrame, UserFontBarsAndPageFolder) {
  vendors(14);
  USERFILE.clear();
  // Must equal the USERID set in SetUp; that is how the run finds this user's font.
  USR.UserID = "TST";
  USR.ReportFontName = "Courier New";
  USR.ReportFontSize = 10;
  ASSERT_EQ(USERFILE.add(), 0);
  APL.ColorBars = 1;
  APL.BarColor = 0xC0FFC0;
  listing_test::Listing listing;
  std::string folder;
  std::vector<rpt::Page> pages;
  // The run folder has a new name each time, so it is noted as the run starts. The preview step
  // below needs it.
  listing.definition.start = [&](previewkit::ReportRun& run) { folder = run.run_folder(); };
  // A PDF asked for by an earlier run: the page files are named by MakeTempPageFileName.
  PdfRequested = 1;
  // Emptied so that the check after the run proves this run set the name, and not an earlier one.
  klvap::TempPageFileName = "";
  BoxDriver s;
  s.expect_window("Vendor Listing").then([&](Window&) {
     struct stat st {};
     // The folder holds the report's pages, so its owner alone may enter it. The mask drops the
     // file type bits and leaves the permissions.
     ASSERT_EQ(::stat(folder.c_str(), &st), 0);
     EXPECT_EQ(st.st_mode & 0777, 0700u);
     // The pages have to be read while the preview is open, because the run removes its folder
     // when it ends.
     pages = run_pages(folder);
   }).press(peq::EXIT);
  klvap::RunReport(listing.definition);
  s.verify_done();
  EXPECT_FALSE(fs::exists(folder));
  // A search from the back limited to position 0 is a test for "starts with": the page file must
  // lie inside this run's folder.
  EXPECT_EQ(klvap::TempPageFileName.str().rfind(folder + "/", 0), 0u) << klvap::TempPageFileName.str();
  ASSERT_EQ(pages.size(), 1u);
  // Every control takes the face; the size-8 ones the size, the 12-point title keeps its own.
  int detail = 0;
  for (const auto& item : pages[0].items) {
    const auto* t = std::get_if<rpt::TextRun>(&item);
    if (!t) continue;
    // ... but a caption or figure too wide for its box in that face, which prints in the
    // narrow face to fit.
    if (t->font.face != "Arial Narrow" || rpt::TextMeasure().width(t->text, {.face = "Courier New", .size = 10}) <= t->width) {
      EXPECT_EQ(t->font.face, "Courier New") << t->text;
    }
    if (t->text == "Vendor Listing") {
      EXPECT_EQ(t->font.size, 12);
    }
    // Matches the names "Vendor 1001" to "Vendor 1014" but not headings such as "Vendor ID", so
    // detail counts exactly the 14 detail lines.
    if (t->text.rfind("Vendor 10", 0) == 0) {
      EXPECT_EQ(t->font.size, 10);
      ++detail;
    }
  }
  EXPECT_EQ(detail, 14);
  // Bars: lines 1-3 and 7-9 and 13-14 of the detail are shaded.
  std::vector<rpt::Long> shaded;
  for (const auto& item : pages[0].items)
    if (const auto* r = std::get_if<rpt::RectItem>(&item); r && r->fill == 0xC0FFC0) shaded.push_back(r->y);
  ASSERT_EQ(shaded.size(), 8u);
  EXPECT_EQ(shaded[3] - shaded[2], 4 * 180);  // line 7 follows line 3
  EXPECT_EQ(shaded[6] - shaded[5], 4 * 180);  // line 13 follows line 9
}

// Both the page number and the total start again with the second order. A total over the whole
// report would read "of 5" and fail here.
TEST_F(ReportFrame, PageOfPagesRunsPerOrder) {
  vendors(60, 1001);  // two pages in the first run
  vendors(100, 2001); // three in the second
  const fs::path out = root / "pdf" / "Orders.pdf";
  BoxDriver s;
  s.press("?Preview:Button2").choose_file(out.string()).answer("&No").press(peq::EXIT);
  listing_test::Listing listing;
  listing.orders = true;
  listing.definition.page_of_pages = true;
  klvap::RunReport(listing.definition);
  s.verify_done();
  const std::string text = pdf_text(out);
  std::vector<std::string> numbers;
  for (std::size_t at = text.find("Page:"); at != std::string::npos; at = text.find("Page:", at + 1)) {
    const auto end = text.find('\n', at);
    // Takes the rest of the line after the label and trims both ends, so " 1 of 2 " becomes "1 of
    // 2". The cut at a double blank would drop other text standing further along the same line.
    std::string n = text.substr(at + 5, end - at - 5);
    n.erase(0, n.find_first_not_of(' '));
    n.erase(n.find_last_not_of(' ') + 1);
    numbers.push_back(n.substr(0, n.find("  ")));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1 of 2", "2 of 2", "1 of 3", "2 of 3", "3 of 3"})) << text;
}

// The export button is pressed in the preview, but its window opens after Exit, hence the order of
// the script. The rows come out as company, title, tab-separated headings, records, a blank row
// and then the limit lines.
TEST_F(ReportFrame, ExportCarriesTheLimitLines) {
  vendors(2);
  const fs::path out = root / "export.txt";
  BoxDriver s;
  s.press("?Preview:Button3")
      .press(peq::EXIT)
      .expect_window("Export This Report")
      .choose("?Format", 1)
      .press("?OK")
      .choose_file(out.string());
  listing_test::Listing listing;
  klvap::RunReport(listing.definition);
  s.verify_done();
  std::ifstream in(out);
  std::vector<std::string> rows;
  // Lines may end in a carriage return as well as a line feed. Cutting at it lets the rows be
  // compared with plain text.
  for (std::string line; std::getline(in, line);) rows.push_back(line.substr(0, line.find('\r')));
  // Stops the test when the file is short, since the checks below index up to row 8.
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ(rows[0], "Test Builders");
  EXPECT_EQ(rows[1], "Vendor Listing");
  EXPECT_EQ(rows[3], "Vendor ID\tVendor Name\tCity");
  EXPECT_EQ(rows[4], "1001\tVendor 1001\tDenver");
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[7], "Report Parameters:");
  EXPECT_EQ(rows[8], "Vendors from 100 to 250");
}

// Sends through a listener on this machine, so the test sees the real SMTP exchange. The mail
// window opens after the preview is closed and is sent as it stands, which shows that the
// recipient comes from the MM fields.
TEST_F(ReportFrame, EmailSendsTheWrittenPdfToTheRecipientShown) {
  vendors(5);
  klv_test::SmtpListener server;
  // The mail settings are read from the company's own ini file, so it is written in the company
  // folder before the run. The port is whatever the listener was given.
  klv::rt::IniFile ini((root / "co" / klvdata::CompanyIniName).string());
  ASSERT_TRUE(ini.put("Mail", "Server", "127.0.0.1"));
  ASSERT_TRUE(ini.put("Mail", "Port", std::to_string(server.port)));
  ASSERT_TRUE(ini.put("Mail", "Security", "None"));
  ASSERT_TRUE(ini.put("Mail", "Sender", "ap@builders.example"));
  USERFILE.clear();
  // The signature is taken from the record of the current user, so the id must match USERID from
  // SetUp.
  USR.UserID = "TST";
  USR.EmailSignature = "Regards, Pat";
  ASSERT_EQ(USERFILE.add(), 0);
  MM::ToAddress = "orders@acme.example";
  MM::ToName = "Acme Supply";
  MM::Subject = "Vendor Listing";
  BoxDriver s;
  s.press("?Preview:Button1").press(peq::EXIT).expect_window("Email Report").press(previewkit::emailer_equates::SEND);
  listing_test::Listing listing;
  klvap::RunReport(listing.definition);
  s.verify_done();
  ASSERT_EQ(server.rcpt.size(), 1u);
  EXPECT_EQ(server.rcpt[0], "RCPT TO:<orders@acme.example>");
  EXPECT_NE(server.data.find("filename=\"Vendor List.pdf\""), std::string::npos);
  EXPECT_NE(server.data.find("Regards, Pat"), std::string::npos);
  EXPECT_NE(server.data.find("JVBERi0"), std::string::npos);  // "%PDF-" in base64
}

TEST_F(ReportFrame, ARefusedFilterOrAFailedReadEndsTheRunCancelled) {
  vendors(3);
  // A format drive expects a plain id in the filter. This text is more than a number, so the view
  // is refused, the warning is shown and the run ends with 2.
  REPORTFILTER = "1 or 1=1";
  BoxDriver s;
  s.answer(1);  // the view-open warning
  listing_test::Listing listing;
  listing.definition.drive = previewkit::Drive::Format;
  // Tells the run which field the filter's id belongs to; for this listing it is the vendor id.
  listing.definition.record_id = [] { return static_cast<unsigned long long>(APV.VendorID); };
  klvap::RunReport(listing.definition);
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  // A format id that names one record: only its body runs.
  REPORTFILTER = "1002";
  s.expect_window("Vendor Listing").then([](Window& w) { EXPECT_EQ(w.control(peq::PAGE_TEXT).text, "Page 1 of 1"); }).press(peq::EXIT);
  std::vector<klv::rt::ULong> seen;
  // Replaces the listing's own body with one that notes the id before printing the line. Of the
  // three vendors just 1002 may appear, so the filter limits the records read and not merely the
  // lines printed.
  listing.definition.record = [&](previewkit::ReportRun& run) {
    seen.push_back(APV.VendorID);
    run.print("Detail");
  };
  klvap::RunReport(listing.definition);
  s.verify_done();
  EXPECT_EQ(seen, (std::vector<klv::rt::ULong>{1002}));
}

// 200 vendors leave plenty to read after the first tick's 25, so the lost column is met in the
// middle of the run. Lines already made must then be dropped, both with and without a preview.
TEST_F(ReportFrame, AReadErrorEndsTheRunWithNothingPrinted) {
  vendors(200);
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "print");
    GLO::PrintPreview = preview;
    listing_test::Listing listing;
    BoxDriver s;
    // After the first tick the table loses a column behind the data layer's back.
    s.timer(1)
        .then([](Window&) { klv::db::connection().exec("ALTER TABLE APVENDOR RENAME COLUMN VendorName TO Lost"); })
        .answer(1, "APVendor");
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, 2);
    EXPECT_TRUE(printer->jobs().empty());
    EXPECT_EQ(leftovers(), 0);
    // Puts the column back for the second round, which reads the same table again.
    klv::db::connection().exec("ALTER TABLE APVENDOR RENAME COLUMN Lost TO VendorName");
  }
}

// Cancel at the question must stop the run before any window opens, the progress window included.
// No means printing without a preview.
TEST_F(ReportFrame, AskingThePreviewQuestionAndCancelEndsAtOnce) {
  vendors(3);
  listing_test::Listing listing;
  listing.definition.preview_by = previewkit::PreviewBy::Ask;
  BoxDriver s;
  s.answer("&Cancel", "Do you wish to PREVIEW this Report?");
  klvap::RunReport(listing.definition);
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_EQ(s.transcript_text().find("open"), std::string::npos);
  s.answer("&No");
  klvap::RunReport(listing.definition);
  s.verify_done();
  // One job in total also shows that the cancelled run before it printed nothing.
  EXPECT_EQ(printer->jobs().size(), 1u);
}

// Page 1 of the listing as PNGs (portrait; landscape with bars), kept as CI artifacts.
TEST_F(ReportFrame, ListingPagesAsPictures) {
  vendors(50);
  const char* dir = std::getenv("KLV_SCREENSHOTS");
  // Without the environment variable the pictures go to the test's own folder.
  const fs::path out = dir ? fs::path(dir) : root;
  REPORTSHADINGCOLOR = 0xE8E8E8;
  REPORTFOOTERMESSAGE = "Printed by the accounts payable library";
  for (bool landscape : {false, true}) {
    APL.Orientation = landscape ? "L" : "P";
    APL.ColorBars = landscape;
    APL.BarColor = landscape ? 0xD7FFD7 : 0;
    listing_test::Listing listing;
    std::string folder;
    listing.definition.start = [&](previewkit::ReportRun& run) { folder = run.run_folder(); };
    const fs::path png = out / (landscape ? "report_listing_landscape.png" : "report_listing_portrait.png");
    BoxDriver s;
    s.expect_window("Vendor Listing").then([&](Window&) {
       const auto pages = run_pages(folder);
       // Leaves this step alone and not the test, but guards the use of the first page below.
       ASSERT_FALSE(pages.empty());
       // Page sizes are in thousandths of an inch: 8500 is the short side of a letter page and
       // 11000 the long side, so the width shows the orientation took effect.
       EXPECT_EQ(pages[0].width, landscape ? 11000 : 8500);
       // Drawn during the preview, since the page files are gone once the run ends.
       rpt::write_png(pages[0], static_cast<rpt::Long>(pages.size()), png.string(), 60);
       EXPECT_NE(all_text(pages[0]).find("Vendors from 100 to 250"), std::string::npos);
     }).press(peq::EXIT);
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_TRUE(fs::exists(png));
  }
}

// A printed run's PDF takes the pages drawn for the printer when the file held each page
// once; pages repeated for a printer without copies are drawn again for the PDF.
TEST_F(ReportFrame, APrintedRunsPdfTakesThePrintersPagesWhenEachWasDrawnOnce) {
  // With a copying printer the file holds pages 1 to 3 once and the PDF can take them. Otherwise
  // it holds 1, 2, 3, 1, 2, 3, which would put both copies into the PDF, so that one is drawn
  // afresh.
  vendors(120);  // three pages
  GLO::PrintPreview = 0;
  const fs::path out = root / "pdf" / "Vendor List.pdf";
  for (bool copier : {true, false}) {
    SCOPED_TRACE(copier ? "the printer makes the copies" : "the copies repeated in the file");
    auto device = std::make_shared<rpt::FilePrinter>(printed.string(), "Copier", copier);
    previewkit::process_printer().open = [device](const std::string&) -> std::unique_ptr<rpt::Printer> {
      // The frame wants a printer it owns, while the test needs the jobs after the frame has let
      // go of it. This wrapper is owned by the frame and passes its calls to the shared device.
      struct Shared : rpt::Printer {
        std::shared_ptr<rpt::FilePrinter> p;
        std::string name() const override { return p->name(); }
        bool makes_copies() const override { return p->makes_copies(); }
        int print_file(const std::string& f, const rpt::PrintJob& j) override { return p->print_file(f, j); }
      };
      auto s = std::make_unique<Shared>();
      s->p = device;
      return s;
    };
    BoxDriver s;
    listing_test::Listing listing;
    listing.definition.copies = 2;
    listing.definition.collate = true;
    listing.definition.pdf = previewkit::PdfStyle::Always;
    // There is no preview and so no button to ask for the PDF; the request is set as the run
    // starts.
    listing.definition.start = [](previewkit::ReportRun&) { PdfRequested = 1; };
    const auto before = rpt::drawn_pages_taken();
    klvap::RunReport(listing.definition);
    s.verify_done();
    ASSERT_EQ(device->jobs().size(), 1u);
    // The counter runs on across reports, so it is compared with its value before the run: one
    // more when the printer's pages were taken, the same when they were drawn again.
    EXPECT_EQ(rpt::drawn_pages_taken(), before + (copier ? 1 : 0));
    const std::string text = pdf_text(out);
    std::vector<int> order;
    for (std::size_t at = text.find("Page:"); at != std::string::npos; at = text.find("Page:", at + 1))
      order.push_back(std::atoi(text.c_str() + at + 5));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << text;
    EXPECT_NE(text.find("Vendor 1120"), std::string::npos);
    // Removed so that the second round must write its own PDF to pass.
    fs::remove(out);
  }
  EXPECT_EQ(leftovers(), 0);  // the kept file went with the run's pages
}

// List mode: previewing shows no previewer and exports nothing, printing still prints; the
// list opens once the run has closed down; a previewing run answers 2.
TEST_F(ReportFrame, ListModeHandsTheRowsToTheListAfterTheCloseDown) {
  vendors(3);
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "print");
    GLO::PrintPreview = preview;
    EXPORTME = 1;
    RXQUEUE.free();
    listing_test::Listing listing;
    // Differs from the empty name expected below, so a list that never opens fails the test too.
    std::string procedureAtList = "not opened";
    // The error handler's procedure name is empty once the run has closed down. Reading it as the
    // list opens shows which of the two came first.
    listing.definition.list_view = [&] { procedureAtList = klv::abc::GlobalErrors().ProcedureName(); };
    const auto jobs = printer->jobs().size();
    BoxDriver s;  // no window may open
    klvap::RunReport(listing.definition);
    s.verify_done();
    EXPECT_EQ(procedureAtList, "") << "the list opens after the close-down";
    EXPECT_EQ(GLOBALRESPONSE, preview ? 2 : 1);
    EXPECT_EQ(printer->jobs().size(), jobs + (preview ? 0u : 1u));
    for (const auto& line : s.transcript())  // the progress window only
      EXPECT_TRUE(line.find("Generating Report") != std::string::npos || line.find("Printing Report") != std::string::npos)
          << line;
    // Nothing exported: no export window (the script would refuse it), no parameter rows.
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      // Queue rows are numbered from 1, so the loop runs up to and including the record count.
      RXQUEUE.get(i);
      EXPECT_NE(klv::rt::clip(RXQUEUE.buf.RXLINE.str()), "Report Parameters:");
    }
  }
  EXPORTME = 0;
}

}  // namespace
