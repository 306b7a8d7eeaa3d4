// Annotations and overlays of a finished document, read back with qpdf and poppler.
#include <cairo.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <regex>

#include "klvap/pdf/PdfCreator.hpp"
#include "klvap/pdf/PdfMarks.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvap/pdf/WmfMarkerScanner.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "pdf_fixture.hpp"
#include "platform/report/pdf_tools.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klvap;
using namespace pdftest;

namespace {

// A PDF of `n` letter pages reading "<word> 1", "<word> 2"...
std::string make_pdf(const TempDir& dir, const std::string& name, int n, const std::string& word) {
  PdfCreator c;
  EXPECT_EQ(c.NewDocument(true, {}), 0);
  for (int k = 1; k <= n; ++k) {
    klv::report::Page p;
    p.width = 8500;
    p.height = 11000;
    klv::report::TextRun t;
    t.x = 1000;
    // Overlay forms carry their text at 5 inches down and other pages at 1 inch, so both can be
    // read from one page after an overlay.
    t.y = word == "Form" ? 5000 : 1000;
    t.text = word + " " + std::to_string(k);
    p.items.push_back(t);
    const std::string f = dir.file(name + std::to_string(k) + ".klvpage");
    klv::report::write_page_file(f, p);
    EXPECT_EQ(c.AddImageFile(f), 0);
    EXPECT_EQ(c.NewPage(0, PDF_UNITS_POINTS, 612, 792, 0, 0), 0);
    EXPECT_EQ(c.PlaceImage(1, 0, 792, 612, 792), 0);
    EXPECT_EQ(c.EndPage(), 0);
  }
  const std::string path = dir.file(name);
  EXPECT_EQ(c.WriteDocument(false, path, 0, -1), 0);
  c.Release();
  return path;
}

std::string page_text(const std::string& pdf, int n) {
  const std::string k = std::to_string(n);
  return run({"pdftotext", "-f", k, "-l", k, pdf, "-"});
}

// The annotation dictionaries of page `n` as qpdf shows them: the page object from
// qpdf's JSON, its /Annots entries, each object then shown on its own.
std::vector<std::string> annotations(const std::string& pdf, int n) {
  const std::string json = run({"qpdf", "--json", "--json-key=pages", pdf});
  std::vector<std::string> pages;
  const std::regex page_re("\"object\": \"(\\d+) 0 R\"");
  for (std::sregex_iterator i(json.begin(), json.end(), page_re), e; i != e; ++i) pages.push_back((*i)[1]);
  std::vector<std::string> out;
  // A page number outside the document gives an empty list, the same answer as a page without
  // annotations. Tests that expect annotations therefore check the size before they index.
  if (n < 1 || n > static_cast<int>(pages.size())) return out;
  const std::string page = run({"qpdf", "--show-object=" + pages[static_cast<std::size_t>(n - 1)], pdf});
  std::smatch m;
  // Matches an /Annots array written inside the page object. The references are then followed in
  // array order, which is the order the tests use to tell the annotations of a page apart.
  if (!std::regex_search(page, m, std::regex("/Annots \\[([^\\]]*)\\]"))) return out;
  const std::string list = m[1];
  const std::regex ref_re("(\\d+) 0 R");
  for (std::sregex_iterator i(list.begin(), list.end(), ref_re), e; i != e; ++i)
    out.push_back(run({"qpdf", "--show-object=" + (*i)[1].str(), pdf}));
  return out;
}

// A document read and ready to be marked, signed or overlaid. The constructor uses EXPECT because
// the ASSERT macros return from their function with a value-less return and cannot be used in a
// constructor.
struct Opened {
  PdfTools t;
  explicit Opened(const std::string& pdf) {
    t.OpenDocument(true, 0, {});
    EXPECT_EQ(t.ReadDocument(false, true, {}, pdf), 0);
  }
};

}  // namespace

