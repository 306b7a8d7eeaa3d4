// The two PDF bindings: every operation refused on an empty object, page geometry checked
// and converted, page copies, protected files read with their password, part files joined
// in order, page sizes and markers read, standard fonts, bookmarks and watermarks.
#include <gtest/gtest.h>

#include <variant>

#include "klvap/pdf/PdfCreator.hpp"
#include "klvap/pdf/PdfMarks.hpp"
#include "klvap/pdf/PdfPageList.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "klvap/pdf/WmfMarkerScanner.hpp"
#include "pdf_fixture.hpp"
#include "platform/report/pdf_tools.hpp"

using namespace klvap;
using namespace pdftest;

namespace {

// A PDF of `n` pages made through the creator binding, one page per page file.
std::string make_pdf(const TempDir& dir, const std::string& name, int n) {
  const auto pages = make_pages(dir.path, n);
  PdfCreator c;
  EXPECT_EQ(c.NewDocument(true, {}), 0);
  for (const auto& p : pages) {
    EXPECT_EQ(c.AddImageFile(p), 0);
    EXPECT_EQ(c.NewPage(0, PDF_UNITS_POINTS, 612, 792, 0, 0), 0);
    // Image 1 must be the file added in this round, so the image numbers have to start over with
    // each page; otherwise all pages would show the first file. PDF measures y from the bottom, so
    // the top left corner of a full letter page is at 0, 792.
    EXPECT_EQ(c.PlaceImage(1, 0, 792, 612, 792), 0);
    EXPECT_EQ(c.EndPage(), 0);
  }
  const std::string path = dir.file(name);
  EXPECT_EQ(c.WriteDocument(false, path, 0, -1), 0);
  c.Release();
  return path;
}

}  // namespace

TEST(PdfBindings, EveryOperationOnAnEmptyObjectIsRefused) {
  PdfCreator c;
  PdfTools t;
  // A braced list is evaluated from left to right, so the calls run in the order written. The two
  // counts answer -1 as well, which lets a caller tell "no document" from a document with nothing
  // in it.
  const std::vector<std::pair<const char*, int>> answers = {
      {"AddImageFile", c.AddImageFile("x")},
      {"NewPage", c.NewPage(0, PDF_UNITS_POINTS, 10, 10, 0, 0)},
      {"PlaceImage", c.PlaceImage(1, 0, 0, 1, 1)},
      {"WriteDocument", c.WriteDocument(false, "x.pdf", 0, -1)},
      {"ImageCount", c.ImageCount()},
      {"Launch", c.Launch(1, false, true, {}, "x.pdf")},
      {"ReadDocument", t.ReadDocument(false, true, {}, "x.pdf")},
      {"GetPagesCount", t.GetPagesCount()},
      {"SetTitle", t.SetTitle("x")},
      {"SetPdfVersion", t.SetPdfVersion(20)},
      {"WriteDocument", t.WriteDocument(false, "x.pdf", -1, 2, true)},
  };
  for (const auto& [what, answer] : answers) EXPECT_EQ(answer, -1) << what;
  EXPECT_EQ(c.LastError(), -1);
  EXPECT_EQ(t.LastError(), -1);
  // The link analyser is set without a document.
  EXPECT_EQ(c.EnableLinkAnalyzer(1), 0);
}

TEST(PdfBindings, PageGeometryIsCheckedAndConvertedToPoints) {
  PdfCreator c;
  c.NewDocument(true, {});
  // Refused in turn are an orientation other than 0 or 1, a width of zero and a negative margin.
  // None of them may mark the geometry as set, which is why PAGEINIT is still 0 and AddPage
  // refuses.
  EXPECT_EQ(c.SetPageGeometry(2, PDF_UNITS_POINTS, 10, 10, 0, 0), -1);
  EXPECT_EQ(c.SetPageGeometry(0, PDF_UNITS_POINTS, 0, 10, 0, 0), -1);
  EXPECT_EQ(c.SetPageGeometry(0, PDF_UNITS_POINTS, 10, 10, -1, 0), -1);
  EXPECT_EQ(c.PAGEINIT, 0);
  EXPECT_EQ(c.AddPage(), -1);  // no geometry yet
  // Thousandths of an inch become points by 72 / 1000: 8500 gives 612, 11000 gives 792, and the
  // margins 500 and 250 give 36 and 18.
  EXPECT_EQ(c.SetPageGeometry(1, PDF_UNITS_THOUSANDTHS, 8500, 11000, 500, 250), 0);
  EXPECT_DOUBLE_EQ(c.PAGEWIDTH, 612);
  EXPECT_DOUBLE_EQ(c.PAGEHEIGHT, 792);
  EXPECT_DOUBLE_EQ(c.PAGELRMARGIN, 36);
  EXPECT_DOUBLE_EQ(c.PAGETBMARGIN, 18);
  EXPECT_EQ(c.PAGEORIENTATION, 1);
  EXPECT_EQ(c.SetPageGeometry(0, 99, 1, 1, 0, 0), 0);  // another unit keeps the sizes
  EXPECT_DOUBLE_EQ(c.PAGEWIDTH, 612);
  EXPECT_EQ(c.SetEmbeddingOptions(1, 2, 0), -1);
  EXPECT_EQ(c.SetFontEmbedding("  ", 1), -1);
  EXPECT_EQ(c.SetFontEmbedding("Arial", 3), -1);
  EXPECT_EQ(c.SetFontEmbedding("Arial", 2), 0);
  EXPECT_EQ(c.NewDocument(true, {}), -1);  // one document at a time
  EXPECT_EQ(c.AddImageFile("/nonexistent/page"), -1);
  // The call itself answers -1, and the reason is kept in LastError as a lower number, since -1
  // there stands for an object without a document. The refused file is not counted.
  EXPECT_LT(c.LastError(), -1);
  EXPECT_EQ(c.IMAGECOUNT, 0);
}

