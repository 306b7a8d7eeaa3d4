#pragma once
// The document creator: builds a new PDF from page images, one page at a time. An image
// is a page file of a report run (one page each); it is drawn to cover the page it is
// placed on.
//
//   PdfCreator c;
//   c.NewDocument(true, "");
//   c.AddImageFile(pageFile);                    // IMAGECOUNT 1
//   c.NewPage(0, PDF_UNITS_POINTS, 612, 792, 0, 0);
//   c.PlaceImage(1, 0, 792, 612, 792);
//   c.EndPage();
//   c.WriteDocument(false, part, 0, -1);
//   c.Release();
#include <memory>
#include <vector>

#include "klvap/pdf/PdfDocumentBase.hpp"
#include "platform/report/page.hpp"

namespace klv::report {
class PdfCreator;
}

namespace klvap {

class PdfCreator : public PdfDocumentBase {
 public:
  PdfCreator();
  ~PdfCreator() override;

  std::uint8_t PAGEINIT = 0;
  std::uint8_t PAGEORIENTATION = 0;
  double PAGEWIDTH = 0, PAGEHEIGHT = 0;
  double PAGELRMARGIN = 0, PAGETBMARGIN = 0;
  std::int32_t LASTPAGEID = 0;
  // What "page N of M" texts on the pages show (the run's page count); 0: the pages
  // added to this document.
  std::int32_t PAGECOUNT = 0;

  int Release() override;
  virtual int NewDocument(bool blankName, std::string_view fileName);

  // Annotation defaults: opacity 0-255; kept for the document's annotations.
  int SetAnnotsInfo(int opacity, std::int32_t color, std::int32_t flags, double borderWidth, std::int32_t borderType,
                    std::int32_t dashCount, std::int32_t dashArray);
  // With compress 0 nothing changes; otherwise `text` decides whether page contents are
  // compressed (the image codes are the tools' own: pages are drawn as vectors).
  int SetCompression(int compress, int text, int ascii, int color, int jpegQuality, int indexed, int mono);
  int EnableLinkAnalyzer(int flag);
  // Fonts are always embedded as subsets; the options are checked and kept.
  int SetEmbeddingOptions(int allow, int force, int third);
  int ClearNoEmbedList();
  int SetFontEmbedding(std::string_view fontName, int type);

  // Loads a page file as an image (one image); IMAGECOUNT is 0 after a failure.
  int AddImageFile(std::string_view fileName);
  int GetImage(int index) const;

  int SetPageGeometry(int orientation, std::int32_t units, double width, double height, double lrMargin,
                      double tbMargin);
  int AddPage();
  int NewPage(int orientation, std::int32_t units, double width, double height, double lrMargin, double tbMargin);
  // Draws image `imageIndex` over the page being built, scaled to width × height points.
  int PlaceImage(int imageIndex, double x, double y, double width, double height);
  int EndPage();
  // Writes the document; showCommand other than -1 opens it afterwards.
  int WriteDocument(bool useStoredName, std::string_view fileName, std::int32_t flags, int showCommand);

  // Pages placed in the document so far.
  int pages() const;

  // The settings as kept (for the run's tests and diagnostics).
  bool compressed() const { return compress_; }
  int link_analyzer() const { return links_; }

 private:
  std::unique_ptr<klv::report::PdfCreator> doc_;
  std::vector<klv::report::Page> images_;
  bool compress_ = true;
  int links_ = 0;
  bool placed_ = false;
};

}  // namespace klvap
