#pragma once
// The document tools: read an existing PDF, change it and write it. The check run cuts
// and joins check PDF files with them; the PDF generator finishes its output with them.
//
//   PdfTools t;
//   t.OpenDocument(true, 0, "");
//   t.ReadDocument(false, true, "", part);       // no password
//   t.SetTitle("Vendor List");
//   t.WriteDocument(false, target, -1, 2, 1);
//   t.Release();
//
// Codes handed through unchanged from the report's settings:
// - version: the high hex digit is the major, the low the minor version (0x14, 20, is
//   PDF 1.4; 0x17 is 1.7; 0x20 is 2.0);
// - page layout: 0 default, 1 single page, 2 one column, 3 two columns left, 4 two
//   columns right, 5 two pages left, 6 two pages right;
// - page mode: 0 default, 1 none, 2 outlines, 3 thumbnails, 4 full screen, 5 optional
//   content, 6 attachments;
// - viewer preferences, bits: 1 hide toolbar, 2 hide menu bar, 4 hide window controls,
//   8 fit window, 16 centre window, 32 show the title;
// - permissions: the PDF permission bits (4 print, 8 modify, 16 copy, 32 annotate,
//   256 fill forms, 512 accessibility, 1024 assemble, 2048 print at full quality).
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "klvap/pdf/PdfDocumentBase.hpp"

namespace klv::report {
class PdfDocument;
struct PdfBookmark;
struct PdfWatermark;
struct PdfAnnotation;
}  // namespace klv::report

namespace klvap {

// The largest overlay or 3D data file read; a larger one fails its step unread.
inline constexpr std::uintmax_t kMaxMarkFile = 64u * 1024 * 1024;

class PdfTools : public PdfDocumentBase {
 public:
  PdfTools();
  ~PdfTools() override;

  int Release() override;
  int OpenDocument(bool blankName, int unicode, std::string_view fileName);
  int ReadDocument(bool useStoredName, bool passwordOmitted, std::string_view password, std::string_view fileName);
  // ReadDocument of a file without a password, read whole into memory first
  // (klv::report::PdfDocument::read_whole): for a document read through once.
  int ReadWholeDocument(std::string_view fileName);
  int GetPagesCount();
  // Copies pages firstPage..lastPage (from 1; lastPage -1: the last) of `source` into this
  // document before page `position` (-1: at the end).
  int InsertPagesTo(PdfTools& source, int position, int firstPage, int lastPage);
  int Optimize(bool fonts, bool namedDests, bool streams);

  // Document information: 0 title, 1 subject, 2 author, 3 keywords, 4 creator. A blank
  // text removes the entry.
  int SetDocumentInfo(int code, std::string_view text);
  int SetTitle(std::string_view t) { return SetDocumentInfo(0, t); }
  int SetSubject(std::string_view t) { return SetDocumentInfo(1, t); }
  int SetAuthor(std::string_view t) { return SetDocumentInfo(2, t); }
  int SetKeywords(std::string_view t) { return SetDocumentInfo(3, t); }
  int SetCreator(std::string_view t) { return SetDocumentInfo(4, t); }

  int SetPdfVersion(std::int32_t version);
  int SetPageLayout(std::int32_t code);
  int SetPageMode(std::int32_t code);
  int SetViewerPreferences(std::int32_t flags);

  // Writes the document; without keepDocument the handle is given up. showCommand other
  // than -1 opens the file afterwards.
  int WriteDocument(bool useStoredName, std::string_view fileName, int showCommand, std::int32_t flags,
                    bool keepDocument);

