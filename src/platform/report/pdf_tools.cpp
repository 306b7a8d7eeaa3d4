// Built as C++17: qpdf's headers do not compile with clang in C++20 (an incomplete type in
// a constexpr destructor), so nothing here may need C++20.
#include "platform/report/pdf_tools.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>


namespace klv::report {

// ---- tools ------------------------------------------------------------------------------

struct PdfDocument::Encryption {
  std::string user, owner;
  PdfPermissions permissions;
  int key_bits = 256;
};

PdfDocument::PdfDocument() : pdf_(std::make_shared<QPDF>()) {
  pdf_->setSuppressWarnings(true);
  pdf_->emptyPDF();
}
PdfDocument::~PdfDocument() = default;
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;

PdfDocument PdfDocument::read(const std::string& path, const std::string& password) {
  PdfDocument doc;
  doc.pdf_ = std::make_shared<QPDF>();
  doc.pdf_->setSuppressWarnings(true);
  try {
    doc.pdf_->processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
  } catch (const QPDFExc& e) {
    if (e.getErrorCode() == qpdf_e_password) throw PdfPasswordError("The password does not open " + path + ".");
    throw PdfError("cannot read " + path + ": " + e.getMessageDetail());
  } catch (const std::exception& e) {
    throw PdfError("cannot read " + path + ": " + e.what());
  }
  return doc;
}

int PdfDocument::page_count() const { return static_cast<int>(QPDFPageDocumentHelper(*pdf_).getAllPages().size()); }

bool PdfDocument::insert_pages(const PdfDocument& source, int position, int first, int last) {
  auto src_pages = QPDFPageDocumentHelper(*source.pdf_).getAllPages();
  const int src_count = static_cast<int>(src_pages.size());
  if (last == -1) last = src_count;
  if (first < 1 || last > src_count || last < first) return false;
  QPDFPageDocumentHelper dest(*pdf_);
  auto dest_pages = dest.getAllPages();
  if (position != -1 && (position < 1 || position > static_cast<int>(dest_pages.size()))) return false;
  const bool same = source.pdf_ == pdf_;
  try {
    // Take the copies first, so a source that is this document is read as it was.
    std::vector<QPDFPageObjectHelper> copies;
    for (int n = first; n <= last; ++n) {
      QPDFPageObjectHelper p = src_pages[static_cast<std::size_t>(n - 1)];
      copies.push_back(same ? p.shallowCopyPage() : p);
    }
    for (auto& p : copies) {
      if (position == -1) {
        dest.addPage(p, false);
      } else {
        dest.addPageAt(p, true, dest_pages[static_cast<std::size_t>(position - 1)]);
      }
    }
  } catch (const std::exception& e) {
    throw PdfError(std::string("cannot copy the pages: ") + e.what());
  }
  if (!same) {
    sources_.push_back(source.pdf_);
    sources_.insert(sources_.end(), source.sources_.begin(), source.sources_.end());
  }
  return true;
}

bool PdfDocument::remove_pages(int first, int last) {
  QPDFPageDocumentHelper doc(*pdf_);
  auto pages = doc.getAllPages();
  if (first < 1 || last > static_cast<int>(pages.size()) || last < first) return false;
  for (int n = first; n <= last; ++n) doc.removePage(pages[static_cast<std::size_t>(n - 1)]);
  return true;
}

namespace {

const char* const INFO_KEYS[] = {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"};

QPDFObjectHandle info_dict(QPDF& pdf, bool create) {
  QPDFObjectHandle trailer = pdf.getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary() && create) {
    info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  return info;
}

std::string text_of(QPDFObjectHandle dict, const char* key) {
  if (!dict.isDictionary()) return {};
  QPDFObjectHandle v = dict.getKey(key);
  return v.isString() ? v.getUTF8Value() : std::string();
}

}  // namespace

PdfInfo PdfDocument::info() const {
  QPDFObjectHandle d = info_dict(*pdf_, false);
  return {text_of(d, "/Title"),   text_of(d, "/Author"),  text_of(d, "/Subject"),
          text_of(d, "/Keywords"), text_of(d, "/Creator"), text_of(d, "/Producer")};
}

void PdfDocument::set_info(const PdfInfo& info) {
  QPDFObjectHandle d = info_dict(*pdf_, true);
  const std::string* values[] = {&info.title, &info.author, &info.subject, &info.keywords, &info.creator};
  for (int i = 0; i < 5; ++i) {
    if (values[i]->empty()) {
      d.removeKey(INFO_KEYS[i]);
    } else {
      d.replaceKey(INFO_KEYS[i], QPDFObjectHandle::newUnicodeString(*values[i]));
    }
  }
}

namespace {

const char* const LAYOUTS[] = {"", "/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight", "/TwoPageLeft", "/TwoPageRight"};
const char* const MODES[] = {"", "/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen", "/UseOC", "/UseAttachments"};

template <class E, std::size_t N>
E name_to(QPDFObjectHandle v, const char* const (&names)[N]) {
  if (v.isName())
    for (std::size_t i = 1; i < N; ++i)
      if (v.getName() == names[i]) return static_cast<E>(i);
  return static_cast<E>(0);
}

void set_name(QPDFObjectHandle root, const char* key, const char* name) {
  if (*name) {
    root.replaceKey(key, QPDFObjectHandle::newName(name));
  } else {
    root.removeKey(key);
  }
}

const char* const PREFS[] = {"/HideToolbar", "/HideMenubar", "/HideWindowUI", "/FitWindow", "/CenterWindow", "/DisplayDocTitle"};

}  // namespace

PdfPageLayout PdfDocument::page_layout() const { return name_to<PdfPageLayout>(pdf_->getRoot().getKey("/PageLayout"), LAYOUTS); }
void PdfDocument::set_page_layout(PdfPageLayout layout) {
  set_name(pdf_->getRoot(), "/PageLayout", LAYOUTS[static_cast<int>(layout)]);
}
PdfPageMode PdfDocument::page_mode() const { return name_to<PdfPageMode>(pdf_->getRoot().getKey("/PageMode"), MODES); }
void PdfDocument::set_page_mode(PdfPageMode mode) { set_name(pdf_->getRoot(), "/PageMode", MODES[static_cast<int>(mode)]); }

PdfViewerPreferences PdfDocument::viewer_preferences() const {
  PdfViewerPreferences p;
  QPDFObjectHandle d = pdf_->getRoot().getKey("/ViewerPreferences");
  bool* flags[] = {&p.hide_toolbar, &p.hide_menubar, &p.hide_window_ui, &p.fit_window, &p.center_window, &p.display_doc_title};
  if (d.isDictionary())
    for (int i = 0; i < 6; ++i) {
      QPDFObjectHandle v = d.getKey(PREFS[i]);
      *flags[i] = v.isBool() && v.getBoolValue();
    }
  return p;
}

void PdfDocument::set_viewer_preferences(const PdfViewerPreferences& prefs) {
  const bool flags[] = {prefs.hide_toolbar, prefs.hide_menubar, prefs.hide_window_ui, prefs.fit_window, prefs.center_window, prefs.display_doc_title};
  QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
  bool any = false;
  for (int i = 0; i < 6; ++i)
    if (flags[i]) d.replaceKey(PREFS[i], QPDFObjectHandle::newBool(true)), any = true;
  if (any) {
    pdf_->getRoot().replaceKey("/ViewerPreferences", d);
  } else {
    pdf_->getRoot().removeKey("/ViewerPreferences");
  }
}

// ---- bookmarks --------------------------------------------------------------------------

namespace {

void flatten(std::vector<QPDFOutlineObjectHelper> items, int level, const std::map<QPDFObjGen, int>& page_numbers,
             std::vector<PdfBookmark>& out, int depth_left) {
  if (depth_left == 0) return;  // a damaged outline that loops
  for (auto& item : items) {
    PdfBookmark b;
    b.title = item.getTitle();
    b.level = level;
    QPDFObjectHandle page = item.getDestPage();
    auto it = page.isNull() ? page_numbers.end() : page_numbers.find(page.getObjGen());
    b.page = it == page_numbers.end() ? 0 : it->second;
    out.push_back(std::move(b));
    flatten(item.getKids(), level + 1, page_numbers, out, depth_left - 1);
  }
}

}  // namespace

std::vector<PdfBookmark> PdfDocument::bookmarks() const {
  std::map<QPDFObjGen, int> numbers;
  int n = 0;
  for (auto& p : QPDFPageDocumentHelper(*pdf_).getAllPages()) numbers[p.getObjectHandle().getObjGen()] = ++n;
  std::vector<PdfBookmark> out;
  QPDFOutlineDocumentHelper outlines(*pdf_);
  flatten(outlines.getTopLevelOutlines(), 1, numbers, out, 64);
  return out;
}

void PdfDocument::set_bookmarks(const std::vector<PdfBookmark>& bookmarks) {
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  for (const auto& b : bookmarks)
    if (b.page < 1 || b.page > static_cast<int>(pages.size()))
      throw PdfError("the bookmark \"" + b.title + "\" names page " + std::to_string(b.page) + ", which the document does not have");
  QPDFObjectHandle root = pdf_->getRoot();
  if (bookmarks.empty()) {
    root.removeKey("/Outlines");
    return;
  }
  QPDFObjectHandle outlines = pdf_->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  // A parent and its children so far.
  struct Open {
    QPDFObjectHandle node;
    std::vector<QPDFObjectHandle> kids;
    int level;
  };
  std::vector<Open> stack{{outlines, {}, 0}};
  std::vector<Open> done;
  auto close_top = [&] {
    Open o = std::move(stack.back());
    stack.pop_back();
    done.push_back(std::move(o));
  };
  for (const auto& b : bookmarks) {
    const int level = std::max(b.level, 1);
    // End the levels this entry does not belong to.
    while (stack.size() > 1 && stack.back().level >= level) close_top();
    QPDFObjectHandle item = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(b.title));
    item.replaceKey("/Parent", stack.back().node);
    QPDFObjectHandle dest = QPDFObjectHandle::newArray();
    dest.appendItem(pages[static_cast<std::size_t>(b.page - 1)].getObjectHandle());
    dest.appendItem(QPDFObjectHandle::newName("/Fit"));
    item.replaceKey("/Dest", dest);
    stack.back().kids.push_back(item);
    stack.push_back({item, {}, level});
  }
  while (!stack.empty()) close_top();
  // Link every node's children; counts are of the open descendants (all open).
  std::map<QPDFObjGen, int> counts;
  for (auto& o : done) {  // children are closed before their parents
    int count = 0;
    for (std::size_t i = 0; i < o.kids.size(); ++i) {
      QPDFObjectHandle k = o.kids[i];
      if (i > 0) k.replaceKey("/Prev", o.kids[i - 1]);
      if (i + 1 < o.kids.size()) k.replaceKey("/Next", o.kids[i + 1]);
      count += 1 + counts[k.getObjGen()];
    }
    if (!o.kids.empty()) {
      o.node.replaceKey("/First", o.kids.front());
      o.node.replaceKey("/Last", o.kids.back());
      o.node.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    }
    counts[o.node.getObjGen()] = count;
  }
  root.replaceKey("/Outlines", outlines);
}

// ---- watermarks -------------------------------------------------------------------------

namespace {

std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (c == '\r' || c == '\n') c = ' ';
    out += c;
  }
  return out + ")";
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

}  // namespace

