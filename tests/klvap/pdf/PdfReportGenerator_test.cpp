// The PDF report generator over real page files: paper codes, output names, one file or one
// per n pages, part files joined in page order, fixed and own page sizes, cancels, failed
// outputs, unreadable pages, encryption, markers that name files and bookmarks, and the
// program that opens the result.
#include "klvap/pdf/PdfReportGenerator.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "klvap/pdf/PdfDocumentBase.hpp"
#include "pdf_fixture.hpp"
#include "platform/report/pdf_tools.hpp"
#include "platform/ui/script_driver.hpp"

using klvap::PdfReportGenerator;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using namespace pdftest;

TEST(PdfReportGenerator, PaperCodesTakeTheirSizesFromTheTable) {
  PdfReportGenerator g;
  g.SetPaper(9, 0, std::nullopt, 0, 0);
  EXPECT_DOUBLE_EQ(g.PAPERWIDTH, 595.276);
  EXPECT_DOUBLE_EQ(g.PAPERHEIGHT, 841.89);
  EXPECT_EQ(g.ORIENTATION, 0u);
  g.SetPaper(41, 0, 1, 0, 0);
  EXPECT_DOUBLE_EQ(g.PAPERWIDTH, 612);
  EXPECT_DOUBLE_EQ(g.PAPERHEIGHT, 936);
  EXPECT_EQ(g.ORIENTATION, 1u);
  for (std::int16_t code : {42, 255}) {  // no row: the sizes stay
    g.SetPaper(code, 0, std::nullopt, 0, 0);
    EXPECT_EQ(g.PAPERCODE, code);
    EXPECT_DOUBLE_EQ(g.PAPERWIDTH, 612);
  }

  g.SetPaper(klvap::PAPER_USER_DEFINED, klvap::PDF_UNITS_MM, 1, 210, 297);
  EXPECT_NEAR(g.PAPERWIDTH, 595.2756, 0.00005);
  EXPECT_NEAR(g.PAPERHEIGHT, 841.8898, 0.00005);
  EXPECT_EQ(g.ORIENTATION, 1u);
  g.SetPaper(klvap::PAPER_USER_DEFINED, klvap::PDF_UNITS_THOUSANDTHS, std::nullopt, 8500, 14000);
  EXPECT_DOUBLE_EQ(g.PAPERWIDTH, 612);
  EXPECT_DOUBLE_EQ(g.PAPERHEIGHT, 1008);
  g.SetPaper(klvap::PAPER_USER_DEFINED, 0, std::nullopt, 1, 1);  // no unit
  EXPECT_EQ(g.PAPERCODE, 0);
  EXPECT_DOUBLE_EQ(g.PAPERWIDTH, 612);

  g.SetPaper(0, 3, 1, 100, 100);  // from the pages: everything cleared
  EXPECT_EQ(g.PAPERUNITS, 0);
  EXPECT_EQ(g.PAPERWIDTH, 0);
  EXPECT_EQ(g.PAPERHEIGHT, 0);
  EXPECT_EQ(g.ORIENTATION, 0u);

  EXPECT_EQ(klvap::PAPER_TABLE[41].code, 0);
  EXPECT_STREQ(klvap::PAPER_TABLE[21].name, "Envelope #12 4 \\276 x 11");
}

TEST(PdfReportGenerator, OutputNamesAreCompletedFromTheFolder) {
  struct Case {
    const char *folder, *name, *expected;
  } cases[] = {
      {"/pdf/", "report", "/pdf/report.pdf"},
      {"/pdf", "report", "/pdf/report.pdf"},
      {"/pdf/", "/out/a.pdf", "/out/a.pdf"},
      {"/pdf/", "./a", "./a.pdf"},
      {"/pdf/", "../b/c", "../b/c.pdf"},
      {"/pdf/", "/x/y.txt", "/x/y.txt"},
      {"/pdf/", "   ", ""},
      {"out", "report", "report.pdf"},  // a relative folder is refused: no directory
  };
  for (const auto& c : cases) {
    PdfReportGenerator g;
    g.Construct();
    g.Open(false, c.name, c.folder);
    EXPECT_EQ(g.FILENAME, c.expected) << c.folder << " + " << c.name;
  }
}