namespace {

// A self-signed certificate and its key, made here with OpenSSL: "id.pem" (certificate
// and key, the key encrypted with "pem-pw") and "id.pfx" (PKCS#12, "pfx-pw"). Nothing of
// it is kept beyond the test's folder.
void make_identity(const TempDir& dir) {
  // One deleter with an overload for each handle type, so that an ASSERT that returns early still
  // frees what was made so far.
  struct Free {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(X509* c) const { X509_free(c); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<EVP_PKEY, Free> key(EVP_RSA_gen(2048));
  ASSERT_TRUE(key);
  std::unique_ptr<X509, Free> cert(X509_new());
  ASSERT_TRUE(cert);
  // The version field counts from zero, so 2 means an X.509 version 3 certificate.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  // Valid from now for two days, 172800 seconds, which leaves room for a slow run without a fixed
  // end date.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 60 * 60);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test Signer"), -1, -1,
                             0);
  // Using the subject as issuer makes the certificate self-signed. All fields have to be in place
  // before X509_sign, because the signature covers them.
  X509_set_issuer_name(cert.get(), name);
  ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);
  {
    // The inner block closes the PEM file, and so flushes it, before the PKCS#12 file is made.
    std::unique_ptr<FILE, Free> pem(std::fopen(dir.file("id.pem").c_str(), "wb"));
    ASSERT_TRUE(pem);
    std::string pw = "pem-pw";
    ASSERT_EQ(PEM_write_X509(pem.get(), cert.get()), 1);
    // The password is passed directly and the callback is null, so OpenSSL does not ask for it on
    // the terminal.
    ASSERT_EQ(PEM_write_PrivateKey(pem.get(), key.get(), EVP_aes_256_cbc(),
                                   reinterpret_cast<unsigned char*>(pw.data()), static_cast<int>(pw.size()), nullptr,
                                   nullptr),
              1);
  }
  // The zeros choose OpenSSL's default algorithms and iteration counts.
  std::unique_ptr<PKCS12, Free> p12(
      PKCS12_create("pfx-pw", "Test Signer", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0));
  ASSERT_TRUE(p12);
  std::unique_ptr<FILE, Free> pfx(std::fopen(dir.file("id.pfx").c_str(), "wb"));
  ASSERT_TRUE(pfx);
  ASSERT_EQ(i2d_PKCS12_fp(pfx.get(), p12.get()), 1);
}

}  // namespace

TEST(PdfAnnotationList, EachKindIsWrittenWithItsRectangleAndAction) {
  TempDir dir;
  const std::string pdf = make_pdf(dir, "doc.pdf", 3, "Page");
  const std::string scene = dir.file("scene.u3d");
  // The length is given because the data holds a zero byte, at which a plain C string would end: 3
  // letters, the zero and 11 more characters make 15.
  std::ofstream(scene, std::ios::binary) << std::string("U3D\0scene-bytes", 15);
  std::ofstream(dir.file("empty.u3d"));
  std::ofstream(dir.file("huge.u3d"));  // beyond the size read, without its bytes on disk
  std::filesystem::resize_file(dir.file("huge.u3d"), kMaxMarkFile + 1);

  PdfAnnotationList l;
  l.Construct();
  // These settings apply to the annotations added below. Colours have red in the lowest byte, so
  // 0x0000FF is written as "/C [ 1 0 0 ]" and the line's 0x00FF00 as "/IC [ 0 1 0 ]".
  l.SetInfo(255, 0x0000FF, 4, 2, 1, 1, 3);  // red, printed, dashed border
  // An annotation with a page gives its rectangle as left, top, right, bottom. PDF wants the lower
  // left corner first, so {100, 700, 130, 670} is written as "100 670 130 700". The blank after
  // "Checked" is trimmed.
  l.AddTextAnnotation("n1", 1, {100, 700, 130, 670}, "Clerk", "Checked ", 2);
  l.AddLink("l1", 2, {50, 500, 250, 480}, "", "", "https://example.com/ap");
  // Page -1 stands for the document's last page, here page 3.
  l.AddGotoAction("g1", -1, {50, 400, 150, 380}, "", "", 1, 1, 0, 0, 0, 0);
  l.AddLaunchAction("x1", 1, {300, 300, 400, 280}, "", "", "/bin/false", "--now", 0);
  l.AddLineAnnotation("ln", 2, {10, 200, 210, 100}, "", "", 10, 100, 0, 210, 200, 5, 0x00FF00);
  l.Add3DAnnotation("3d", 3, {100, 300, 300, 100}, "", "", 0, scene, "U3D");
  l.Add3DAnnotation("bad", 3, {0, 50, 50, 0}, "", "", 0, dir.file("empty.u3d"), "U3D");
  l.Add3DAnnotation("huge", 3, {0, 50, 50, 0}, "", "", 0, dir.file("huge.u3d"), "U3D");
  l.Add3DAnnotation("none", 3, {0, 50, 50, 0}, "", "", 0, dir.file("missing.u3d"), "U3D");
  // An entry on page 0 waits for a placement. None is made for it, so it counts in the list but
  // does not appear in the file.
  l.AddTextAnnotation("only-placed", 0, {0, 0, 0, 0}, "", "placed", 0);
  EXPECT_EQ(l.Count(), 10);

  Opened o(pdf);
  // The empty, oversized and missing 3D files fail their annotations alone.
  EXPECT_EQ(l.Write(o.t), -1);
  // One failed annotation makes the whole Write answer -1, yet the others are already in the
  // document and it can still be written. A caller must not take -1 to mean that nothing was
  // added.
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_FAILED);
  ASSERT_EQ(o.t.WriteDocument(false, dir.file("out.pdf"), -1, 2, false), 0);
  const std::string out = dir.file("out.pdf");

  const auto p1 = annotations(out, 1), p2 = annotations(out, 2), p3 = annotations(out, 3);
  ASSERT_EQ(p1.size(), 2u);
  ASSERT_EQ(p2.size(), 2u);
  ASSERT_EQ(p3.size(), 2u);  // the go-to on the last page and the one good 3D scene
  struct Case {
    std::string dict;
    std::vector<std::string> has;
  } cases[] = {
      {p1[0], {"/Subtype /Text", "/Name /Key", "/Rect [ 100 670 130 700 ]", "(Checked)", "(Clerk)", "/F 4",
               "/C [ 1 0 0 ]", "/S /D", "/AP"}},
      {p1[1], {"/Subtype /Link", "/S /Launch", "(/bin/false)", "(--now)"}},
      {p2[0], {"/Subtype /Link", "/S /URI", "(https://example.com/ap)", "/Rect [ 50 480 250 500 ]"}},
      {p2[1], {"/Subtype /Line", "/L [ 10 100 210 200 ]", "/LE [ /None /ClosedArrow ]", "/IC [ 0 1 0 ]"}},
      {p3[0], {"/Subtype /Link", "/S /GoTo", "/Fit"}},
      {p3[1], {"/Subtype /3D", "/3DD", "/Rect [ 100 100 300 300 ]"}},
  };
  for (const auto& c : cases)
    for (const auto& h : c.has) EXPECT_NE(c.dict.find(h), std::string::npos) << h << " in " << c.dict;
  // The scene's data is in the file as given.
  const std::string scene_ref = std::regex_replace(p3[1], std::regex("[\\s\\S]*/3DD (\\d+) 0 R[\\s\\S]*"), "$1");
  // The stream is read back decoded and compared byte for byte, so compression in the file does
  // not matter but a cut at the zero byte would show.
  EXPECT_EQ(run({"qpdf", "--show-object=" + scene_ref, "--filtered-stream-data", out}),
            std::string("U3D\0scene-bytes", 15));
}