void PdfDocument::add_watermark(const PdfWatermark& mark) {
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  const int count = static_cast<int>(pages.size());
  const int first = std::max(mark.first_page, 1);
  const int last = mark.last_page == -1 ? count : std::min(mark.last_page, count);
  if (mark.text.empty() || first > last) return;
  QPDFObjectHandle font = pdf_->makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle gs = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary());
  gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  gs.replaceKey("/ca", QPDFObjectHandle::newReal(std::clamp(mark.opacity, 0.0, 1.0), 3));
  gs.replaceKey("/CA", QPDFObjectHandle::newReal(std::clamp(mark.opacity, 0.0, 1.0), 3));
  const double rad = mark.angle * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // Helvetica's average advance is about half the size: near enough to centre the text.
  const double half_width = mark.text.size() * mark.font_size * 0.5 / 2;
  for (int n = first; n <= last; ++n) {
    QPDFPageObjectHelper page = pages[static_cast<std::size_t>(n - 1)];
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    for (const char* key : {"/Font", "/ExtGState"})
      if (!resources.getKey(key).isDictionary()) resources.replaceKey(key, QPDFObjectHandle::newDictionary());
    resources.getKey("/Font").replaceKey("/KLVWatermarkFont", font);
    resources.getKey("/ExtGState").replaceKey("/KLVWatermarkGS", gs);
    const auto box = page.getMediaBox().getArrayAsRectangle();
    const double cx = (box.llx + box.urx) / 2, cy = (box.lly + box.ury) / 2;
    // Start the text half its width back along its direction so its middle is the centre.
    const double x = cx - c * half_width + s * mark.font_size / 3;
    const double y = cy - s * half_width - c * mark.font_size / 3;
    const std::string content = "\nQ\nq /KLVWatermarkGS gs BT /KLVWatermarkFont " + number(mark.font_size) + " Tf " +
                                number(mark.gray) + " g " + number(c) + " " + number(s) + " " + number(-s) + " " +
                                number(c) + " " + number(x) + " " + number(y) + " Tm " + pdf_string(mark.text) +
                                " Tj ET Q\n";
    // The page's own drawing is closed in q ... Q so its state does not reach the mark.
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), content), false);
  }
}