TEST(PdfReportGenerator, OpenOnceUntilResetThenFreshLists) {
  TempDir dir;
  PdfReportGenerator g;
  g.Construct();
  g.Open(true, "first");
  EXPECT_EQ(g.FOLDERNAME, dir.path);  // the temporary folder
  EXPECT_EQ(g.FILENAME, dir.path + "/first.pdf");
  EXPECT_EQ(g.ORIENTATION, 1u);
  EXPECT_EQ(g.DONEINIT, 1);
  ASSERT_TRUE(g.OUTFILENAMELIST && g.BOOKMARKS && g.WATERMARKS);
  g.SetTitle("  Check  ");
  g.SetRunApp(1, " viewer ");
  g.SetCompression(1, 1, 0, 65535, 75, 65535, 65535);
  EXPECT_EQ(g.TITLE, "Check");
  EXPECT_EQ(g.RUNAPPNAME, "viewer");
  g.Open(false, "second");  // already opened: nothing changes
  EXPECT_EQ(g.FILENAME, dir.path + "/first.pdf");
  EXPECT_EQ(g.ORIENTATION, 1u);

  g.SetPaper(5, 0, 1, 0, 0);
  g.Reset();
  EXPECT_EQ(g.DONEINIT, 0);
  EXPECT_TRUE(g.FILENAME.empty());
  EXPECT_TRUE(g.TITLE.empty());
  EXPECT_EQ(g.DORUN, 0);
  EXPECT_EQ(g.VBCOMPRESS, 0);
  EXPECT_EQ(g.VJPGQUAL, 50);
  EXPECT_EQ(g.VVERSION, 20);
  EXPECT_FALSE(g.OUTFILENAMELIST || g.BOOKMARKS || g.WATERMARKS || g.GENFILENAMELIST);
  EXPECT_EQ(g.PAPERCODE, 5);  // the paper survives
  EXPECT_TRUE(g.WPAR);
  g.Open(false, "second");
  EXPECT_EQ(g.FILENAME, dir.path + "/second.pdf");
  ASSERT_TRUE(g.GENFILENAMELIST);
  EXPECT_TRUE(g.GENFILENAMELIST->empty());
  g.SetRunApp(1);
  EXPECT_TRUE(g.RUNAPPNAME.empty());
}

namespace {

struct PdfRun {
  TempDir dir;
  PdfReportGenerator g;
  ScriptDriver script;
  PdfRun(const std::string& name = "rep") {
    g.Construct();
    g.Open(false, dir.file(name));
    g.SetPaper(0, 0, std::nullopt, 0, 0);
  }
};

}  // namespace

TEST(PdfReportGenerator, OnePageRunWritesOneFileAndLeavesNoTemporaryFiles) {
  PdfRun r;
  const auto pages = make_pages(r.dir.path, 1);
  r.g.SetTitle("Vendor List");
  r.g.SetCreator("Brintacor Kelvora");
  r.g.SetPdfVersion(0x17, 1);
  r.g.SetViewerPreferences(32);
  r.script.timer(1).then([](Window& w) {
    EXPECT_EQ(w.title, "Please Wait...");
    EXPECT_EQ(w.control(PdfReportGenerator::STATUSMESSAGE).text, "Generating PDF: rep");
    EXPECT_EQ(w.control(PdfReportGenerator::PCTDONE).text, "Page 1 of 1");
    EXPECT_EQ(w.control(PdfReportGenerator::PROGRESS1).progress, 100);
  });
  EXPECT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  r.script.verify_done();
  const std::string out = r.dir.file("rep.pdf");
  EXPECT_EQ(pdfpages(out), 1);
  const std::string info = pdfinfo(out);
  EXPECT_NE(info.find("Title:           Vendor List"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Brintacor Kelvora"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.7"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(pdftext(out).find("Page 1 body"), std::string::npos);
  ASSERT_EQ(r.g.GENFILENAMELIST->size(), 1u);
  EXPECT_EQ(r.g.GENFILENAMELIST->front(), out);
  EXPECT_EQ(r.dir.count("pdf", ".pdf"), 0);  // parts and the joined file are gone
}

TEST(PdfReportGenerator, NothingToDoAnswersZeroWithoutAWindow) {
  PdfRun r;
  EXPECT_EQ(r.g.Generate({}, 1, 0, 0), 0);
  r.g.FILENAME.clear();
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 1), 1, 0, 0), 0);
  EXPECT_TRUE(r.script.transcript().empty());
}

