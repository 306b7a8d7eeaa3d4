#pragma once
// PDF documents: a creator that draws report pages into a new PDF (cairo), and tools that
// read, combine and finish PDF files (qpdf): page counts, page copies between documents,
// cutting and joining files, document information, viewer settings, bookmarks, text
// watermarks and encryption.
//
//   PdfCreator creator;                                   // pages from the run's page files
//   for (auto& f : files) creator.add_page_file(f, files.size());
//   creator.write(part);
//
//   PdfDocument doc = PdfDocument::read(part);            // finish it
//   PdfInfo info;
//   info.title = "Check Register";
//   doc.set_info(info);
//   doc.set_bookmarks({{"Checks", 1, 1}});
//   doc.write(target);
//
// Pages are counted from 1 everywhere. Fonts are always embedded, as subsets.
//
// This header is also read as C++17 (the tools' source is built so, for qpdf's headers).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>


typedef struct _cairo_surface cairo_surface_t;
class QPDF;

namespace klv::report {

struct Page;

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The file is encrypted and the password given does not open it.
class PdfPasswordError : public PdfError {
 public:
  using PdfError::PdfError;
};

// ---- creator ----------------------------------------------------------------------------

class PdfCreator {
 public:
  PdfCreator();   // a new document without pages; throws PdfError
  ~PdfCreator();
  PdfCreator(const PdfCreator&) = delete;
  PdfCreator& operator=(const PdfCreator&) = delete;

  // A paper of its own for every page, in points (1/72 inch; landscape exchanges the
  // sides): each page is scaled to cover it. Without one (the default, or after
  // clear_paper) every page keeps its own size.
  void set_paper(double width_points, double height_points, bool landscape = false);
  void clear_paper();
  // Compressed content streams (the default); off writes them plain.
  void set_compression(bool compress) { compress_ = compress; }

  // Adds a page; `page_count` is what "page N of M" texts show.
  void add_page(const Page& page, std::int32_t page_count);
  // The same from a page file (throws PageFileError for a damaged one).
  void add_page_file(const std::string& path, std::int32_t page_count);
  int pages() const { return pages_; }

  // Writes the document (throws PdfError; a document without pages is refused). The
  // creator is empty afterwards and can take new pages.
  void write(const std::string& path);

