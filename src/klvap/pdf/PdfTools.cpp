// The document tools: an existing PDF read, its pages inserted and counted, its
// information, version, layout, mode and viewer preferences set, bookmarks, watermarks,
// annotations and overlays added, and the document written (and shown) under its name.
#include "klvap/pdf/PdfTools.hpp"

#include "klvap/pdf/FileNameParts.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/report/image.hpp"
#include "platform/report/pdf_tools.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace klvap {

using klv::report::PdfDocument;

namespace {

// A set of switches read from a bit field: each switch on where its bit is set.
template <class Switches>
Switches from_bits(std::int32_t flags, std::initializer_list<std::pair<bool Switches::*, std::int32_t>> bits) {
  Switches s;
  for (const auto& [field, bit] : bits) s.*field = (flags & bit) != 0;
  return s;
}

}  // namespace

PdfTools::PdfTools() = default;
PdfTools::~PdfTools() = default;

int PdfTools::Release() {
  doc_.reset();
  Clear();
  return 0;
}

int PdfTools::OpenDocument(bool blankName, int unicode, std::string_view fileName) {
  LASTERRORCODE = 0;
  if (PDFDOC != 0) return refuse();
  doc_ = std::make_unique<PdfDocument>();
  PDFDOC = new_handle();
  UNICODE = static_cast<std::uint8_t>(unicode == 1 ? 1 : 0);
  FILENAME = blankName ? std::string() : std::string(fileName);
  return 0;
}

int PdfTools::ReadDocument(bool useStoredName, bool passwordOmitted, std::string_view password,
                           std::string_view fileName) {
  return read(useStoredName, passwordOmitted ? std::string() : std::string(password), fileName, false);
}

int PdfTools::ReadWholeDocument(std::string_view fileName) { return read(false, {}, fileName, true); }

int PdfTools::read(bool useStoredName, const std::string& password, std::string_view fileName, bool whole) {
  if (!begin()) return -1;
  if (!useStoredName) FILENAME = trimmed(fileName);
  if (trimmed(FILENAME).empty()) return refuse();
  try {
    *doc_ = whole ? PdfDocument::read_whole(FILENAME, password) : PdfDocument::read(FILENAME, password);
  } catch (const klv::report::PdfPasswordError&) {
    return fail(PDF_BAD_PASSWORD);
  } catch (const std::exception&) {
    return fail(PDF_FAILED);
  }
  return 0;
}

int PdfTools::GetPagesCount() {
  if (!begin()) return -1;
  return doc_->page_count();
}

int PdfTools::InsertPagesTo(PdfTools& source, int position, int firstPage, int lastPage) {
  if (!begin()) return -1;
  if (source.PDFDOC == 0) return refuse();
  const int count = source.doc_->page_count();
  const int last = lastPage == -1 ? count : lastPage;
  if (firstPage < 1 || last > count || last < firstPage) return refuse();
  if (position != -1 && (position < 1 || position > doc_->page_count())) return refuse();
  try {
    if (!doc_->insert_pages(*source.doc_, position, firstPage, last)) return refuse();
  } catch (const std::exception&) {
    return fail(PDF_FAILED);
  }
  return 0;
}

int PdfTools::Optimize(bool, bool, bool streams) {
  if (!begin()) return -1;
  // Fonts are embedded as subsets already and the documents carry no named
  // destinations; stream compression is what is left to do.
  if (streams) doc_->set_compression(true);
  return 0;
}

int PdfTools::SetDocumentInfo(int code, std::string_view text) {
  if (!begin()) return -1;
  auto info = doc_->info();
  const std::string t = utf8(trimmed(text));
  switch (code) {
    case 0: info.title = t; break;
    case 1: info.subject = t; break;
    case 2: info.author = t; break;
    case 3: info.keywords = t; break;
    case 4: info.creator = t; break;
    default: return refuse();
  }
  return attempt([&] { doc_->set_info(info); });
}

int PdfTools::SetPdfVersion(std::int32_t version) {
  if (!begin()) return -1;
  const int major = version / 16, minor = version % 16;
  if (!((major == 1 && minor <= 7) || (major == 2 && minor == 0))) return fail(PDF_NOT_SUPPORTED);
  doc_->set_version(std::to_string(major) + "." + std::to_string(minor));
  return 0;
}

int PdfTools::SetPageLayout(std::int32_t code) {
  if (!begin()) return -1;
  if (code < 0 || code > 6) return fail(PDF_NOT_SUPPORTED);
  doc_->set_page_layout(static_cast<klv::report::PdfPageLayout>(code));
  return 0;
}

