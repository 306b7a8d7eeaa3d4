// How the generator's output file is made when the run has one part: a part that the
// finishing would leave as it is becomes the output as written; every setting the finishing
// carries still reaches the file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "klvap/pdf/PdfPageList.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "pdf_fixture.hpp"
#include "platform/report/pdf_tools.hpp"
#include "platform/ui/script_driver.hpp"

using klvap::PdfReportGenerator;
using namespace pdftest;

namespace {

// pdfinfo's lines without those that tell how the file is stored rather than what it holds.
std::string described(const std::string& pdf) {
  std::istringstream in(pdfinfo(pdf));
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("File size:", 0) != 0 && line.rfind("PDF version:", 0) != 0 && line.rfind("CreationDate:", 0) != 0)
      out += line + "\n";
  return out;
}

std::string bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GeneratorRun {
  PdfReportGenerator g;
  klv::ui::ScriptDriver script;
  explicit GeneratorRun(const std::string& file) {
    g.Construct();
    g.Open(false, file);
    g.SetPaper(0, 0, std::nullopt, 0, 0);
  }
};

}  // namespace

TEST(PdfGeneratorOutput, APlainRunHoldsWhatTheFinishedFileHolds) {
  TempDir dir;
  const auto pages = make_pages(dir.path, 3);
  {
    GeneratorRun plain(dir.file("plain.pdf"));
    ASSERT_EQ(plain.g.Generate(pages, 1, 0, 0), 1);
  }
  {
    GeneratorRun finished(dir.file("finished.pdf"));
    finished.g.SetPdfVersion(0x17, 1);  // above the part's: the file goes through the finishing
    ASSERT_EQ(finished.g.Generate(pages, 1, 0, 0), 1);
  }
  const std::string plain = dir.file("plain.pdf"), finished = dir.file("finished.pdf");
  EXPECT_EQ(pdfpages(plain), 3);
  EXPECT_EQ(described(plain), described(finished));
  EXPECT_EQ(pdftext(plain), pdftext(finished));
  EXPECT_NE(pdftext(plain).find("Page 3 body"), std::string::npos);
  // The same pictures of the pages.
  run({"pdftoppm", "-r", "30", "-gray", plain, dir.file("plain")});
  run({"pdftoppm", "-r", "30", "-gray", finished, dir.file("finished")});
  for (int k = 1; k <= 3; ++k) {
    const std::string a = bytes(dir.file("plain-" + std::to_string(k) + ".pgm"));
    EXPECT_FALSE(a.empty()) << k;
    EXPECT_EQ(a, bytes(dir.file("finished-" + std::to_string(k) + ".pgm"))) << k;
  }
  const auto doc = klv::report::PdfDocument::read(plain);
  EXPECT_EQ(doc.info().title, "");
  EXPECT_EQ(doc.info().creator, "");
  EXPECT_EQ(doc.page_layout(), klv::report::PdfPageLayout{});
  EXPECT_EQ(dir.count("pdf", ".pdf"), 0);      // no part left
  EXPECT_EQ(dir.count("klvpart", ".pdf"), 0);  // nor the creator's own file
}

TEST(PdfGeneratorOutput, APlainOutputIsAnOrdinaryNewFileOrReplacesTheOldOneWhole) {
  TempDir dir;
  const auto pages = make_pages(dir.path, 2);
  const std::string out = dir.file("rep.pdf");
  std::ofstream(dir.file("other.txt")) << "made as any new file is";
  {
    GeneratorRun r(out);
    ASSERT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  }
  // Not the private permissions of the temporary part.
  EXPECT_EQ(fs::status(out).permissions(), fs::status(dir.file("other.txt")).permissions());
  const auto size = fs::file_size(out);
  std::ofstream(out, std::ios::binary | std::ios::trunc) << std::string(size * 3, 'x');
  {
    GeneratorRun r(out);
    ASSERT_EQ(r.g.Generate(pages, 1, 0, 0), 1);
  }
  EXPECT_EQ(fs::file_size(out), size);
  EXPECT_EQ(pdfpages(out), 2);
}

TEST(PdfGeneratorOutput, EachFinishingSettingStillReachesAOnePartFile) {
  using klv::report::PdfDocument;
  struct Case {
    const char* name;
    std::function<void(PdfReportGenerator&)> set;
    std::function<bool(const PdfDocument&, const std::string& file)> holds;
  };
  const Case cases[] = {
      {"author", [](auto& g) { g.SetAuthor("A. Clerk"); },
       [](const PdfDocument& d, auto&) { return d.info().author == "A. Clerk"; }},
      {"subject", [](auto& g) { g.SetSubject("Vendors"); },
       [](const PdfDocument& d, auto&) { return d.info().subject == "Vendors"; }},
      {"keywords", [](auto& g) { g.SetKeywords("ap, vendors"); },
       [](const PdfDocument& d, auto&) { return d.info().keywords == "ap, vendors"; }},
      {"page layout", [](auto& g) { g.SetPageLayout(2); },
       [](const PdfDocument& d, auto&) { return d.page_layout() == klv::report::PdfPageLayout(2); }},
      {"page mode", [](auto& g) { g.SetPageMode(2); },
       [](const PdfDocument& d, auto&) { return d.page_mode() == klv::report::PdfPageMode(2); }},
      {"viewer preferences", [](auto& g) { g.SetViewerPreferences(8); },
       [](const PdfDocument& d, auto&) { return d.viewer_preferences().fit_window; }},
      {"version", [](auto& g) { g.SetPdfVersion(0x17, 1); },
       [](const PdfDocument&, auto& file) { return pdfinfo(file).find("PDF version:     1.7") != std::string::npos; }},
      {"watermark",
       [](auto& g) {
         klvap::PdfWatermarkDef mark;
         mark.NAMETEXT = "DRAFT";
         mark.ANGLE = 0;
         g.WATERMARKS->WMQ.push_back(mark);
       },
       [](const PdfDocument&, auto& file) { return pdftext(file).find("DRAFT") != std::string::npos; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.file("rep.pdf");
    GeneratorRun r(out);
    c.set(r.g);
    ASSERT_EQ(r.g.Generate(make_pages(dir.path, 1), 1, 0, 0), 1);
    EXPECT_TRUE(c.holds(PdfDocument::read(out), out));
  }
}

TEST(PdfPageList, AWrittenFileIsListedWithTheCountItsWriterGives) {
  TempDir dir;
  klvap::PdfPageList list;
  std::ofstream(dir.file("part.pdf")) << "%PDF-1.5";
  EXPECT_EQ(list.AddWrittenFile(dir.file("part.pdf"), 2), -1);  // not begun
  list.Begin(false);
  EXPECT_EQ(list.AddWrittenFile(dir.file("missing.pdf"), 2), -1);
  EXPECT_EQ(list.AddWrittenFile(dir.file("part.pdf"), 0), -1);
  EXPECT_EQ(list.AddWrittenFile(" ", 1), -1);
  ASSERT_EQ(list.AddWrittenFile(dir.file("part.pdf"), 2), 0);
  ASSERT_EQ(list.FNQ.size(), 1u);
  EXPECT_EQ(list.FNQ[0].PDFPAGECOUNT, 2);
  EXPECT_TRUE(list.FNQ[0].PDFBOOKMARK.empty());
  list.End(true);
  EXPECT_FALSE(fs::exists(dir.file("part.pdf")));
}