TEST(PdfAnnotationList, MarkerPlacementsTakeTheirXAndYOnlyWhenGiven) {
  PdfAnnotationList l;
  l.AddLink("a", 0, {40, 600, 100, 20}, "", "", "https://example.com");  // 100 wide, 20 high
  // The arguments are the entry, the page, y and then x. A coordinate not above zero is taken from
  // the entry. Here x is 100 and the entry is 100 wide, 20 high with its top at 600, which gives
  // "100 580 200 600" on page 2.
  l.AddPlaced(1, 2, 0, 100);     // x only: left from the marker, top from the entry
  l.AddPlaced(1, 1, 300, 0);     // y only
  l.AddPlaced(1, 0, 300, 100);   // no page: not kept
  l.AddPlaced(2, 1, 300, 100);   // no such entry
  l.AddPlaced(1, 3, -5, -5);     // negative x and y read as not given
  // Five placements were tried and two refused: the one for page 0 and the one for entry 2, which
  // does not exist.
  ASSERT_EQ(l.OUTPUTQ.size(), 3u);

  TempDir dir;
  const std::string pdf = make_pdf(dir, "doc.pdf", 3, "Page");
  Opened o(pdf);
  EXPECT_EQ(l.Write(o.t), 0);
  ASSERT_EQ(o.t.WriteDocument(false, dir.file("out.pdf"), -1, 2, false), 0);
  const std::string out = dir.file("out.pdf");
  struct Case {
    int page;
    std::string rect;
  } cases[] = {{1, "/Rect [ 40 280 140 300 ]"}, {2, "/Rect [ 100 580 200 600 ]"}, {3, "/Rect [ 40 580 140 600 ]"}};
  for (const auto& c : cases) {
    const auto a = annotations(out, c.page);
    ASSERT_EQ(a.size(), 1u) << c.page;
    EXPECT_NE(a[0].find(c.rect), std::string::npos) << c.page << ": " << a[0];
  }
}