TEST(PdfReportGenerator, SplitRunNumbersItsFilesAndOpensNothing) {
  PdfRun r;
  r.g.SetRunApp(1);
  const auto pages = make_pages(r.dir.path, 12);
  EXPECT_EQ(r.g.Generate(pages, 1, 0, 5), 1);
  EXPECT_EQ(r.g.DORUN, 0);
  EXPECT_EQ(pdfpages(r.dir.file("rep_1.pdf")), 5);
  EXPECT_EQ(pdfpages(r.dir.file("rep_2.pdf")), 5);
  EXPECT_EQ(pdfpages(r.dir.file("rep_3.pdf")), 2);
  EXPECT_NE(pdftext(r.dir.file("rep_3.pdf")).find("Page 12 body"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(r.dir.file("rep.pdf")));
  EXPECT_EQ(r.g.GENFILENAMELIST->size(), 3u);
}

TEST(PdfReportGenerator, SplitNamesTakeLeadingZerosToTheWidthOfTheFileCount) {
  PdfRun r;
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 10), 1, 0, 1), 1);
  EXPECT_TRUE(std::filesystem::exists(r.dir.file("rep_01.pdf")));
  EXPECT_TRUE(std::filesystem::exists(r.dir.file("rep_10.pdf")));
}

TEST(PdfReportGenerator, PartFilesAreJoinedInPageOrder) {
  PdfRun r;
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 10), 1, 4, 0), 1);
  const std::string text = pdftext(r.dir.file("rep.pdf"));
  EXPECT_EQ(pdfpages(r.dir.file("rep.pdf")), 10);
  std::size_t at = 0;
  for (int k = 1; k <= 10; ++k) {
    const auto found = text.find("Page " + std::to_string(k) + " body", at);
    ASSERT_NE(found, std::string::npos) << k;
    at = found;
  }
  EXPECT_EQ(r.dir.count("pdf", ".pdf"), 0);
}

TEST(PdfReportGenerator, FixedPaperCoversEveryPageAndTurnsForLandscape) {
  PdfRun r;
  r.g.SetPaper(5, 0, 1, 0, 0);  // legal, landscape
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 2), 1, 0, 0), 1);
  EXPECT_NE(pdfinfo(r.dir.file("rep.pdf")).find("1008 x 612 pts"), std::string::npos);
}

TEST(PdfReportGenerator, PagesKeepTheirOwnSizesWithoutAPaper) {
  PdfRun r;
  const auto pages = make_pages(r.dir.path, 1, 11000, 8500);
  EXPECT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  EXPECT_NE(pdfinfo(r.dir.file("rep.pdf")).find("792 x 612 pts"), std::string::npos);
}

TEST(PdfReportGenerator, CancelAnsweredNoGoesOnYesStopsAndLeavesNothing) {
  {
    PdfRun r;
    r.script.timer(1).press(PdfReportGenerator::CANCEL).answer("&No", "Do you wish to Cancel the PDF Generation?");
    EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 3), 1, 0, 0), 1);
    r.script.verify_done();
    EXPECT_EQ(pdfpages(r.dir.file("rep.pdf")), 3);
    ASSERT_FALSE(r.script.messages().empty()) << r.script.transcript_text();
    EXPECT_EQ(r.script.messages()[0].title, "Cancel PDF?");
    EXPECT_EQ(r.script.messages()[0].icon, klv::ui::MessageIcon::Exclamation);
  }
  {
    PdfRun r;
    r.g.SetRunApp(1, "true");
    r.script.timer(2).press(PdfReportGenerator::CANCEL).answer("&Yes");
    // Parts of one page each: the first two are on disk when the user cancels.
    EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 4), 1, 1, 0), 0);
    r.script.verify_done();
    EXPECT_FALSE(std::filesystem::exists(r.dir.file("rep.pdf")));
    EXPECT_EQ(r.dir.count("pdf", ".pdf"), 0);
    EXPECT_TRUE(r.g.GENFILENAMELIST->empty());
  }
}

TEST(PdfReportGenerator, AFailedOutputFileFailsTheRunEvenWhenALaterOneSucceeds) {
  PdfRun r;
  r.g.OUTFILENAMELIST->push_back(r.dir.file("missing/first.pdf"));  // its folder does not exist
  r.g.OUTFILENAMELIST->push_back(r.dir.file("second.pdf"));
  // The missing folder is said (the run ended without a word).
  r.script.answer("OK", "The PDF file " + r.dir.file("missing/first.pdf") + " was not written:|the folder " +
                            r.dir.file("missing") + " does not exist.");
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 2), 1, 0, 1), 0);
  r.script.verify_done();
  EXPECT_TRUE(std::filesystem::exists(r.dir.file("second.pdf")));
  ASSERT_EQ(r.g.GENFILENAMELIST->size(), 1u);
  EXPECT_EQ(r.dir.count("pdf", ".pdf"), 0);
}

TEST(PdfReportGenerator, UnreadablePagesAreSkipped) {
  PdfRun r;
  auto pages = make_pages(r.dir.path, 2);
  std::ofstream(r.dir.file("bad.klvpage")) << "not a page";
  pages.insert(pages.begin() + 1, r.dir.file("bad.klvpage"));
  EXPECT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  EXPECT_EQ(pdfpages(r.dir.file("rep.pdf")), 2);
}