int PdfTools::SetPageMode(std::int32_t code) {
  if (!begin()) return -1;
  if (code < 0 || code > 6) return fail(PDF_NOT_SUPPORTED);
  doc_->set_page_mode(static_cast<klv::report::PdfPageMode>(code));
  return 0;
}

int PdfTools::SetViewerPreferences(std::int32_t flags) {
  if (!begin()) return -1;
  using Prefs = klv::report::PdfViewerPreferences;
  doc_->set_viewer_preferences(from_bits<Prefs>(flags, {{&Prefs::hide_toolbar, 1}, {&Prefs::hide_menubar, 2},
                                                        {&Prefs::hide_window_ui, 4}, {&Prefs::fit_window, 8},
                                                        {&Prefs::center_window, 16}, {&Prefs::display_doc_title, 32}}));
  return 0;
}

int PdfTools::WriteDocument(bool useStoredName, std::string_view fileName, int showCommand, std::int32_t,
                            bool keepDocument) {
  if (!begin()) return -1;
  const std::string file = trimmed(useStoredName ? std::string_view(FILENAME) : fileName);
  if (file.empty()) return refuse();
  bool ok = true;
  try {
    doc_->write(file);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!keepDocument) {
    doc_.reset();
    PDFDOC = 0;
  }
  if (!ok) return refuse();  // a failed write reports -1, not the tools' code
  if (showCommand == -1) return 0;
  const klv::abc::BufferGuard keep(PDFDOC);  // the handle as it was, after the launch
  if (PDFDOC == 0) PDFDOC = new_handle();     // Launch needs a document; the file is written
  return Launch(showCommand, false, true, {}, file);
}

int PdfTools::WriteBookmarks(const std::vector<klv::report::PdfBookmark>& bookmarks) {
  if (!begin()) return -1;
  return attempt([&] { doc_->set_bookmarks(bookmarks); });
}

int PdfTools::AddTextWatermark(const klv::report::PdfWatermark& mark) {
  if (!begin()) return -1;
  return attempt([&] { doc_->add_watermark(mark); });
}

int PdfTools::AddImageWatermark(const klv::report::PdfWatermark& mark) {
  if (!begin()) return -1;
  std::error_code ec;
  const auto size = std::filesystem::file_size(mark.image_file, ec);
  if (mark.image_file.empty() || ec || size == 0 || size > kMaxMarkFile) return fail(PDF_FAILED);
  return attempt([&] { doc_->add_watermark(mark); });
}

int PdfTools::EnableSecurity(std::int32_t level, std::int32_t keyLength, std::int32_t permissions,
                             std::string_view ownerPassword, std::string_view userPassword) {
  if (!begin()) return -1;
  if (level == 0) return 0;
  const int bits = level == 2 ? 128 : level == 3 ? 256 : keyLength;
  if (bits != 128 && bits != 256) return fail(PDF_NOT_SUPPORTED);
  auto clip255 = [](std::string_view s) {
    std::string t(s);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.size() > 255) t.resize(255);
    return t;
  };
  using Rights = klv::report::PdfPermissions;
  const Rights p = from_bits<Rights>(
      permissions, {{&Rights::print, 4}, {&Rights::modify, 8}, {&Rights::copy, 16}, {&Rights::annotate, 32},
                    {&Rights::fill_forms, 256}, {&Rights::accessibility, 512}, {&Rights::assemble, 1024},
                    {&Rights::print_high_quality, 2048}});
  return attempt([&] { doc_->encrypt(utf8(clip255(userPassword)), utf8(clip255(ownerPassword)), p, bits); });
}

int PdfTools::SetAnnotsInfo(std::int32_t opacity, std::int32_t color, std::int32_t flags, std::int32_t borderWidth,
                            std::int32_t borderType, std::int32_t dashCount, std::int32_t dashArray) {
  LASTERRORCODE = 0;
  annot_opacity_ = std::clamp(opacity, 0, 255) / 255.0;
  annot_color_ = color;
  annot_flags_ = flags;
  annot_width_ = borderWidth;
  annot_border_ = borderType;
  annot_dashes_ = dashCount;
  annot_dash_ = dashArray;
  return 0;
}