 private:
  void start();
  std::string temp_;
  cairo_surface_t* surface_ = nullptr;
  int pages_ = 0;
  bool compress_ = true;
  double paper_w_ = 0, paper_h_ = 0;
};

// ---- tools ------------------------------------------------------------------------------

struct PdfInfo {
  std::string title, author, subject, keywords, creator;  // UTF-8; empty: left out
  std::string producer;                                   // read only
};

struct PdfBookmark {
  std::string title;  // UTF-8
  int page = 1;       // from 1
  int level = 1;      // 1 top level; a higher level than the entry before nests under it
  bool operator==(const PdfBookmark& o) const { return title == o.title && page == o.page && level == o.level; }
};

enum class PdfPageLayout { Default, SinglePage, OneColumn, TwoColumnLeft, TwoColumnRight, TwoPageLeft, TwoPageRight };
enum class PdfPageMode { Default, UseNone, UseOutlines, UseThumbs, FullScreen, UseOC, UseAttachments };

struct PdfViewerPreferences {
  bool hide_toolbar = false, hide_menubar = false, hide_window_ui = false;
  bool fit_window = false, center_window = false, display_doc_title = false;
  bool operator==(const PdfViewerPreferences& o) const {
    return hide_toolbar == o.hide_toolbar && hide_menubar == o.hide_menubar && hide_window_ui == o.hide_window_ui &&
           fit_window == o.fit_window && center_window == o.center_window && display_doc_title == o.display_doc_title;
  }
};

struct PdfPermissions {
  bool print = true;               // at all
  bool print_high_quality = true;  // at full resolution (else low resolution only)
  bool modify = true;
  bool copy = true;                // extract text and graphics
  bool annotate = true;            // annotations and form fields
  bool fill_forms = true;
  bool accessibility = true;
  bool assemble = true;            // insert, rotate, delete pages
  bool operator==(const PdfPermissions& o) const {
    return print == o.print && print_high_quality == o.print_high_quality && modify == o.modify && copy == o.copy &&
           annotate == o.annotate && fill_forms == o.fill_forms && accessibility == o.accessibility &&
           assemble == o.assemble;
  }
};

// Text or a picture stamped over the pages, centred, turned by `angle` degrees.
struct PdfWatermark {
  std::string text;                // Windows-1252
  double font_size = 48;           // points, Helvetica
  double angle = 45;
  double gray = 0.5;               // 0 black .. 1 white
  double opacity = 0.3;            // 0 .. 1
  int first_page = 1;
  int last_page = -1;              // -1: the last page
  // A picture in place of the text: a PNG or JPEG file and its page (from 0; those files
  // have one), drawn in a box of image_width by image_height points (0: the picture's own
  // size, a pixel a point), filling the box or, with keep_aspect, as large as fits in it
  // keeping its shape. A picture larger than the page is shrunk to fit it.
  std::string image_file;
  int image_page = 0;
  double image_width = 0, image_height = 0;
  bool keep_aspect = true;
};

// An annotation on a page. Rectangles and points are in points from the page's lower
// left corner; colours are 0x00BBGGRR.
enum class PdfAnnotationKind { ThreeD = 1, GoTo = 2, Launch = 3, Line = 4, Link = 5, Text = 6 };

struct PdfAnnotationStyle {
  double opacity = 1;        // 0 .. 1
  std::int32_t color = 0;
  std::int32_t flags = 0;    // the annotation flag bits (4 print, 2 hidden ...)
  double border_width = 1;
  std::int32_t border_type = 0;  // 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline
  std::int32_t dash_count = 0, dash = 0;  // dashed: `dash` points on, `dash` off (when dash_count > 0)
};

struct PdfAnnotation {
  PdfAnnotationKind kind = PdfAnnotationKind::Text;
  int page = 1;  // from 1
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string title, contents;  // UTF-8
  PdfAnnotationStyle style;
  // ThreeD: the scene's data and its format ("U3D" or "PRC").
  std::string data, data_format = "U3D";
  // GoTo: the page shown (from 1) and how: 0 /XYZ left top zoom, 1 /Fit, 2 /FitH top,
  // 3 /FitV left, 4 /FitR left bottom right top, 5 /FitB; v are the values in that order.
  int target_page = 1, mode = 0;
  double v[4] = {0, 0, 0, 0};
  // Launch: the file a viewer opens when the area is clicked (nothing is started here).
  std::string file, params;
  // Line: from (x1, y1) to (x2, y2); ending styles 0 none, 1 square, 2 circle, 3 diamond,
  // 4 open arrow, 5 closed arrow; interior colour -1 none.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int start_style = 0, end_style = 0;
  std::int32_t interior = -1;
  // Link: the address opened.
  std::string url;
  // Text: the icon, 0 Note, 1 Comment, 2 Key, 3 Help, 4 NewParagraph, 5 Paragraph, 6 Insert.
  int icon = 0;
};

// One overlay page laid over one page of the document (both from 1). Alignment 0 puts
// the overlay's lower left corner on the page's, 1 centres it, 2 fits it to the page.
struct PdfOverlayPlacement {
  int page = 1, overlay_page = 1, alignment = 0;
};

// A visible digital signature: the signer's key and certificate either from a PKCS#12
// file or from a PEM file holding the certificate (and chain) and the private key, each
// opened with its password (never kept beyond the signing, never logged).
struct PdfSignature {
  enum class Source { Pem, Pkcs12 } source = Source::Pkcs12;
  std::string file, password;
  int page = 1;  // from 1; -1 the last page
  double left = 0, top = 0, right = 0, bottom = 0;  // points from the lower left; empty: invisible
  std::string reason, location, contact;  // UTF-8
  // The field's look (a visible signature): a picture (PNG or JPEG, empty: none) and
  // these flags, any sum of them.
  std::string image_file;
  std::int32_t flags = 0;
  static constexpr std::int32_t NoTexts = 1;   // no texts: the picture fills the field
  static constexpr std::int32_t NoFrame = 2;   // no frame round the field
  static constexpr std::int32_t SignerAndDate = 4;  // "Digitally signed by" the certificate's name, and the date
};

class PdfDocument {
 public:
  PdfDocument();  // an empty document (no pages)
  ~PdfDocument();
  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;