TEST(PdfReportGenerator, EncryptedOutputNeedsItsPassword) {
  PdfRun r;
  r.g.VBENABLESECURITY = 3;
  r.g.VSUSERPW = "user";
  r.g.VSOWNERPW = "owner";
  r.g.PERMISSIONS = 4;
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 1), 1, 0, 0), 1);
  EXPECT_NE(pdfinfo(r.dir.file("rep.pdf")).find("Incorrect password"), std::string::npos);
  EXPECT_NE(run({"pdfinfo", "-upw", "user", r.dir.file("rep.pdf")}).find("Encrypted:       yes"), std::string::npos);
}

TEST(PdfReportGenerator, OpensTheFinishedFileWithTheNamedProgram) {
  PdfRun r;
  const std::string prog = r.dir.file("viewer.sh");
  const std::string seen = r.dir.file("seen.txt");
  {
    std::ofstream s(prog);
    s << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$1\")/seen.txt\"\n";
  }
  std::filesystem::permissions(prog, std::filesystem::perms::owner_all);
  r.g.SetRunApp(1, prog);
  EXPECT_EQ(r.g.Generate(make_pages(r.dir.path, 1), 1, 0, 0), 1);
  std::string got;
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(seen);
    std::getline(in, got);
  }
  EXPECT_EQ(got, r.dir.file("rep.pdf"));
}

namespace {

// Adds a text to a page file.
void add_text(const std::string& file, const std::string& text) {
  klv::report::Page p = klv::report::read_page_file(file);
  klv::report::TextRun t;
  t.x = 500;
  t.y = 500;
  t.text = text;
  p.items.push_back(t);
  klv::report::write_page_file(file, p);
}

}  // namespace

TEST(PdfReportGenerator, FileNameMarkersSendPagesToTheFilesTheyName) {
  PdfRun r;
  const auto pages = make_pages(r.dir.path, 3);
  add_text(pages[0], "FN:F" + r.dir.file("a.pdf"));
  add_text(pages[2], "FN:I2");
  r.g.OUTFILENAMELIST->push_back(r.dir.file("unused.pdf"));
  r.g.OUTFILENAMELIST->push_back(r.dir.file("b.pdf"));
  r.g.WPAR->AddMarker(klvap::MARK_FILENAME, 0, "FN:");
  r.g.EMBEDFILENAMES = 1;
  r.g.SetRunApp(1);
  EXPECT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  EXPECT_EQ(r.g.DORUN, 0);
  EXPECT_EQ(pdfpages(r.dir.file("a.pdf")), 2);  // the second page carries the first one's name on
  EXPECT_EQ(pdfpages(r.dir.file("b.pdf")), 1);
  EXPECT_EQ(pdftext(r.dir.file("a.pdf")).find("FN:"), std::string::npos);
  EXPECT_EQ(*r.g.GENFILENAMELIST, (std::vector<std::string>{r.dir.file("a.pdf"), r.dir.file("b.pdf")}));
}

TEST(PdfReportGenerator, BookmarkMarkersBecomeTheOutline) {
  PdfRun r;
  const auto pages = make_pages(r.dir.path, 3);
  add_text(pages[1], "BM:Acme Supply");
  r.g.BOOKMARKS->Add("Vendors", 0, 1);
  r.g.WPAR->AddMarker(klvap::MARK_BOOKMARK, 1, "BM:");
  EXPECT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  const auto doc = klv::report::PdfDocument::read(r.dir.file("rep.pdf"));
  EXPECT_EQ(doc.bookmarks(), (std::vector<klv::report::PdfBookmark>{{"Acme Supply", 2, 1}}));
  EXPECT_EQ(pdftext(r.dir.file("rep.pdf")).find("BM:"), std::string::npos);
}

TEST(PdfReportGenerator, TheCallersWindowGetsItsTimerBack) {
  PdfRun r;
  const auto pages = make_pages(r.dir.path, 2);
  Window report("Vendor List");
  report.timer = 7;
  int during = -1;
  std::uint8_t result = 0;
  report.open();
  while (report.accept()) {
    if (report.event() == klv::ui::Event::OpenWindow) {
      r.script.timer(1).then([&](Window&) { during = report.timer; });
      result = r.g.Generate(pages, 1, 0, 0);
      report.post(klv::ui::Event::CloseWindow);
    }
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(during, 0);
  EXPECT_EQ(report.timer, 7);
}