TEST(PdfBindings, PageCopiesAreCheckedAndAppendToTheEnd) {
  TempDir dir;
  const std::string a = make_pdf(dir, "a.pdf", 3);
  const std::string b = make_pdf(dir, "b.pdf", 2);
  PdfTools dst, src;
  dst.OpenDocument(true, 0, {});
  src.OpenDocument(true, 0, {});
  ASSERT_EQ(dst.ReadDocument(false, true, {}, a), 0);
  ASSERT_EQ(src.ReadDocument(false, true, {}, b), 0);
  // The arguments after the source are the position, the first page and the last page. The source
  // has two pages and the target three, so these fail on a range that starts at 3, a first page of
  // 0, a last page of 3 and a position of 4. The page count below shows that a refusal copies
  // nothing.
  EXPECT_EQ(dst.InsertPagesTo(src, -1, 3, 2), -1);
  EXPECT_EQ(dst.InsertPagesTo(src, -1, 0, 1), -1);
  EXPECT_EQ(dst.InsertPagesTo(src, -1, 1, 3), -1);
  EXPECT_EQ(dst.InsertPagesTo(src, 4, 1, 1), -1);
  EXPECT_EQ(dst.GetPagesCount(), 3);
  // Position -1 appends at the end and a last page of -1 means the source's last page, so 3 + 2 =
  // 5 pages.
  EXPECT_EQ(dst.InsertPagesTo(src, -1, 1, -1), 0);
  EXPECT_EQ(dst.GetPagesCount(), 5);
  EXPECT_EQ(dst.SetTitle("Checks"), 0);
  EXPECT_EQ(dst.SetPdfVersion(0x19), -1);  // no PDF 1.9
  EXPECT_EQ(dst.SetPageLayout(2), 0);
  EXPECT_EQ(dst.WriteDocument(false, dir.file("c.pdf"), -1, 2, false), 0);
  EXPECT_EQ(dst.PDFDOC, 0);  // not kept
  EXPECT_EQ(pdfpages(dir.file("c.pdf")), 5);
  EXPECT_NE(pdftext(dir.file("c.pdf")).find("Page 2 body"), std::string::npos);
  EXPECT_EQ(dst.OpenDocument(true, 0, {}), 0);  // free for a new document
  // The folder does not exist, so the write has to report failure to its caller.
  EXPECT_EQ(dst.WriteDocument(false, dir.file("no/such/folder.pdf"), -1, 2, true), -1);
}

TEST(PdfBindings, ProtectedFilesReadOnlyWithTheirPassword) {
  TempDir dir;
  const std::string plain = make_pdf(dir, "a.pdf", 1);
  PdfTools t;
  t.OpenDocument(true, 0, {});
  ASSERT_EQ(t.ReadDocument(false, true, {}, plain), 0);
  ASSERT_EQ(t.EnableSecurity(2, 0, 4, "owner", "user"), 0);
  ASSERT_EQ(t.WriteDocument(false, dir.file("locked.pdf"), -1, 2, false), 0);

  PdfTools r;
  r.OpenDocument(true, 0, {});
  // The third argument stays empty here and the second is true; the reads that supply a password
  // pass false. Without a password the file is refused with its own error code, so a caller can
  // tell a locked file from a damaged one.
  EXPECT_EQ(r.ReadDocument(false, true, {}, dir.file("locked.pdf")), -1);
  EXPECT_EQ(r.LastError(), PDF_BAD_PASSWORD);
  EXPECT_EQ(r.ReadDocument(false, false, "wrong", dir.file("locked.pdf")), -1);
  EXPECT_EQ(r.ReadDocument(false, false, "user", dir.file("locked.pdf")), 0);
  EXPECT_EQ(r.ReadDocument(false, false, "owner", dir.file("locked.pdf")), 0);
  // Two reads have succeeded on this object, one with each password. The count is 1 and not 2
  // because a new read replaces the document instead of adding to it.
  EXPECT_EQ(r.GetPagesCount(), 1);
  EXPECT_EQ(t.EnableSecurity(1, 40, 0, "o", "u"), -1);  // no 40-bit keys here
}