  // Reads a file; `password` opens an encrypted one (the user's or the owner's).
  // Throws PdfPasswordError for a wrong or missing password, PdfError otherwise.
  static PdfDocument read(const std::string& path, const std::string& password = {});
  // The same, with the file read whole into memory first (up to 64 MiB; a larger file is
  // read as `read` reads it): for a document that is read through once, as finishing a
  // file does, it spares a seek and a read of the file for each object. The document then
  // holds the file's bytes until it is gone.
  static PdfDocument read_whole(const std::string& path, const std::string& password = {});

  int page_count() const;
  // Copies pages first..last of `source` (last -1: to its last page) before page
  // `position` of this document (-1: after the last). False, and nothing copied, when
  // first is below 1, last is beyond the source's pages or below first, or the position
  // is neither -1 nor a page of this document. The source may be this document.
  bool insert_pages(const PdfDocument& source, int position, int first, int last = -1);
  // Removes pages first..last; false when the range is not within the document.
  bool remove_pages(int first, int last);

  PdfInfo info() const;
  void set_info(const PdfInfo& info);  // each empty text removes its entry

  // Viewer settings kept in the document.
  PdfPageLayout page_layout() const;
  void set_page_layout(PdfPageLayout layout);
  PdfPageMode page_mode() const;
  void set_page_mode(PdfPageMode mode);
  PdfViewerPreferences viewer_preferences() const;
  void set_viewer_preferences(const PdfViewerPreferences& prefs);

  // The outline, flattened in order, each entry with its level.
  std::vector<PdfBookmark> bookmarks() const;
  // Replaces the whole outline; an entry naming a page that does not exist is refused
  // (PdfError) and nothing changes.
  void set_bookmarks(const std::vector<PdfBookmark>& bookmarks);

  // Stamps the mark on its pages; PdfError, and nothing changed, for a picture that cannot
  // be read (or a page of it that is not there).
  void add_watermark(const PdfWatermark& mark);

  // Adds an annotation with an appearance a viewer shows; PdfError for a page (or a
  // go-to target) that is not in the document, a 3D annotation without data, or an
  // empty rectangle.
  void add_annotation(const PdfAnnotation& annotation);
  // Lays pages of `overlay` over pages of this document as listed; PdfError, and nothing
  // changed, when a placement names a page that is not there.
  void place_overlay(const PdfDocument& overlay, const std::vector<PdfOverlayPlacement>& placements);

  // Signs the file when it is written: a PDF signature field holding a CMS detached
  // signature (SHA-256) over the whole file but the signature itself. A visible field shows
  // a frame, its picture left of its texts ("Digitally signed", the reason and the
  // location), as its flags say. Throws PdfError for a file or password that gives no key
  // and certificate, a picture that cannot be read, a page that is not in the document,
  // or an encrypted output (the two are not offered together).
  void sign(const PdfSignature& signature);
  bool signing() const { return signing_ != nullptr; }

  // Encrypts the file when written: AES with a 256-bit key (or 128), with the passwords
  // and what a user who opens it with the user password may do. An empty user password
  // opens the file without asking but the permissions still hold.
  void encrypt(const std::string& user_password, const std::string& owner_password,
               const PdfPermissions& permissions = {}, int key_bits = 256);
  // Whether the document as read is encrypted, and what it permits.
  bool encrypted() const;
  bool encrypting() const { return encryption_ != nullptr; }  // encrypt() was called
  PdfPermissions permissions() const;

  // The lowest PDF version the file declares ("1.7").
  void set_version(const std::string& version) { version_ = version; }
  void set_compression(bool compress) { compress_ = compress; }

  // Writes the document (throws PdfError). The document stays usable.
  void write(const std::string& path) const;

 private:
  static PdfDocument read_from(const std::string& path, const std::string& password, bool whole);
  std::shared_ptr<QPDF> pdf_;
  std::vector<std::shared_ptr<QPDF>> sources_;  // documents pages were copied from
  struct Encryption;
  std::unique_ptr<Encryption> encryption_;
  struct Signing;
  std::shared_ptr<Signing> signing_;
  void write_signed(const std::string& path) const;
  void add_picture_watermark(const PdfWatermark& mark, int first, int last);
  std::string version_;
  bool compress_ = true;
};

// Files.
int pdf_page_count(const std::string& path, const std::string& password = {});
// All pages of the files, in order, into one file.
void join_pdf_files(const std::vector<std::string>& files, const std::string& target);
// Pages first..last (last -1: to the end) of a file into a file of their own; throws
// PdfError when the range is not within the file.
void cut_pdf_file(const std::string& source, int first, int last, const std::string& target);

}  // namespace klv::report