// ---- encryption and writing -------------------------------------------------------------

void PdfDocument::encrypt(const std::string& user_password, const std::string& owner_password,
                          const PdfPermissions& permissions, int key_bits) {
  if (key_bits != 128 && key_bits != 256) throw PdfError("keys of 128 or 256 bits only");
  if (owner_password.empty()) throw PdfError("encryption needs an owner password");
  encryption_ = std::make_unique<Encryption>(Encryption{user_password, owner_password, permissions, key_bits});
}

bool PdfDocument::encrypted() const { return pdf_->isEncrypted(); }

PdfPermissions PdfDocument::permissions() const {
  PdfPermissions p;
  p.print = pdf_->allowPrintLowRes();
  p.print_high_quality = pdf_->allowPrintHighRes();
  p.modify = pdf_->allowModifyOther();
  p.copy = pdf_->allowExtractAll();
  p.annotate = pdf_->allowModifyAnnotation();
  p.fill_forms = pdf_->allowModifyForm();
  p.accessibility = pdf_->allowAccessibility();
  p.assemble = pdf_->allowModifyAssembly();
  return p;
}

void PdfDocument::write(const std::string& path) const {
  try {
    QPDFWriter w(*pdf_, path.c_str());
    if (compress_) {
      w.setCompressStreams(true);
      w.setObjectStreamMode(qpdf_o_generate);
    } else {
      w.setCompressStreams(false);
      w.setDecodeLevel(qpdf_dl_generalized);
    }
    if (!version_.empty()) w.setMinimumPDFVersion(version_);
    if (encryption_) {
      const auto& e = *encryption_;
      const PdfPermissions& p = e.permissions;
      const qpdf_r3_print_e print = !p.print ? qpdf_r3p_none : p.print_high_quality ? qpdf_r3p_full : qpdf_r3p_low;
      if (e.key_bits == 256) {
        w.setR6EncryptionParameters(e.user.c_str(), e.owner.c_str(), p.accessibility, p.copy, p.assemble, p.annotate,
                                    p.fill_forms, p.modify, print, true);
      } else {
        w.setR4EncryptionParametersInsecure(e.user.c_str(), e.owner.c_str(), p.accessibility, p.copy, p.assemble,
                                            p.annotate, p.fill_forms, p.modify, print, true, true);
      }
    }
    w.write();
  } catch (const std::exception& e) {
    throw PdfError("cannot write " + path + ": " + e.what());
  }
}

// ---- files ------------------------------------------------------------------------------

int pdf_page_count(const std::string& path, const std::string& password) {
  return PdfDocument::read(path, password).page_count();
}

void join_pdf_files(const std::vector<std::string>& files, const std::string& target) {
  PdfDocument out;
  for (const auto& f : files) {
    PdfDocument part = PdfDocument::read(f);
    if (part.page_count() > 0) out.insert_pages(part, -1, 1, -1);
  }
  if (out.page_count() == 0) throw PdfError("the files to join hold no pages");
  out.write(target);
}

void cut_pdf_file(const std::string& source, int first, int last, const std::string& target) {
  PdfDocument src = PdfDocument::read(source);
  PdfDocument out;
  if (!out.insert_pages(src, -1, first, last))
    throw PdfError("pages " + std::to_string(first) + " to " + std::to_string(last) + " are not in " + source);
  out.write(target);
}

}  // namespace klv::report
