// The run PDF made from pages the printer was just given: the printer's pages are finished
// instead of drawn again, and the file is what drawing them again gives.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "klvap/pdf/PdfReportGenerator.hpp"
#include "pdf_fixture.hpp"
#include "platform/report/print.hpp"
#include "platform/ui/script_driver.hpp"

using klvap::PdfReportGenerator;
using namespace pdftest;
namespace report = klv::report;

namespace {

struct PrintedRun {
  TempDir dir;
  klv::ui::ScriptDriver script;
  std::vector<std::string> pages;
  PrintedRun() {
    // Drawn pages are remembered outside this object, so they are dropped at both ends: at the
    // start to keep an earlier test's pages out, at the end to leave none behind.
    report::forget_drawn_pages();
    pages = make_pages(dir.path, 3);
    // The landscape page goes into its own folder, where its file cannot collide with those of the
    // three portrait pages.
    fs::create_directories(dir.file("wide"));
    pages.push_back(make_pages(dir.file("wide"), 1, 11000, 8500).front());  // a landscape page
  }
  ~PrintedRun() { report::forget_drawn_pages(); }
  void print() {
    report::FilePrinter printer(dir.path, "Copier", true);
    report::print_pages(pages, printer, {"Checks", 2, true});
  }
  // A generator set up as the report frame sets it, with document properties.
  std::string generate(const std::string& name, const std::function<void(PdfReportGenerator&)>& more = {},
                       int perFile = 0) {
    PdfReportGenerator g;
    g.Construct();
    g.Open(false, dir.file(name));
    g.SetPaper(0, 0, std::nullopt, 0, 0);
    g.SetTitle("Checks");
    g.SetAuthor("Accounts");
    g.SetCreator("Check Run");
    // Runs after the defaults, so a case can override what was set above, such as the paper. The
    // name given to Open has no extension; the generator adds ".pdf".
    if (more) more(g);
    EXPECT_EQ(g.Generate(pages, 0, 0, perFile), 1) << name;
    g.Destruct();
    return dir.file(name + ".pdf");
  }
};

// pdfinfo's lines without the dates and the file's size; the page sizes one line a page.
std::string properties(const std::string& pdf) {
  // A last page beyond the end is cut to the document's length by pdfinfo, so 99 covers these
  // short runs. Lines that differ between two equal runs are dropped below by their prefix; what
  // is left can be compared as text.
  std::istringstream in(run({"pdfinfo", "-f", "1", "-l", "99", pdf}));
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("CreationDate", 0) != 0 && line.rfind("ModDate", 0) != 0 && line.rfind("File size", 0) != 0)
      out += line + "\n";
  return out;
}

}  // namespace

TEST(PdfDrawnPages, APrintedRunIsFinishedFromThePrintersPages) {
  PrintedRun r;
  r.print();
  // The counter runs on across the whole process, so the checks compare it with its value here and
  // not with a fixed number.
  const auto before = report::drawn_pages_taken();
  const std::string taken = r.generate("taken");
  EXPECT_EQ(report::drawn_pages_taken(), before + 1);  // drawn once, for the printer
  EXPECT_EQ(r.dir.count("klvpart", ".pdf"), 0);

  // Forgetting also removes the printer's kept PDF from the folder, as the next line checks. With
  // nothing left to take, the second run has to draw its pages, and the counter stays where the
  // first run put it.
  report::forget_drawn_pages();
  EXPECT_EQ(r.dir.count("klvprint", ".pdf"), 0);
  const std::string drawn = r.generate("drawn");
  EXPECT_EQ(report::drawn_pages_taken(), before + 1);

  EXPECT_EQ(pdftext(taken), pdftext(drawn));
  EXPECT_NE(pdftext(taken).find("Page 3 body"), std::string::npos);
  EXPECT_EQ(properties(taken), properties(drawn));
  const std::string props = properties(taken);
  EXPECT_NE(props.find("Title:           Checks"), std::string::npos) << props;
  EXPECT_NE(props.find("Creator:         Check Run"), std::string::npos) << props;
  // The landscape page is 11000 by 8500 thousandths of an inch, which gives 792 x 612 points. It
  // shows that page sizes survive individually when the printer's pages are reused.
  EXPECT_NE(props.find("Page    4 size:  792 x 612 pts"), std::string::npos) << props;
}

TEST(PdfDrawnPages, PagesAskedForOtherwiseAreDrawnAgain) {
  struct Case {
    const char* what;
    std::function<void(PrintedRun&)> before_print;          // the pages as printed
    std::function<void(PrintedRun&)> after_print;           // what changes after the printer got them
    std::function<void(PdfReportGenerator&)> setup;  // what the generator is asked for
    int per_file;
    std::function<void(PrintedRun&, const std::string&)> check;  // the output is still right
  };
  // Each case makes the printed pages unfit for the PDF in a different way. The fixed paper comes
  // out at 14 by 8.5 inches, 1008 x 612 points. The split puts four pages into files of two, so
  // the second file holds pages 3 and 4. The marker is on the paper but must be missing from the
  // PDF, and an edited page file must show its new text.
  const std::vector<Case> cases{
      {"a fixed paper", {}, {}, [](PdfReportGenerator& g) { g.SetPaper(5, 0, 1, 0, 0); }, 0,
       [](PrintedRun&, const std::string& pdf) {
         EXPECT_NE(properties(pdf).find("Page    1 size:  1008 x 612 pts"), std::string::npos) << properties(pdf);
       }},
      {"a split by pages", {}, {}, {}, 2,
       [](PrintedRun& r, const std::string&) { EXPECT_EQ(pdfpages(r.dir.file("out_2.pdf")), 2); }},
      {"a marker the scan blanks (it shows on paper only)",
       [](PrintedRun& r) {
         auto p = report::read_page_file(r.pages[1]);
         p.items.push_back(report::TextRun{500, 500, 3000, 200, "BM:Acme Supply", {}, report::Justify::Left, 0});
         report::write_page_file(r.pages[1], p);
       },
       {}, [](PdfReportGenerator& g) { g.WPAR->AddMarker(klvap::MARK_BOOKMARK, 1, "BM:"); }, 0,
       [](PrintedRun&, const std::string& pdf) { EXPECT_EQ(pdftext(pdf).find("BM:"), std::string::npos); }},
      {"a page changed after printing", {},
       [](PrintedRun& r) {
         auto p = report::read_page_file(r.pages[0]);
         std::get<report::TextRun>(p.items.front()).text = "Page 1 redone";
         report::write_page_file(r.pages[0], p);
       },
       {}, 0, [](PrintedRun&, const std::string& pdf) { EXPECT_NE(pdftext(pdf).find("Page 1 redone"), std::string::npos); }},
  };
  for (const auto& c : cases) {
    PrintedRun r;
    if (c.before_print) c.before_print(r);
    r.print();
    if (c.after_print) c.after_print(r);
    const auto before = report::drawn_pages_taken();
    const std::string pdf = r.generate("out", c.setup, c.per_file);
    // The count must not move: taking the printer's pages here would give a file that does not
    // match what was asked for. The case's own check then looks at the output itself.
    EXPECT_EQ(report::drawn_pages_taken(), before) << c.what;
    c.check(r, pdf);
  }
}