TEST(PdfTools, OverlayPatternsRepeatOrRestartTheOverlayPages) {
  struct Case {
    // Pattern 0 uses each overlay page once, pattern 1 goes on with the last overlay page, and
    // pattern 2 starts again from the first. For 5 pages and a 2-page overlay, pattern 1 gives 1,
    // 2, 2, 2, 2 and pattern 2 gives 1, 2, 1, 2, 1.
    int doc, overlay, pattern;
    std::vector<int> forms;  // the overlay page on each document page, 0 none
  } cases[] = {
      {5, 1, 1, {1, 1, 1, 1, 1}},
      {5, 1, 0, {1, 0, 0, 0, 0}},
      {5, 2, 1, {1, 2, 2, 2, 2}},
      {5, 2, 2, {1, 2, 1, 2, 1}},
      {2, 3, 2, {1, 2}},  // the overlay is long enough: pattern 0
  };
  for (const auto& c : cases) {
    // OverlayPages returns pairs of page numbers counted from 1 and leaves out pages without an
    // overlay, so the zeros set here stand for those.
    std::vector<int> got(static_cast<std::size_t>(c.doc), 0);
    for (const auto& [page, over] : OverlayPages(c.doc, c.overlay, c.pattern))
      got[static_cast<std::size_t>(page - 1)] = over;
    EXPECT_EQ(got, c.forms) << c.doc << "/" << c.overlay << " pattern " << c.pattern;
  }
  // An unknown pattern pairs no pages at all instead of falling back to another pattern.
  EXPECT_TRUE(OverlayPages(5, 2, 3).empty());

  TempDir dir;
  const std::string doc = make_pdf(dir, "doc.pdf", 5, "Page");
  const std::string form = make_pdf(dir, "form.pdf", 2, "Form");
  Opened o(doc);
  EXPECT_EQ(o.t.PlaceOverlay(form, "", 2, 1), 0);
  ASSERT_EQ(o.t.WriteDocument(false, dir.file("out.pdf"), -1, 2, false), 0);
  for (int k = 1; k <= 5; ++k) {
    const std::string text = page_text(dir.file("out.pdf"), k);
    EXPECT_NE(text.find("Page " + std::to_string(k)), std::string::npos) << text;
    // With pattern 2 the two form pages alternate: document pages 1, 3 and 5 carry form 1, pages 2
    // and 4 carry form 2. The page's own text must still be there beside it.
    EXPECT_NE(text.find("Form " + std::to_string(k % 2 == 1 ? 1 : 2)), std::string::npos) << k << ": " << text;
  }
}

TEST(PdfTools, AnOverlayThatCannotBeUsedFailsItsStepOnly) {
  TempDir dir;
  const std::string doc = make_pdf(dir, "doc.pdf", 2, "Page");
  const std::string form = make_pdf(dir, "form.pdf", 1, "Form");
  {
    klv::report::PdfDocument locked = klv::report::PdfDocument::read(form);
    locked.encrypt("user", "owner");
    locked.write(dir.file("locked.pdf"));
  }
  // Starts like a PDF but has no objects, so the failure comes from parsing and not from a look at
  // the header.
  std::ofstream(dir.file("junk.pdf")) << "%PDF-1.4 not really";
  std::filesystem::copy_file(form, dir.file("huge.pdf"));  // a good form grown past the size read
  std::filesystem::resize_file(dir.file("huge.pdf"), kMaxMarkFile + 1);
  Opened o(doc);
  // Each refusal is checked together with its code: an unknown pattern is not supported, a wrong
  // password has its own code, and a damaged or oversized file is a plain failure.
  EXPECT_EQ(o.t.PlaceOverlay(form, "", 3, 0), -1);
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_NOT_SUPPORTED);
  EXPECT_EQ(o.t.PlaceOverlay(dir.file("locked.pdf"), "wrong", 0, 0), -1);
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_BAD_PASSWORD);
  EXPECT_EQ(o.t.PlaceOverlay(dir.file("junk.pdf"), "", 0, 0), -1);
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_FAILED);
  EXPECT_EQ(o.t.PlaceOverlay(dir.file("huge.pdf"), "", 0, 0), -1);
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_FAILED);
  EXPECT_EQ(o.t.PlaceOverlay(dir.file("missing.pdf"), "", 0, 0), -1);
  // The same object accepts a good overlay after five refusals, so a refusal leaves the document
  // usable. The password is given with a trailing blank and still opens the file. Pattern 0 with a
  // one-page form marks page 1 and leaves page 2 alone.
  EXPECT_EQ(o.t.PlaceOverlay(dir.file("locked.pdf"), "user ", 0, 2), 0);
  ASSERT_EQ(o.t.WriteDocument(false, dir.file("out.pdf"), -1, 2, false), 0);
  EXPECT_NE(page_text(dir.file("out.pdf"), 1).find("Form 1"), std::string::npos);
  EXPECT_EQ(page_text(dir.file("out.pdf"), 2).find("Form"), std::string::npos);
  EXPECT_NE(page_text(dir.file("out.pdf"), 2).find("Page 2"), std::string::npos);
}