  // Marks.
  int WriteBookmarks(const std::vector<klv::report::PdfBookmark>& bookmarks);
  int AddTextWatermark(const klv::report::PdfWatermark& mark);
  // A picture watermark (the mark's image_file, a PNG or JPEG of at most kMaxMarkFile
  // bytes): PDF_FAILED for a file that is missing, too large or no picture, or a picture
  // page other than 0; the document is then unchanged.
  int AddImageWatermark(const klv::report::PdfWatermark& mark);
  // The common settings of the annotations that follow: opacity 0 to 255, colour
  // 0x00BBGGRR, annotation flags, border width, border type (0 solid, 1 dashed, 2 beveled,
  // 3 inset, 4 underline), dash count and dash length. Needs no document.
  int SetAnnotsInfo(std::int32_t opacity, std::int32_t color, std::int32_t flags, std::int32_t borderWidth,
                    std::int32_t borderType, std::int32_t dashCount, std::int32_t dashArray);
  // One annotation of any kind, with the settings above; its page counts from 1.
  int AddAnnotation(const klv::report::PdfAnnotation& annotation);
  // Lays the pages of another PDF over this document's: pattern 0 the first n pages
  // (n the smaller page count), 1 every page with the overlay's last page repeated, 2
  // every page with the overlay started again; an overlay at least as long as the
  // document always takes pattern 0. Alignment: 0 lower left, 1 centred, 2 fitted to the
  // page. Another pattern, or a file that cannot be read, fails (PDF_NOT_SUPPORTED,
  // PDF_BAD_PASSWORD, PDF_FAILED); an overlay without pages changes nothing.
  int PlaceOverlay(std::string_view fileName, std::string_view password, std::int32_t pattern,
                   std::int32_t alignment);
  // Encryption: level 0 none; 2 AES 128, 3 AES 256, any other level the key length
  // given (128 or 256; the tools offer no other). Passwords without trailing blanks, at
  // most 255 characters.
  int EnableSecurity(std::int32_t level, std::int32_t keyLength, std::int32_t permissions,
                     std::string_view ownerPassword, std::string_view userPassword);

  // Signs the document when it is written, on `page` (from 1; -1 the last) in the
  // rectangle (left, top, right, bottom in points from the lower left; all 0: an
  // invisible signature), with the reason, location and contact shown to a reader.
  // SignWithCertificate takes a PEM file holding the certificate (and its chain) and the
  // private key, SignWithPfx a PKCS#12 file; each password opens its file and is never
  // kept or logged. A file that gives no key fails PDF_BAD_PASSWORD, a page outside the
  // document or an encrypted document PDF_NOT_SUPPORTED, a picture that cannot be read
  // PDF_FAILED. The field shows its picture (the image file, PNG or JPEG) and texts in a
  // frame as the flags say: 1 no texts (the picture fills the field), 2 no frame, 4 the
  // signer's name from the certificate and the date (klv::report::PdfSignature).
  int SignWithCertificate(std::string_view certFile, std::string_view password, std::int32_t page, double left,
                          double top, double right, double bottom, std::string_view reason,
                          std::string_view location, std::string_view contact, std::string_view imageFile,
                          std::int32_t flags);
  int SignWithPfx(std::string_view pfxFile, std::string_view password, std::int32_t page, double left, double top,
                  double right, double bottom, std::string_view reason, std::string_view location,
                  std::string_view contact, std::string_view imageFile, std::int32_t flags);

  // The document held (null without one).
  klv::report::PdfDocument* document() { return doc_.get(); }

 private:
  std::unique_ptr<klv::report::PdfDocument> doc_;
  // One step of the PDF tools: 0 when it runs through, -1 with `code` kept when it throws.
  template <class Step>
  int attempt(Step&& step, std::int32_t code = PDF_FAILED) {
    try {
      step();
    } catch (const std::exception&) {
      return fail(code);
    }
    return 0;
  }
  int read(bool useStoredName, const std::string& password, std::string_view fileName, bool whole);
  int sign(bool pfx, std::string_view file, std::string_view password, std::int32_t page, double left, double top,
           double right, double bottom, std::string_view reason, std::string_view location,
           std::string_view contact, std::string_view imageFile, std::int32_t flags);
  double annot_opacity_ = 1, annot_width_ = 0;
  std::int32_t annot_color_ = 0, annot_flags_ = 0, annot_border_ = 0, annot_dashes_ = 0, annot_dash_ = 0;
};

// The pairs (document page, overlay page), both from 1, that an overlay pattern gives;
// empty for a pattern other than 0, 1 and 2 (or no pages on either side).
std::vector<std::pair<int, int>> OverlayPages(int documentPages, int overlayPages, std::int32_t pattern);

}  // namespace klvap