TEST(PdfPageList, JoinsItsPartsInOrderAndDeletesThemAtTheEnd) {
  TempDir dir;
  PdfPageList list;
  EXPECT_EQ(list.AddFile(dir.file("x.pdf")), -1);  // not begun
  list.Begin(true);
  const std::string parts[] = {make_pdf(dir, "p1.pdf", 4), make_pdf(dir, "p2.pdf", 4), make_pdf(dir, "p3.pdf", 2)};
  EXPECT_EQ(list.AddFile(parts[0], {}, "First", true, false), 0);
  EXPECT_EQ(list.AddFile(parts[1]), 0);
  EXPECT_EQ(list.AddFile(parts[2], {}, "Third", true, false), 0);
  EXPECT_EQ(list.AddFile(dir.file("missing.pdf")), -1);
  // The missing file is refused when it is added and does not enter the queue, so the join below
  // is not spoiled by it. Page counts are taken at the same moment.
  ASSERT_EQ(list.FNQ.size(), 3u);
  EXPECT_EQ(list.FNQ[1].PDFPAGECOUNT, 4);
  EXPECT_EQ(list.Merge(dir.file("all.pdf")), 0);
  EXPECT_EQ(pdfpages(dir.file("all.pdf")), 10);
  const auto doc = klv::report::PdfDocument::read(dir.file("all.pdf"));
  // A bookmark points to the first page of its part in the joined file. The first two parts have 4
  // pages each, so the third starts on page 4 + 4 + 1 = 9. The second part was added without a
  // title and gets no bookmark.
  const std::vector<klv::report::PdfBookmark> expected = {{"First", 1, 1}, {"Third", 9, 1}};
  EXPECT_EQ(doc.bookmarks(), expected);
  list.End(true);
  for (const auto& p : parts) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  EXPECT_TRUE(std::filesystem::exists(dir.file("all.pdf")));
  EXPECT_EQ(list.Merge(dir.file("again.pdf")), -1);  // ended
}

TEST(PdfPageList, AJoinThatCannotReadAPartWritesNothing) {
  TempDir dir;
  PdfPageList list;
  list.Begin(false);
  const std::string a = make_pdf(dir, "a.pdf", 1), b = make_pdf(dir, "b.pdf", 1);
  list.AddFile(a);
  list.AddFile(b);
  // The part disappears after it was queued, so the failure comes up in Merge and not in AddFile.
  // No partial output may be left behind.
  std::filesystem::remove(b);
  EXPECT_NE(list.Merge(dir.file("all.pdf")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("all.pdf")));
}