int PdfTools::AddAnnotation(const klv::report::PdfAnnotation& annotation) {
  if (!begin()) return -1;
  klv::report::PdfAnnotation a = annotation;
  a.style.opacity = annot_opacity_;
  a.style.color = annot_color_;
  a.style.flags = annot_flags_;
  a.style.border_width = annot_width_;
  a.style.border_type = annot_border_;
  a.style.dash_count = annot_dashes_;
  a.style.dash = annot_dash_;
  return attempt([&] { doc_->add_annotation(a); });
}

std::vector<std::pair<int, int>> OverlayPages(int documentPages, int overlayPages, std::int32_t pattern) {
  std::vector<std::pair<int, int>> pairs;
  if (pattern < 0 || pattern > 2 || documentPages <= 0 || overlayPages <= 0) return pairs;
  if (overlayPages >= documentPages) pattern = 0;
  const int n = pattern == 0 ? std::min(documentPages, overlayPages) : documentPages;
  for (int page = 1; page <= n; ++page) {
    int over = page;
    if (page > overlayPages) over = pattern == 1 ? overlayPages : (page - 1) % overlayPages + 1;
    pairs.emplace_back(page, over);
  }
  return pairs;
}

int PdfTools::PlaceOverlay(std::string_view fileName, std::string_view password, std::int32_t pattern,
                           std::int32_t alignment) {
  if (!begin()) return -1;
  if (pattern < 0 || pattern > 2) return fail(PDF_NOT_SUPPORTED);
  const std::string file = trimmed(fileName);
  if (file.empty()) return refuse();
  std::error_code ec;
  // An overlay is a page or a few of a form; a file far beyond that is refused unread.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxMarkFile) return fail(PDF_FAILED);
  PdfTools overlay;
  overlay.OpenDocument(true, UNICODE, {});
  const bool omitted = trimmed(password).empty();
  if (overlay.ReadDocument(false, omitted, trimmed(password), file) != 0) return fail(overlay.LASTERRORCODE);
  const auto pairs = OverlayPages(doc_->page_count(), overlay.doc_->page_count(), pattern);
  if (pairs.empty()) return 0;
  std::vector<klv::report::PdfOverlayPlacement> placements;
  for (const auto& [page, over] : pairs) placements.push_back({page, over, alignment});
  return attempt([&] { doc_->place_overlay(*overlay.doc_, placements); });
}

int PdfTools::sign(bool pfx, std::string_view file, std::string_view password, std::int32_t page, double left,
                   double top, double right, double bottom, std::string_view reason, std::string_view location,
                   std::string_view contact, std::string_view imageFile, std::int32_t flags) {
  if (!begin()) return -1;
  const std::string name = trimmed(file);
  if (name.empty()) return refuse();
  const int count = doc_->page_count();
  const int at = page == -1 ? count : page;
  if (at < 1 || at > count || doc_->encrypting()) return fail(PDF_NOT_SUPPORTED);
  klv::report::PdfSignature s;
  s.source = pfx ? klv::report::PdfSignature::Source::Pkcs12 : klv::report::PdfSignature::Source::Pem;
  s.file = name;
  s.password = std::string(password);
  s.page = at;
  s.left = left, s.top = top, s.right = right, s.bottom = bottom;
  s.reason = utf8(trimmed(reason));
  s.location = utf8(trimmed(location));
  s.contact = utf8(trimmed(contact));
  s.image_file = trimmed(imageFile);
  s.flags = flags;
  if (!s.image_file.empty()) {
    // The picture of the signature's look: a picture file of a sensible size.
    std::error_code ec;
    const auto size = std::filesystem::file_size(s.image_file, ec);
    int w = 0, h = 0;
    if (ec || size == 0 || size > kMaxMarkFile || !klv::report::image_pixel_size(s.image_file, w, h))
      return fail(PDF_FAILED);
  }
  return attempt([&] { doc_->sign(s); }, PDF_BAD_PASSWORD);
}

int PdfTools::SignWithCertificate(std::string_view certFile, std::string_view password, std::int32_t page,
                                  double left, double top, double right, double bottom, std::string_view reason,
                                  std::string_view location, std::string_view contact, std::string_view imageFile,
                                  std::int32_t flags) {
  return sign(false, certFile, password, page, left, top, right, bottom, reason, location, contact, imageFile, flags);
}

int PdfTools::SignWithPfx(std::string_view pfxFile, std::string_view password, std::int32_t page, double left,
                          double top, double right, double bottom, std::string_view reason,
                          std::string_view location, std::string_view contact, std::string_view imageFile,
                          std::int32_t flags) {
  return sign(true, pfxFile, password, page, left, top, right, bottom, reason, location, contact, imageFile, flags);
}

}  // namespace klvap