TEST(PdfReportGenerator, AnnotationMarkersOverlayAndSignatureReachTheFinishedFile) {
  TempDir dir;
  // An ASSERT inside a helper returns from the helper alone, so this wrapper is needed to stop the
  // test when no identity could be made.
  ASSERT_NO_FATAL_FAILURE(make_identity(dir));
  const std::string form = make_pdf(dir, "form.pdf", 1, "Form");
  const auto pages = make_pages(dir.path, 3);
  {
    klv::report::Page p = klv::report::read_page_file(pages[1]);
    klv::report::TextRun t;
    t.x = 1000;  // an inch in: 72 points
    t.y = 500;
    t.text = "AN:note";
    p.items.push_back(t);
    klv::report::write_page_file(pages[1], p);
  }
  klv::ui::ScriptDriver script;  // the run's status window, not shown
  PdfReportGenerator g;
  g.Construct();
  g.Open(false, dir.file("rep"));
  g.SetPaper(0, 0, std::nullopt, 0, 0);
  // An opacity of 128 out of 255 is written as "/CA 0.502". The colour 0xFF0000 has its high byte
  // set, which is blue, so the file says "/C [ 0 0 1 ]".
  EXPECT_EQ(g.SetAnnotationInfo(128, 0xFF0000, 4, 1, 0, 0, 0), 0);
  // Page 0 leaves the note to the marker. With no page, the last two numbers of the rectangle are
  // its width and height, 20 by 30.
  g.ANNOTATIONS->AddTextAnnotation("n", 0, {0, 700, 20, 30}, "", "Placed note", 0);
  // The number 1 links this marker to the first entry of the annotation list. The text "AN:note"
  // stands on page 2 alone, so that page gets the note and page 1 stays empty.
  g.WPAR->AddMarker(MARK_ANNOTATION, 1, "AN:");
  g.DOOVERLAY = 1;
  g.PDFOLVERLAYFILE = form;
  g.OVLPATTERN = 1;
  g.DSG.SOURCE = 2;
  g.DSG.PFXFILE = dir.file("id.pfx");
  g.DSG.PFXPASSWORD = "pfx-pw";
  EXPECT_EQ(g.Generate(pages, 0, 0, 0), 1);
  const std::string out = dir.file("rep.pdf");
  EXPECT_TRUE(annotations(out, 1).empty());
  const auto a = annotations(out, 2);
  ASSERT_EQ(a.size(), 1u);
  // The marker's 1000 thousandths of an inch give the left edge at 72 points in place of the
  // entry's 0.
  for (const char* h : {"/Subtype /Text", "(Placed note)", "/Rect [ 72 ", "/C [ 0 0 1 ]", "/CA 0.502"})
    EXPECT_NE(a[0].find(h), std::string::npos) << h << " in " << a[0];
  for (int k = 1; k <= 3; ++k) EXPECT_NE(page_text(out, k).find("Form 1"), std::string::npos) << k;
  EXPECT_NE(run({"pdfsig", out}).find("Signature is Valid"), std::string::npos);
  // The marker's text must be gone from the finished pages, since it is an instruction and not
  // content.
  EXPECT_EQ(pdftext(out).find("AN:"), std::string::npos);
  g.Destruct();
}