TEST(WmfMarkerScanner, ReadsThePageSizeAndTakesMarkersOffThePage) {
  TempDir dir;
  const auto pages = make_pages(dir.path, 1, 8500, 11000);
  {
    klv::report::Page p = klv::report::read_page_file(pages[0]);
    klv::report::TextRun t;
    t.x = 1000;
    t.y = 2000;
    t.text = "BM:Totals  ";
    p.items.push_back(t);
    t.text = "WM:Draft";
    p.items.push_back(t);
    klv::report::write_page_file(pages[0], p);
  }
  WmfMarkerScanner s;
  // A size of 0 asks the scan to fill it in from the page, while the height of 700 is taken as
  // already chosen. The margins start at 5 to show that the scan overwrites them.
  double w = 0, h = 700, tb = 5, lr = 5;
  EXPECT_EQ(s.Scan(pages[0], 1, w, h, tb, lr), 0);
  EXPECT_DOUBLE_EQ(w, 612);
  EXPECT_DOUBLE_EQ(h, 700);  // a size given stays
  EXPECT_EQ(tb, 0);
  EXPECT_EQ(lr, 0);
  EXPECT_EQ(s.ObjectCount(), 0);  // no markers registered: nothing looked at

  s.AddMarker(MARK_BOOKMARK, 1, "BM:");
  s.AddMarker(MARK_WATERMARK, 2, "WM:");
  // Both sizes are set back to 0 so that this scan reads the real height, 792, which the marker's
  // y position is checked against.
  w = h = 0;
  EXPECT_EQ(s.Scan(pages[0], 3, w, h, tb, lr), 0);
  ASSERT_EQ(s.ObjectCount(), 2);
  WmfObject o;
  ASSERT_EQ(s.GetObject(1, o), 0);
  EXPECT_EQ(o.OBJTYPE, MARK_BOOKMARK);
  EXPECT_EQ(o.TEXTFIELD, "Totals");
  EXPECT_EQ(o.PAGENO, 3);
  // The marker was put at 1000, 2000 thousandths of an inch from the top left: 72 and 144 points.
  // PDF counts y from the bottom, so the height is turned round to 792 - 144 = 648.
  EXPECT_DOUBLE_EQ(o.XPOS, 72);
  EXPECT_DOUBLE_EQ(o.YPOS, 792 - 144);
  ASSERT_EQ(s.GetObject(2, o), 0);
  EXPECT_EQ(o.TEXTFIELD, "Draft");
  EXPECT_EQ(o.USER, 2);
  EXPECT_EQ(s.GetObject(3, o), -1);

  const klv::report::Page after = klv::report::read_page_file(pages[0]);
  std::vector<std::string> texts;
  for (const auto& item : after.items)
    if (auto* t = std::get_if<klv::report::TextRun>(&item)) texts.push_back(t->text);
  // Marker runs keep their length. The bookmark's 11 characters become 11 blanks, while the
  // watermark loses its prefix and keeps its text, so "WM:Draft" becomes "Draft" and three blanks,
  // 8 characters as before.
  EXPECT_EQ(texts, (std::vector<std::string>{"Page 1 body", "           ", "Draft   "}));

  double x = 0, y = 0;
  EXPECT_EQ(s.Scan(dir.file("missing"), 1, x, y, tb, lr), -1);
}

TEST(PdfMarks, StandardFontsBookmarksFromMarkersAndWatermarksOnChosenPages) {
  EXPECT_EQ(StandardFontName("9"), "Times New Roman Bold");
  EXPECT_EQ(StandardFontName("1"), "Courier New Bold");
  EXPECT_EQ(StandardFontName("14"), "Arial");
  EXPECT_EQ(StandardFontName("Verdana"), "Verdana");
  // Text that is not the number of a standard font comes back unchanged, and 0 is outside the
  // numbers.
  EXPECT_EQ(StandardFontName("0"), "0");

  PdfBookmarkList b;
  // Page 0 leaves the entry without a page. The first marker therefore fills this entry and
  // replaces its title, and the second marker for the same entry adds another one. Entry 3 does
  // not exist at that point, so it is refused.
  b.Add("Totals ", 0, 1);
  EXPECT_EQ(b.SetFromMarker("Vendor A", 1, 2, false), 0);  // no page yet: in place
  EXPECT_EQ(b.SetFromMarker("Vendor B", 1, 3, false), 0);  // has one: a new entry
  EXPECT_EQ(b.SetFromMarker("x", 3, 1, false), -1);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.BOOKMARKSQ[0].TITLE, "Vendor A");
  EXPECT_EQ(b.BOOKMARKSQ[1].PAGENUMBER, 3);

  PdfWatermarkList wl;
  PdfWatermarkDef d;
  d.NAMETEXT = "VOID";
  d.ANGLE = 0;
  d.PLACETYPE = 5;
  d.PAGENO = 0;  // only where a marker names it
  wl.WMQ.push_back(d);
  // The arguments are the definition's number, counted from 1, and the page. One definition
  // exists, so a single placement on page 2 is kept.
  wl.AddForPage(1, 2);
  wl.AddForPage(2, 2);  // no such definition
  ASSERT_EQ(wl.OUTPUTQ.size(), 1u);

  TempDir dir;
  const std::string pdf = make_pdf(dir, "a.pdf", 3);
  PdfTools t;
  t.OpenDocument(true, 0, {});
  ASSERT_EQ(t.ReadDocument(false, true, {}, pdf), 0);
  EXPECT_EQ(wl.Write(t), 0);
  EXPECT_EQ(b.Write(t), 0);
  ASSERT_EQ(t.WriteDocument(false, dir.file("marked.pdf"), -1, 2, false), 0);
  auto page_text = [&](int n) {
    const std::string k = std::to_string(n);
    return run({"pdftotext", "-f", k, "-l", k, dir.file("marked.pdf"), "-"});
  };
  EXPECT_EQ(page_text(1).find("VOID"), std::string::npos);
  EXPECT_NE(page_text(2).find("VOID"), std::string::npos) << page_text(2);
  EXPECT_EQ(page_text(3).find("VOID"), std::string::npos);
  const auto doc = klv::report::PdfDocument::read(dir.file("marked.pdf"));
  EXPECT_EQ(doc.bookmarks().size(), 2u);
}
