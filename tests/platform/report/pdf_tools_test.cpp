// The PDF tools on real files: pages from page files in order, paper sizes, joins and cuts,
// page ranges refused outside a document, document information and viewer settings, nested
// bookmarks, encryption, and watermarks on chosen pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/report/page_file.hpp"
#include "platform/report/pdf_tools.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_pdf_tools_test {

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("klvpdft-" + std::to_string(getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

Page sheet(int n, const std::string& label = "Sheet") {
  Page p;
  p.number = n;
  p.items.push_back(TextRun{500, 500, 6000, 300, label + std::to_string(n) + " of " + PAGE_COUNT_MARK, Font{},
                            Justify::Left, 0});
  return p;
}

// A PDF of `n` pages "<label>1 of n" ... made with the creator.
std::string make_pdf(const Folder& tmp, const std::string& name, int n, const std::string& label = "Sheet") {
  PdfCreator c;
  for (int i = 1; i <= n; ++i) c.add_page(sheet(i, label), n);
  c.write(tmp / name);
  return tmp / name;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* f = popen((command + " 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (size_t k = fread(buf, 1, sizeof buf, f)) out.append(buf, k);
  pclose(f);
  return out;
}

// The labels found in the file's text, in order ("Sheet1", "Other2"...).
std::vector<std::string> labels(const std::string& pdf, const std::string& extra = {}) {
  const std::string text = run("pdftotext " + extra + " '" + pdf + "' -");
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word)
    if (word.rfind("Sheet", 0) == 0 || word.rfind("Other", 0) == 0 || word == "VOID") out.push_back(word);
  return out;
}

// Runs of blanks as one blank (pdfinfo aligns its values).
std::string squash(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(PdfCreator, PagesFromPageFilesInOrderWithTheRunsCount) {
  Folder tmp;
  std::vector<std::string> files;
  for (int i = 1; i <= 3; ++i) {
    files.push_back(tmp / ("p" + std::to_string(i)));
    write_page_file(files.back(), sheet(i));
  }
  PdfCreator c;
  for (const auto& f : files) c.add_page_file(f, 3);
  EXPECT_EQ(c.pages(), 3);
  c.write(tmp / "out.pdf");
  EXPECT_EQ(c.pages(), 0);  // ready for the next document
  EXPECT_EQ(pdf_page_count(tmp / "out.pdf"), 3);
  EXPECT_NE(run("pdftotext '" + tmp / "out.pdf" + "' -").find("Sheet3 of 3"), std::string::npos);
  EXPECT_NE(run("pdffonts '" + tmp / "out.pdf" + "'").find(" yes "), std::string::npos);  // embedded
  EXPECT_THROW(c.write(tmp / "empty.pdf"), PdfError);
  EXPECT_THROW(c.add_page_file(tmp / "missing", 1), PageFileError);
}

TEST(PdfCreator, APaperOfItsOwnOrEachPagesSize) {
  Folder tmp;
  PdfCreator c;
  Page legal = sheet(1);
  legal.height = 14000;
  c.add_page(legal, 2);
  c.set_paper(612, 792, true);  // letter, landscape
  c.add_page(sheet(2), 2);
  c.set_compression(false);
  c.write(tmp / "sizes.pdf");
  const std::string info = squash(run("pdfinfo -f 1 -l 2 '" + tmp / "sizes.pdf" + "'"));
  EXPECT_NE(info.find("Page 1 size: 612 x 1008 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page 2 size: 792 x 612 pts"), std::string::npos) << info;
  // Without compression the page's drawing is readable in the file.
  std::ifstream in(tmp / "sizes.pdf", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(raw.find(" Tf"), std::string::npos);
}

TEST(PdfTools, JoinAndCutFiles) {
  Folder tmp;
  const std::string a = make_pdf(tmp, "a.pdf", 2), b = make_pdf(tmp, "b.pdf", 3, "Other");
  join_pdf_files({a, b}, tmp / "joined.pdf");
  EXPECT_EQ(pdf_page_count(tmp / "joined.pdf"), 5);
  EXPECT_EQ(labels(tmp / "joined.pdf"), (V{"Sheet1", "Sheet2", "Other1", "Other2", "Other3"}));

  cut_pdf_file(tmp / "joined.pdf", 2, 3, tmp / "cut.pdf");
  EXPECT_EQ(labels(tmp / "cut.pdf"), (V{"Sheet2", "Other1"}));
  cut_pdf_file(tmp / "joined.pdf", 4, -1, tmp / "tail.pdf");
  EXPECT_EQ(labels(tmp / "tail.pdf"), (V{"Other2", "Other3"}));
  EXPECT_THROW(cut_pdf_file(tmp / "joined.pdf", 5, 6, tmp / "bad.pdf"), PdfError);
  EXPECT_THROW(pdf_page_count(tmp / "nothing.pdf"), PdfError);
}

TEST(PdfTools, InsertPagesRefusesRangesOutsideEitherDocument) {
  Folder tmp;
  PdfDocument src = PdfDocument::read(make_pdf(tmp, "src.pdf", 3, "Other"));
  PdfDocument dest = PdfDocument::read(make_pdf(tmp, "dest.pdf", 2));
  struct Case {
    int position, first, last;
  };
  for (Case c : {Case{-1, 3, 2}, Case{-1, 0, 1}, Case{-1, 2, 4}, Case{0, 1, 1}, Case{3, 1, 1}}) {
    EXPECT_FALSE(dest.insert_pages(src, c.position, c.first, c.last)) << c.position << " " << c.first << " " << c.last;
  }
  EXPECT_EQ(dest.page_count(), 2);
  EXPECT_TRUE(dest.insert_pages(src, 2, 2, -1));   // before page 2, to the source's end
  EXPECT_TRUE(dest.insert_pages(dest, -1, 1, 1));  // the document's own first page again
  dest.write(tmp / "mixed.pdf");
  EXPECT_EQ(labels(tmp / "mixed.pdf"), (V{"Sheet1", "Other2", "Other3", "Sheet2", "Sheet1"}));
  EXPECT_TRUE(dest.remove_pages(2, 3));
  EXPECT_FALSE(dest.remove_pages(3, 9));
  EXPECT_EQ(dest.page_count(), 3);
}

TEST(PdfTools, DocumentInformationAndViewerSettingsRoundTrip) {
  Folder tmp;
  PdfDocument doc = PdfDocument::read(make_pdf(tmp, "in.pdf", 1));
  PdfInfo info;
  info.title = "AP Check Register";
  info.author = "R\xC3\xA9mi";  // UTF-8
  info.subject = "Checks";
  info.keywords = "checks, register";
  info.creator = "Brintacor Kelvora";
  doc.set_info(info);
  doc.set_page_layout(PdfPageLayout::TwoColumnLeft);
  doc.set_page_mode(PdfPageMode::UseOutlines);
  PdfViewerPreferences prefs;
  prefs.fit_window = prefs.display_doc_title = true;
  doc.set_viewer_preferences(prefs);
  doc.set_version("1.7");
  doc.write(tmp / "out.pdf");

  PdfDocument back = PdfDocument::read(tmp / "out.pdf");
  PdfInfo got = back.info();
  EXPECT_EQ(got.title, info.title);
  EXPECT_EQ(got.author, info.author);
  EXPECT_EQ(got.subject, info.subject);
  EXPECT_EQ(got.keywords, info.keywords);
  EXPECT_EQ(got.creator, info.creator);
  EXPECT_EQ(back.page_layout(), PdfPageLayout::TwoColumnLeft);
  EXPECT_EQ(back.page_mode(), PdfPageMode::UseOutlines);
  EXPECT_EQ(back.viewer_preferences(), prefs);
  const std::string pdfinfo = squash(run("pdfinfo '" + tmp / "out.pdf" + "'"));
  EXPECT_NE(pdfinfo.find("Title: AP Check Register"), std::string::npos) << pdfinfo;
  EXPECT_NE(pdfinfo.find("PDF version: 1.7"), std::string::npos) << pdfinfo;

  info.author.clear();  // an empty text removes the entry
  back.set_info(info);
  EXPECT_EQ(back.info().author, "");
}

TEST(PdfTools, BookmarksNestByLevelAndReadBack) {
  Folder tmp;
  PdfDocument doc = PdfDocument::read(make_pdf(tmp, "in.pdf", 4));
  const std::vector<PdfBookmark> marks{{"Vendors", 1, 1}, {"Acme", 2, 2}, {"Bolt \xC3\xA9", 3, 2}, {"Totals", 4, 1}};
  doc.set_bookmarks(marks);
  doc.write(tmp / "marked.pdf");
  EXPECT_EQ(PdfDocument::read(tmp / "marked.pdf").bookmarks(), marks);
  if (!run("which qpdf").empty()) {
    const std::string json = run("qpdf --json --json-key=outlines '" + tmp / "marked.pdf" + "'");
    EXPECT_NE(json.find("\"title\": \"Acme\""), std::string::npos) << json;
  }
  EXPECT_THROW(doc.set_bookmarks({{"Nowhere", 5, 1}}), PdfError);
  EXPECT_EQ(doc.bookmarks(), marks);  // a refused outline changes nothing
}

TEST(PdfTools, EncryptedFilesOpenOnlyWithAPassword) {
  Folder tmp;
  for (int bits : {256, 128}) {
    SCOPED_TRACE(bits);
    PdfDocument doc = PdfDocument::read(make_pdf(tmp, "plain.pdf", 2));
    EXPECT_FALSE(doc.encrypted());
    PdfPermissions p;
    p.print = false;
    p.copy = false;
    doc.encrypt("user-pw", "owner-pw", p, bits);
    doc.write(tmp / "locked.pdf");

    EXPECT_THROW(PdfDocument::read(tmp / "locked.pdf"), PdfPasswordError);
    EXPECT_THROW(PdfDocument::read(tmp / "locked.pdf", "wrong"), PdfPasswordError);
    PdfDocument user = PdfDocument::read(tmp / "locked.pdf", "user-pw");
    EXPECT_TRUE(user.encrypted());
    EXPECT_EQ(user.page_count(), 2);
    EXPECT_FALSE(user.permissions().print);
    EXPECT_FALSE(user.permissions().copy);
    EXPECT_TRUE(user.permissions().annotate);
    EXPECT_EQ(PdfDocument::read(tmp / "locked.pdf", "owner-pw").page_count(), 2);
    EXPECT_EQ(labels(tmp / "locked.pdf", "-upw user-pw"), (V{"Sheet1", "Sheet2"}));
  }
  PdfDocument doc;
  EXPECT_THROW(doc.encrypt("u", "", {}), PdfError);
  EXPECT_THROW(doc.encrypt("u", "o", {}, 40), PdfError);
}

TEST(PdfTools, WatermarksStampTheChosenPages) {
  Folder tmp;
  PdfDocument doc = PdfDocument::read(make_pdf(tmp, "in.pdf", 3));
  PdfWatermark mark;
  mark.text = "VOID";
  mark.first_page = 2;
  mark.last_page = 2;
  doc.add_watermark(mark);
  doc.set_compression(false);
  doc.write(tmp / "void.pdf");
  EXPECT_EQ(labels(tmp / "void.pdf", "-f 1 -l 1"), (V{"Sheet1"}));
  // Turned text comes out of pdftotext in pieces: look at the page's text without blanks.
  auto page_text = [&](int n) {
    std::string t = run("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + tmp / "void.pdf" + "' -");
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
    return t;
  };
  EXPECT_EQ(page_text(1), "Sheet1of3");
  EXPECT_NE(page_text(2).find("VOID"), std::string::npos) << page_text(2);
  EXPECT_NE(page_text(2).find("Sheet2of3"), std::string::npos);
  EXPECT_EQ(page_text(3), "Sheet3of3");
}

}  // namespace report_pdf_tools_test