TEST(PdfTools, SignedFilesVerifyAndBreakWhenAByteChanges) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(make_identity(dir));
  const std::string doc = make_pdf(dir, "doc.pdf", 2, "Page");
  struct Case {
    bool pfx;
    std::string file, password;
  } cases[] = {{true, dir.file("id.pfx"), "pfx-pw"}, {false, dir.file("id.pem"), "pem-pw"}};
  for (const auto& c : cases) {
    Opened o(doc);
    // Both ways of signing take the same arguments, so one lambda lets the checks below run
    // unchanged for the PKCS#12 file and the PEM file.
    const auto sign = [&](const std::string& password, int page) {
      return c.pfx ? o.t.SignWithPfx(c.file, password, page, 300, 200, 500, 150, "Approved", "Denver", "ap@example.com",
                                     "", 0)
                   : o.t.SignWithCertificate(c.file, password, page, 300, 200, 500, 150, "Approved", "Denver",
                                             "ap@example.com", "", 0);
    };
    // The two refused attempts come before the good one on the same document. They must leave
    // nothing behind, which the single annotation found on page 2 later confirms.
    EXPECT_EQ(sign("wrong", -1), -1);
    EXPECT_EQ(o.t.LASTERRORCODE, PDF_BAD_PASSWORD);
    EXPECT_EQ(sign(c.password, 3), -1);
    EXPECT_EQ(o.t.LASTERRORCODE, PDF_NOT_SUPPORTED);
    // Page -1 puts the field on the last page, which is page 2 here.
    ASSERT_EQ(sign(c.password, -1), 0);
    const std::string out = dir.file(c.pfx ? "pfx.pdf" : "pem.pdf");
    ASSERT_EQ(o.t.WriteDocument(false, out, -1, 2, false), 0);
    const std::string report = run({"pdfsig", out});
    EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
    EXPECT_NE(report.find("Test Signer"), std::string::npos) << report;
    // The signature has to cover the file from start to end, not just an earlier part of it, so
    // that nothing can be appended unnoticed.
    EXPECT_NE(report.find("Total document signed"), std::string::npos) << report;
    EXPECT_EQ(annotations(out, 1).size(), 0u);
    ASSERT_EQ(annotations(out, 2).size(), 1u);
    EXPECT_NE(annotations(out, 2)[0].find("/FT /Sig"), std::string::npos);

    // One byte changed in the signed part: the digest no longer matches.
    std::string bytes;
    {
      std::ifstream in(out, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(bytes.find("/Location (Denver)"), std::string::npos);
    EXPECT_NE(bytes.find("/ContactInfo (ap@example.com)"), std::string::npos);
    const auto at = bytes.find("/Reason (Approved)");
    ASSERT_NE(at, std::string::npos);
    // "/Reason (" is 9 characters long, so this is the "A" of "Approved". Changing the letter's
    // case keeps the file's length and offsets, so the PDF still parses and the digest is what
    // fails.
    bytes[at + 9] = 'a';
    // The temporary stream is closed at the end of this statement, so pdfsig below reads a
    // complete file.
    std::ofstream(dir.file("changed.pdf"), std::ios::binary) << bytes;
    const std::string changed = run({"pdfsig", dir.file("changed.pdf")});
    EXPECT_EQ(changed.find("Signature is Valid"), std::string::npos) << changed;
    EXPECT_NE(changed.find("Digest Mismatch"), std::string::npos) << changed;
  }

  // Signing and encryption are not offered together.
  Opened o(doc);
  // Security is asked for first, and the signature is then refused as not supported although the
  // identity and its password are good.
  ASSERT_EQ(o.t.EnableSecurity(3, 0, 4, "owner", ""), 0);
  EXPECT_EQ(o.t.SignWithPfx(dir.file("id.pfx"), "pfx-pw", 1, 0, 0, 0, 0, "", "", "", "", 0), -1);
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_NOT_SUPPORTED);
}

namespace {

// A picture file of w by h pixels: opaque blue, or half-transparent.
std::string make_picture(const TempDir& dir, const std::string& name, int w, int h, bool translucent) {
  // A new ARGB surface starts fully transparent, so painting at 0.5 leaves every pixel at half
  // alpha. The file then needs a soft mask in the PDF, which the opaque picture does not.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 0, 0, 1, translucent ? 0.5 : 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  const std::string path = dir.file(name);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}

// What qpdf shows of each page: its images ("13" for object 13 ...) from its JSON, and its
// drawing (the content streams joined) from its QDF form, where each content stream
// follows a "%% Contents for page n" line.
struct PageSeen {
  std::vector<std::string> images;
  std::string drawing;
};
std::vector<PageSeen> pages_seen(const TempDir& dir, const std::string& pdf) {
  const std::string json = run({"qpdf", "--json", "--json-key=pages", pdf});
  std::vector<PageSeen> out;
  // Takes the text of a page's "images" array up to the "label" key that follows it. The lazy
  // match stops at the first such place, so one match belongs to one page.
  const std::regex page_re("\"images\": \\[([\\s\\S]*?)\\],\\s*\"label\"");
  const std::regex image_re("\"object\": \"(\\d+) 0 R\"");
  for (std::sregex_iterator i(json.begin(), json.end(), page_re), e; i != e; ++i) {
    PageSeen p;
    const std::string images = (*i)[1];
    for (std::sregex_iterator r(images.begin(), images.end(), image_re), f; r != f; ++r) p.images.push_back((*r)[1]);
    out.push_back(std::move(p));
  }
  const std::string qdf = dir.file("seen.qdf");
  // The QDF form writes streams uncompressed and marks each content stream with its page, which
  // makes the drawing searchable as text. The file is overwritten by the next call, so it is read
  // in straight away.
  run({"qpdf", "--qdf", "--object-streams=disable", pdf, qdf});
  std::ifstream in(qdf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string marker = "%% Contents for page ";
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const std::size_t n = std::stoul(text.substr(at + marker.size()));
    const std::size_t begin = text.find("stream\n", at), end = text.find("endstream", at);
    // The 7 skips "stream" and its line break. A page can have several content streams, one of
    // them added by a mark, so they are joined in file order instead of replacing each other.
    if (n >= 1 && n <= out.size() && begin != std::string::npos && end != std::string::npos && begin < end)
      out[n - 1].drawing += text.substr(begin + 7, end - begin - 7);
  }
  return out;
}

}  // namespace

TEST(PdfWatermarkList, PictureWatermarksAreDrawnOnTheirPagesAtTheirSize) {
  TempDir dir;
  const std::string doc = make_pdf(dir, "doc.pdf", 3, "Page");
  const std::string picture = make_picture(dir, "logo.png", 40, 20, false);
  const std::string glass = make_picture(dir, "glass.png", 40, 20, true);
  std::ofstream(dir.file("not.png")) << "not a picture";
  // The document before any mark, used as the base for counting images: a page that shows the
  // watermark must have one more than here.
  const auto before = pages_seen(dir, doc);
  struct Case {
    const char* name;
    std::string file;
    std::int32_t place, page, marker_page;  // marker_page: a watermark marker on that page (0 none)
    std::int32_t width, height, image_page;
    bool keep;
    std::vector<int> on;  // the pages that show it
    std::string size;     // the size it is drawn at, as the drawing says it
    bool mask;            // drawn through a soft mask
  };
  // The picture is 40 by 20 pixels, drawn at one point a pixel when no size is given. Keeping its
  // 2 to 1 shape, a box of 100 by 100 gives 100 x 50 and a width of 80 gives 80 x 40. A box of
  // 1224 by 612 is twice as wide as the page, so it is halved to 612 x 306.
  const Case cases[] = {
      {"every page at its own size", picture, 0, 0, 0, 0, 0, 0, true, {1, 2, 3}, "40.0000 0 0 20.0000", false},
      {"the last page, fitted in its box keeping its shape", picture, 5, -1, 0, 100, 100, 0, true, {3},
       "100.0000 0 0 50.0000", false},
      {"where its marker is, filling its box", picture, 5, 0, 2, 100, 100, 0, false, {2}, "100.0000 0 0 100.0000",
       false},
      {"a width alone keeps the shape", picture, 5, 1, 0, 80, 0, 0, false, {1}, "80.0000 0 0 40.0000", false},
      {"larger than the page, shrunk to it", picture, 5, 1, 0, 1224, 612, 0, true, {1}, "612.0000 0 0 306.0000",
       false},
      {"its transparency kept", glass, 5, 1, 0, 0, 0, 0, true, {1}, "40.0000 0 0 20.0000", true},
      {"not a picture", dir.file("not.png"), 0, 0, 0, 0, 0, 0, true, {}, "", false},
      {"a missing file", dir.file("missing.png"), 0, 0, 0, 0, 0, 0, true, {}, "", false},
      {"a picture page that is not there", picture, 0, 0, 0, 0, 0, 1, true, {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfWatermarkList wl;
    PdfWatermarkDef text;  // a text watermark of the same list is written whatever the picture does
    text.NAMETEXT = "DRAFT";
    text.ANGLE = 0;
    wl.WMQ.push_back(text);
    PdfWatermarkDef d;
    d.WMKTYPE = 1;
    // The file name is padded with blanks to show that they are trimmed before the file is opened.
    d.NAMETEXT = c.file + "   ";
    d.PLACETYPE = c.place;
    d.PAGENO = c.page;
    d.IMAGEWIDTH = c.width;
    d.IMAGEHEIGHT = c.height;
    d.IMAGEPAGE = c.image_page;
    d.KEEPASPECT = c.keep ? 1 : 0;
    d.ANGLE = 0;
    d.OPACITY = 40;
    wl.WMQ.push_back(d);
    // The picture is the second definition in the list, after the text, so the marker names number
    // 2.
    if (c.marker_page != 0) wl.AddForPage(2, c.marker_page);
    Opened o(doc);
    // A case without pages is one where the picture cannot be used. Write then answers -1, but the
    // document is still written and the text watermark must be on all three pages.
    const bool fails = c.on.empty();
    EXPECT_EQ(wl.Write(o.t), fails ? -1 : 0);
    if (fails) {
      EXPECT_EQ(o.t.LASTERRORCODE, PDF_FAILED);
    }
    const std::string out = dir.file("marked.pdf");
    ASSERT_EQ(o.t.WriteDocument(false, out, -1, 2, false), 0);
    const auto pages = pages_seen(dir, out);
    const std::string texts = run({"pdftotext", out, "-"});
    ASSERT_EQ(pages.size(), 3u);
    // pdftotext ends each page with a form feed, so three of them mean three pages. The loop below
    // cuts the text at these to look at one page at a time.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), '\f'), 3);  // DRAFT on each of the three pages:
    for (std::size_t at = 0, n = 0; n < 3; ++n, at = texts.find('\f', at) + 1)
      EXPECT_NE(texts.substr(at, texts.find('\f', at) - at).find("DRAFT"), std::string::npos) << "page " << n + 1;
    for (int n = 1; n <= 3; ++n) {
      const PageSeen& p = pages[static_cast<std::size_t>(n - 1)];
      const bool shown = std::find(c.on.begin(), c.on.end(), n) != c.on.end();
      // The picture is drawn straight after its matrix, so this text shows the drawing itself and
      // not just an image listed among the page's resources.
      EXPECT_EQ(p.drawing.find("cm /KLVWatermarkImage") != std::string::npos, shown) << "page " << n;
      // Pages drawn from a picture hold one image already; the watermark adds one.
      const std::size_t images = before[static_cast<std::size_t>(n - 1)].images.size();
      EXPECT_EQ(p.images.size(), images + (shown ? 1 : 0)) << "page " << n;
      if (shown) {
        // The blank after the size makes sure that the last number ends there and is not the start
        // of a longer one.
        EXPECT_NE(p.drawing.find(c.size + " "), std::string::npos) << "page " << n << "\n" << p.drawing;
        const std::string image = run({"qpdf", "--show-object=" + p.images.back(), out});
        // The image keeps its own 40 by 20 pixels whatever size it is drawn at; the scaling is in
        // the matrix alone.
        EXPECT_NE(image.find("/Width 40"), std::string::npos) << image;
        EXPECT_NE(image.find("/Height 20"), std::string::npos) << image;
        EXPECT_EQ(image.find("/SMask") != std::string::npos, c.mask) << image;
      }
    }
  }
}

TEST(PdfTools, ASignaturesPictureAndFlagsAreDrawnAndItStillVerifies) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(make_identity(dir));
  const std::string doc = make_pdf(dir, "doc.pdf", 1, "Page");
  const std::string picture = make_picture(dir, "hand.png", 60, 30, true);
  std::ofstream(dir.file("not.png")) << "not a picture";
  struct Case {
    const char* name;
    std::string image;
    std::int32_t flags;
    std::vector<std::string> shown, not_shown;  // in the field's drawing
  };
  // In the drawing, "re S" is the frame, "Tj" a line of text and "Do Q" the picture. Flags 1 and 2
  // together remove the texts and the frame, and flag 4 puts the signer's name into the first line
  // and adds the date. The date is matched by its first digits so that the test does not depend on
  // the day.
  const Case cases[] = {
      {"texts in a frame", "", 0, {"re S", "(Digitally signed) Tj", "(Approved) Tj", "(Denver) Tj"}, {"Do Q"}},
      {"the picture left of the texts", picture, 0, {"re S", "/Im1 Do Q", "(Digitally signed) Tj"}, {}},
      {"the picture alone, without a frame", picture, 1 | 2, {"/Im1 Do Q"}, {"re S", "Tj"}},
      {"the signer's name and the date", "", 4, {"(Digitally signed by Test Signer) Tj", "(Date: 20"},
       {"(Digitally signed) Tj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o(doc);
    ASSERT_EQ(o.t.SignWithPfx(dir.file("id.pfx"), "pfx-pw", 1, 300, 200, 500, 150, "Approved", "Denver",
                              "ap@example.com", c.image, c.flags),
              0);
    const std::string out = dir.file("signed.pdf");
    ASSERT_EQ(o.t.WriteDocument(false, out, -1, 2, false), 0);
    const std::string report = run({"pdfsig", out});
    EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
    const auto fields = annotations(out, 1);
    ASSERT_EQ(fields.size(), 1u);
    std::smatch m;
    // The field's /AP /N entry refers to the stream that draws it. Its number is captured here and
    // the stream is shown decoded below, so the texts and operators can be searched.
    ASSERT_TRUE(std::regex_search(fields[0], m, std::regex("/AP << /N (\\d+) 0 R >>"))) << fields[0];
    const std::string look = run({"qpdf", "--show-object=" + m[1].str(), "--filtered-stream-data", out});
    for (const auto& s : c.shown) EXPECT_NE(look.find(s), std::string::npos) << s << "\n" << look;
    for (const auto& s : c.not_shown) EXPECT_EQ(look.find(s), std::string::npos) << s << "\n" << look;
  }
  // A picture that cannot be read signs nothing.
  Opened o(doc);
  EXPECT_EQ(o.t.SignWithPfx(dir.file("id.pfx"), "pfx-pw", 1, 300, 200, 500, 150, "", "", "", dir.file("not.png"), 0),
            -1);
  EXPECT_EQ(o.t.LASTERRORCODE, PDF_FAILED);
  // After the refusal the document can still be written, and the file must not carry an empty
  // signature field that a reader could take for a signature.
  ASSERT_EQ(o.t.WriteDocument(false, dir.file("unsigned.pdf"), -1, 2, false), 0);
  EXPECT_EQ(annotations(dir.file("unsigned.pdf"), 1).size(), 0u);
}
