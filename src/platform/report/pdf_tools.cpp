// Built as C++17: qpdf's headers do not compile with clang in C++20 (an incomplete type in
// a constexpr destructor), so nothing here may need C++20.
#include "platform/report/pdf_tools.hpp"

#include "platform/report/pdf_image.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>


namespace klv::report {

// ---- tools ------------------------------------------------------------------------------

struct PdfDocument::Encryption {
  // The user password may be empty; encrypt() insists on an owner password.
  std::string user, owner;
  PdfPermissions permissions;
  // 128 or 256, as checked by encrypt(); write() chooses the encryption method by it.
  int key_bits = 256;
};

// Starts as a valid document with no pages, ready for insert_pages(). Warnings are suppressed so
// that qpdf does not print them.
PdfDocument::PdfDocument() : pdf_(std::make_shared<QPDF>()) {
  pdf_->setSuppressWarnings(true);
  pdf_->emptyPDF();
}
// Defaulted here and not earlier, because destroying or moving the owned Encryption needs its
// complete type, which is defined above.
PdfDocument::~PdfDocument() = default;
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;

namespace {

// read_whole: files up to this size are read whole into memory, so the objects are found
// without a seek and a read of the file for each one (for a document read through once,
// reading lazily from the file spent more time in those calls than in the objects
// themselves). Larger files are read from the file.
constexpr std::uintmax_t kReadWholeLimit = 64u << 20;

// The file's bytes as an input source of their own, or none when the file is larger than
// the limit or cannot be read (the file is then opened as usual, which reports why).
std::shared_ptr<InputSource> whole_file(const std::string& path) {
  // Opened at its end, so that tellg() gives the size at once.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<std::uintmax_t>(size) > kReadWholeLimit) return nullptr;
  auto buffer = std::make_unique<Buffer>(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(buffer->getBuffer()), size)) return nullptr;
  // The `true` makes the input source the owner of the buffer, which is why the unique_ptr
  // releases it. QPDF reads objects from it on demand, so the bytes must live as long as the
  // source.
  return std::make_shared<BufferInputSource>(path, buffer.release(), true);
}

}  // namespace

PdfDocument PdfDocument::read(const std::string& path, const std::string& password) {
  return read_from(path, password, false);
}

PdfDocument PdfDocument::read_whole(const std::string& path, const std::string& password) {
  return read_from(path, password, true);
}

// Does the work for read() and read_whole(), which differ only in `whole`. Every failure comes out
// as a PdfError, except that a password that does not fit gives a PdfPasswordError, so callers can
// ask for another one.
PdfDocument PdfDocument::read_from(const std::string& path, const std::string& password, bool whole) {
  PdfDocument doc;
  doc.pdf_ = std::make_shared<QPDF>();
  doc.pdf_->setSuppressWarnings(true);
  try {
    const char* pw = password.empty() ? nullptr : password.c_str();
    // whole_file() also returns null for a file that is too large or cannot be read; processFile()
    // then opens it and reports the reason.
    if (auto source = whole ? whole_file(path) : nullptr)
      doc.pdf_->processInputSource(source, pw);
    else
      doc.pdf_->processFile(path.c_str(), pw);
  } catch (const QPDFExc& e) {
    // QPDFExc is caught before std::exception, its base, because only it carries the error code
    // that tells a wrong password from a damaged file.
    if (e.getErrorCode() == qpdf_e_password) throw PdfPasswordError("The password does not open " + path + ".");
    throw PdfError("cannot read " + path + ": " + e.getMessageDetail());
  } catch (const std::exception& e) {
    throw PdfError("cannot read " + path + ": " + e.what());
  }
  return doc;
}

// The page list QPDF keeps for a document is read in place, never copied: cutting a
// document of n pages into single pages with a copy of the list per cut took time
// growing with n squared.
int PdfDocument::page_count() const { return static_cast<int>(pdf_->getAllPages().size()); }

// Copies pages `first` to `last` of `source`, counted from 1, before the page at `position`, or to
// the end when `position` is -1. A `last` of -1 means the source's last page. A range or position
// outside the documents returns false with nothing changed; an error while copying throws.
bool PdfDocument::insert_pages(const PdfDocument& source, int position, int first, int last) {
  const std::vector<QPDFObjectHandle>& src_pages = source.pdf_->getAllPages();
  const int src_count = static_cast<int>(src_pages.size());
  if (last == -1) last = src_count;
  if (first < 1 || last > src_count || last < first) return false;
  QPDFPageDocumentHelper dest(*pdf_);
  // This list is a copy and keeps the old order while pages go in, so position - 1 names the same
  // page throughout. Inserting pages 1 to 3 before page 5 puts each directly before the old page
  // 5, which leaves them in the order 1, 2, 3.
  auto dest_pages = dest.getAllPages();
  if (position != -1 && (position < 1 || position > static_cast<int>(dest_pages.size()))) return false;
  const bool same = source.pdf_ == pdf_;
  try {
    // Take the copies first, so a source that is this document is read as it was.
    std::vector<QPDFPageObjectHelper> copies;
    for (int n = first; n <= last; ++n) {
      QPDFPageObjectHelper p(src_pages[static_cast<std::size_t>(n - 1)]);
      // A page of this same document needs an object of its own for its second place; a page of
      // another document is copied over by qpdf when it is added.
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
  // Streams of copied pages may still be read from their own document when this one is written, so
  // that QPDF is kept alive here. Its sources are kept as well, since it may hold pages that came
  // from them.
  if (!same) {
    sources_.push_back(source.pdf_);
    sources_.insert(sources_.end(), source.sources_.begin(), source.sources_.end());
  }
  return true;
}

bool PdfDocument::remove_pages(int first, int last) {
  QPDFPageDocumentHelper doc(*pdf_);
  // The list is a copy taken before the first removal, so the numbers keep naming the original
  // pages while the document shrinks.
  auto pages = doc.getAllPages();
  if (first < 1 || last > static_cast<int>(pages.size()) || last < first) return false;
  for (int n = first; n <= last; ++n) doc.removePage(pages[static_cast<std::size_t>(n - 1)]);
  return true;
}

namespace {

// The first five stand in the same order as the values in set_info(). /Producer comes last because
// info() reads it but set_info() does not write it.
const char* const INFO_KEYS[] = {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"};

// With `create` false a document without /Info gives back something that is not a dictionary,
// which text_of() turns into empty strings; reading therefore never adds an /Info. With `create`
// true the result is always a dictionary linked from the trailer.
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
    // An empty value removes the entry, so clearing a field leaves no empty string behind.
    if (values[i]->empty()) {
      d.removeKey(INFO_KEYS[i]);
    } else {
      d.replaceKey(INFO_KEYS[i], QPDFObjectHandle::newUnicodeString(*values[i]));
    }
  }
}

namespace {

// Indexed by the value of PdfPageLayout, as MODES below is by PdfPageMode; the order has to follow
// those types. Entry 0 means that the document sets nothing.
const char* const LAYOUTS[] = {"", "/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight", "/TwoPageLeft", "/TwoPageRight"};
const char* const MODES[] = {"", "/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen", "/UseOC", "/UseAttachments"};

// Finds the enum value as the name's index. The search starts at 1, and a missing, unknown or
// non-name entry gives 0, the value for "not set".
template <class E, std::size_t N>
E name_to(QPDFObjectHandle v, const char* const (&names)[N]) {
  if (v.isName())
    for (std::size_t i = 1; i < N; ++i)
      if (v.getName() == names[i]) return static_cast<E>(i);
  return static_cast<E>(0);
}

// The empty name, index 0 of the tables, removes the key, which mirrors what name_to() reads for a
// missing one.
void set_name(QPDFObjectHandle root, const char* key, const char* name) {
  if (*name) {
    root.replaceKey(key, QPDFObjectHandle::newName(name));
  } else {
    root.removeKey(key);
  }
}

// Paired by position with the `flags` arrays in viewer_preferences() and set_viewer_preferences();
// a new preference has to go into all three, and into both loop limits.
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

// Builds the dictionary anew from the six flags instead of editing the old one, and writes only
// those that are true, since a missing entry reads as false. With no flag set the whole key is
// removed.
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
  // Each entry goes out before its children, so the list reads like the printed outline: a chapter
  // at level 1, then its sections at level 2, then the next chapter. set_bookmarks() rebuilds the
  // tree from this same order.
  for (auto& item : items) {
    PdfBookmark b;
    b.title = item.getTitle();
    b.level = level;
    QPDFObjectHandle page = item.getDestPage();
    // A bookmark without a destination page, or with one that is not among the document's pages,
    // gets page 0. set_bookmarks() refuses 0, so such an entry cannot be passed back as it is.
    auto it = page.isNull() ? page_numbers.end() : page_numbers.find(page.getObjGen());
    b.page = it == page_numbers.end() ? 0 : it->second;
    out.push_back(std::move(b));
    flatten(item.getKids(), level + 1, page_numbers, out, depth_left - 1);
  }
}

}  // namespace

std::vector<PdfBookmark> PdfDocument::bookmarks() const {
  // Bookmarks point to page objects and not to numbers, so the numbers are looked up by object id.
  // Building the map once avoids a search through all pages for each entry.
  std::map<QPDFObjGen, int> numbers;
  int n = 0;
  for (auto& p : QPDFPageDocumentHelper(*pdf_).getAllPages()) numbers[p.getObjectHandle().getObjGen()] = ++n;
  std::vector<PdfBookmark> out;
  QPDFOutlineDocumentHelper outlines(*pdf_);
  flatten(outlines.getTopLevelOutlines(), 1, numbers, out, 64);
  return out;
}

// Replaces the whole outline with one built from the flat list. The page numbers are all checked
// first, so an exception leaves the old outline in place, and an empty list removes it.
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
  // Holds the path from the outline root, level 0, to the latest entry. Levels 1, 2, 2, 1 run like
  // this: the second 2 ends the first 2 and hangs under the same parent, and the last 1 ends both
  // the 2 and the first 1 and hangs under the root.
  std::vector<Open> stack{{outlines, {}, 0}};
  std::vector<Open> done;
  auto close_top = [&] {
    Open o = std::move(stack.back());
    stack.pop_back();
    done.push_back(std::move(o));
  };
  for (const auto& b : bookmarks) {
    // Levels below 1 count as 1, so the root at level 0 is never ended by an entry. A jump from 1
    // to 3 is accepted: the entry simply becomes a child of the open level 1.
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
    // Children are only gathered here; /Prev, /Next, /First and /Last need the neighbours and are
    // set once every list is complete.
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
      // Adds the child and everything below it, which is already counted because children come
      // first in `done`. A chapter with two sections gets 2, and a root with only that chapter
      // gets 1 + 2 = 3.
      count += 1 + counts[k.getObjGen()];
    }
    if (!o.kids.empty()) {
      o.node.replaceKey("/First", o.kids.front());
      o.node.replaceKey("/Last", o.kids.back());
      o.node.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    }
    counts[o.node.getObjGen()] = count;
  }
  // Linked in last, when the tree is complete, in place of any earlier outline.
  root.replaceKey("/Outlines", outlines);
}

// ---- watermarks -------------------------------------------------------------------------

namespace {

// Turns text into a literal string for a content stream: brackets and backslashes get a backslash,
// and line breaks become spaces, so the mark stays on one line.
std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (c == '\r' || c == '\n') c = ' ';
    out += c;
  }
  return out + ")";
}

// Fixed notation with four decimals, since PDF numbers may not have an exponent.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// The size a picture watermark is drawn at on a page of `page_w` by `page_h` points.
void picture_size(const PdfWatermark& mark, int px_w, int px_h, double page_w, double page_h, double& w, double& h) {
  // A side that is not given starts as the pixel count taken as points. If just one side is given,
  // the lines below derive the other from the picture's shape: 200 by 100 pixels with a width of
  // 50 gives 50 by 25.
  double box_w = mark.image_width > 0 ? mark.image_width : px_w;
  double box_h = mark.image_height > 0 ? mark.image_height : px_h;
  if (mark.image_width > 0 && mark.image_height <= 0) box_h = box_w * px_h / px_w;
  if (mark.image_height > 0 && mark.image_width <= 0) box_w = box_h * px_w / px_h;
  w = box_w, h = box_h;
  // Fits the picture into the box without distorting it: 200 by 100 pixels in a box of 100 by 100
  // gives k = 0.5 and a size of 100 by 50. When only one side was given this changes nothing.
  if (mark.keep_aspect) {
    const double k = std::min(box_w / px_w, box_h / px_h);
    w = px_w * k, h = px_h * k;
  }
  // Shrinks in proportion when either side is larger than the page, and never enlarges. The
  // picture's rotation is not taken into account.
  if (page_w > 0 && page_h > 0 && (w > page_w || h > page_h)) {
    const double k = std::min(page_w / w, page_h / h);
    w *= k, h *= k;
  }
}

}  // namespace

// Puts a text or a picture on each page of the range, turned about the page's centre and above the
// page's own drawing. The range is cut to the pages there are, with -1 for the last one, and a
// range without pages changes nothing. A picture file takes precedence over a text.
void PdfDocument::add_watermark(const PdfWatermark& mark) {
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  const int count = static_cast<int>(pages.size());
  const int first = std::max(mark.first_page, 1);
  const int last = mark.last_page == -1 ? count : std::min(mark.last_page, count);
  if (!mark.image_file.empty()) {
    add_picture_watermark(mark, first, last);
    return;
  }
  if (mark.text.empty() || first > last) return;
  // One font object and one graphics state serve all pages of the range; the pages only refer to
  // them.
  QPDFObjectHandle font = pdf_->makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle gs = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary());
  gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  // /ca is the opacity of fills and /CA that of strokes; both are set, held within 0 to 1.
  gs.replaceKey("/ca", QPDFObjectHandle::newReal(std::clamp(mark.opacity, 0.0, 1.0), 3));
  gs.replaceKey("/CA", QPDFObjectHandle::newReal(std::clamp(mark.opacity, 0.0, 1.0), 3));
  const double rad = mark.angle * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // Helvetica's average advance is about half the size: near enough to centre the text.
  const double half_width = mark.text.size() * mark.font_size * 0.5 / 2;
  for (int n = first; n <= last; ++n) {
    QPDFPageObjectHelper page = pages[static_cast<std::size_t>(n - 1)];
    // Resources may be inherited or shared between pages. The `true` asks for a copy in that case,
    // so the names added below go into this page's own dictionary.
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
    // Goes after the page's content. The Q it begins with closes the q put in front above, so both
    // streams are needed for the pair to balance.
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), content), false);
  }
}

// Works like the text branch of add_watermark(), which has already cut the range to the document.
// The picture is read even if that range is empty, so a bad file is reported in any case.
void PdfDocument::add_picture_watermark(const PdfWatermark& mark, int first, int last) {
  int px_w = 0, px_h = 0;
  // Read before anything changes: a picture that cannot be read leaves the pages alone.
  QPDFObjectHandle image = pdf_image(*pdf_, mark.image_file, mark.image_page, px_w, px_h);
  if (first > last) return;
  QPDFObjectHandle gs = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary());
  gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  gs.replaceKey("/ca", QPDFObjectHandle::newReal(std::clamp(mark.opacity, 0.0, 1.0), 3));
  gs.replaceKey("/CA", QPDFObjectHandle::newReal(std::clamp(mark.opacity, 0.0, 1.0), 3));
  const double rad = mark.angle * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // Names of their own, so several pictures on one page each keep theirs.
  const std::string id = std::to_string(image.getObjectID());
  const std::string image_name = "/KLVWatermarkImage" + id, gs_name = "/KLVWatermarkImageGS" + id;
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  for (int n = first; n <= last; ++n) {
    QPDFPageObjectHelper page = pages[static_cast<std::size_t>(n - 1)];
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    for (const char* key : {"/XObject", "/ExtGState"})
      if (!resources.getKey(key).isDictionary()) resources.replaceKey(key, QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey(image_name, image);
    resources.getKey("/ExtGState").replaceKey(gs_name, gs);
    const auto box = page.getMediaBox().getArrayAsRectangle();
    double w = 0, h = 0;
    // Worked out for each page, because pages may differ in size and the picture is limited to the
    // page it stands on.
    picture_size(mark, px_w, px_h, box.urx - box.llx, box.ury - box.lly, w, h);
    const double cx = (box.llx + box.urx) / 2, cy = (box.lly + box.ury) / 2;
    // Moved to the page's centre, turned there, the picture drawn about that point.
    const std::string content = "\nQ\nq " + gs_name + " gs 1 0 0 1 " + number(cx) + " " + number(cy) + " cm " +
                                number(c) + " " + number(s) + " " + number(-s) + " " + number(c) + " 0 0 cm " +
                                number(w) + " 0 0 " + number(h) + " " + number(-w / 2) + " " + number(-h / 2) +
                                " cm " + image_name + " Do Q\n";
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), content), false);
  }
}

// ---- annotations ------------------------------------------------------------------------

namespace {

// The colour keeps red in its lowest byte, then green, then blue: 255 gives 1 0 0, pure red, and
// 0xFF0000 gives blue.
QPDFObjectHandle rgb_array(std::int32_t color) {
  QPDFObjectHandle a = QPDFObjectHandle::newArray();
  for (int shift : {0, 8, 16}) a.appendItem(QPDFObjectHandle::newReal(((color >> shift) & 0xFF) / 255.0, 4));
  return a;
}

// The same colour as an operator of a content stream: "RG" sets it for strokes, "rg" for fills.
std::string rgb_op(std::int32_t color, const char* op) {
  return number(((color >> 0) & 0xFF) / 255.0) + " " + number(((color >> 8) & 0xFF) / 255.0) + " " +
         number(((color >> 16) & 0xFF) / 255.0) + " " + op + "\n";
}

QPDFObjectHandle rect_array(double llx, double lly, double urx, double ury) {
  QPDFObjectHandle a = QPDFObjectHandle::newArray();
  for (double v : {llx, lly, urx, ury}) a.appendItem(QPDFObjectHandle::newReal(v, 4));
  return a;
}

// These tables are indexed by numbers from the caller; add_annotation() replaces a number outside
// the table by 0 before it looks one up.
const char* const LINE_ENDINGS[] = {"/None", "/Square", "/Circle", "/Diamond", "/OpenArrow", "/ClosedArrow"};
const char* const TEXT_ICONS[] = {"/Note", "/Comment", "/Key", "/Help", "/NewParagraph", "/Paragraph", "/Insert"};
const char* const BORDER_STYLES[] = {"/S", "/D", "/B", "/I", "/U"};

}  // namespace

// Builds the annotation together with a drawn appearance, and attaches it to the page only at the
// very end. Each check that throws comes before that, so a refused annotation leaves the page as
// it was.
void PdfDocument::add_annotation(const PdfAnnotation& a) {
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  const int count = static_cast<int>(pages.size());
  if (a.page < 1 || a.page > count) throw PdfError("the annotation's page is not in the document");
  // Opposite corners may come in any order; sorting them gives a width and height that can only be
  // zero when the rectangle has no area, which is refused.
  const double llx = std::min(a.left, a.right), urx = std::max(a.left, a.right);
  const double lly = std::min(a.top, a.bottom), ury = std::max(a.top, a.bottom);
  if (urx - llx <= 0 || ury - lly <= 0) throw PdfError("the annotation's rectangle is empty");
  const double w = urx - llx, h = ury - lly;
  const double opacity = std::clamp(a.style.opacity, 0.0, 1.0);

  QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
  annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annot.replaceKey("/Rect", rect_array(llx, lly, urx, ury));
  annot.replaceKey("/C", rgb_array(a.style.color));
  annot.replaceKey("/F", QPDFObjectHandle::newInteger(a.style.flags));
  annot.replaceKey("/CA", QPDFObjectHandle::newReal(opacity, 3));
  annot.replaceKey("/P", pages[static_cast<std::size_t>(a.page - 1)].getObjectHandle());
  if (!a.title.empty()) annot.replaceKey("/T", QPDFObjectHandle::newUnicodeString(a.title));
  if (!a.contents.empty()) annot.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(a.contents));
  QPDFObjectHandle bs = QPDFObjectHandle::newDictionary();
  bs.replaceKey("/W", QPDFObjectHandle::newReal(std::max(a.style.border_width, 0.0), 3));
  // 0 to 4 pick solid, dashed, beveled, inset or underlined; other values become solid.
  const int bt = a.style.border_type >= 0 && a.style.border_type <= 4 ? a.style.border_type : 0;
  bs.replaceKey("/S", QPDFObjectHandle::newName(BORDER_STYLES[bt]));
  // A dash pattern is written only for the dashed style and only when both the count and the
  // length are above 0. The same condition is repeated for the drawn appearance, so that the two
  // agree.
  if (bt == 1 && a.style.dash_count > 0 && a.style.dash > 0)
    bs.replaceKey("/D", QPDFObjectHandle::parse("[" + std::to_string(a.style.dash) + "]"));
  annot.replaceKey("/BS", bs);

  // The appearance drawn in the annotation's own box (origin at its lower left).
  const double bw = std::max(a.style.border_width, 0.0);
  std::string look = "q\n" + rgb_op(a.style.color, "RG") + number(bw) + " w\n";
  if (bt == 1 && a.style.dash_count > 0 && a.style.dash > 0) look += "[" + std::to_string(a.style.dash) + "] 0 d\n";
  // Sets the frame in by half the line width, so the stroke stays inside the box: at 100 by 50
  // with a width of 2 the path starts at 1, 1 and measures 98 by 48. A width of 0 draws no frame,
  // since PDF would show that as its thinnest line.
  auto frame = [&] {
    if (bw > 0) look += number(bw / 2) + " " + number(bw / 2) + " " + number(w - bw) + " " + number(h - bw) + " re S\n";
  };

  switch (a.kind) {
    case PdfAnnotationKind::ThreeD: {
      if (a.data.empty()) throw PdfError("a 3D annotation needs its data");
      QPDFObjectHandle scene = QPDFObjectHandle::newStream(pdf_.get(), a.data);
      scene.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/3D"));
      // "PRC" is recognised only in this exact spelling; every other format is written as U3D.
      scene.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName(a.data_format == "PRC" ? "/PRC" : "/U3D"));
      annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/3D"));
      annot.replaceKey("/3DD", scene);
      // The scene becomes active when its page is opened and stops when the page is closed.
      annot.replaceKey("/3DA", QPDFObjectHandle::parse("<< /A /PO /D /PC /DIS /I >>"));
      frame();
      break;
    }
    case PdfAnnotationKind::GoTo: {
      if (a.target_page < 1 || a.target_page > count) throw PdfError("the go-to target is not in the document");
      QPDFObjectHandle dest = QPDFObjectHandle::newArray();
      dest.appendItem(pages[static_cast<std::size_t>(a.target_page - 1)].getObjectHandle());
      static const char* const MODES[] = {"/XYZ", "/Fit", "/FitH", "/FitV", "/FitR", "/FitB"};
      // How many coordinates follow each mode in a destination: /XYZ takes three, /FitR four, and
      // /Fit and /FitB none. It runs parallel to MODES, so the two have to change together.
      static const int VALUES[] = {3, 0, 1, 1, 4, 0};
      const int m = a.mode >= 0 && a.mode <= 5 ? a.mode : 0;
      dest.appendItem(QPDFObjectHandle::newName(MODES[m]));
      for (int i = 0; i < VALUES[m]; ++i) dest.appendItem(QPDFObjectHandle::newReal(a.v[i], 4));
      annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
      QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
      action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
      action.replaceKey("/D", dest);
      annot.replaceKey("/A", action);
      frame();
      break;
    }
    case PdfAnnotationKind::Launch: {
      annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
      QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
      action.replaceKey("/S", QPDFObjectHandle::newName("/Launch"));
      action.replaceKey("/F", QPDFObjectHandle::newUnicodeString(a.file));
      // Parameters have no place in the plain /F entry, so the file is named again, with them, in
      // the /Win dictionary.
      if (!a.params.empty()) {
        QPDFObjectHandle unix_params = QPDFObjectHandle::newDictionary();
        unix_params.replaceKey("/F", QPDFObjectHandle::newUnicodeString(a.file));
        unix_params.replaceKey("/P", QPDFObjectHandle::newUnicodeString(a.params));
        action.replaceKey("/Win", unix_params);
      }
      annot.replaceKey("/A", action);
      frame();
      break;
    }
    case PdfAnnotationKind::Line: {
      annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Line"));
      QPDFObjectHandle l = QPDFObjectHandle::newArray();
      for (double v : {a.x1, a.y1, a.x2, a.y2}) l.appendItem(QPDFObjectHandle::newReal(v, 4));
      annot.replaceKey("/L", l);
      auto ending = [](int s) { return LINE_ENDINGS[s >= 0 && s <= 5 ? s : 0]; };
      annot.replaceKey("/LE", QPDFObjectHandle::parse(std::string("[") + ending(a.start_style) + " " +
                                                      ending(a.end_style) + "]"));
      // A negative interior colour means none, and /IC is then left out.
      if (a.interior >= 0) annot.replaceKey("/IC", rgb_array(a.interior));
      // /L holds page coordinates, while the appearance has its origin at the rectangle's lower
      // left, hence the subtraction: with llx = 100 a start at x1 = 120 is drawn at 20.
      look += number(a.x1 - llx) + " " + number(a.y1 - lly) + " m " + number(a.x2 - llx) + " " + number(a.y2 - lly) +
              " l S\n";
      break;
    }
    case PdfAnnotationKind::Link: {
      annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
      QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
      action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
      action.replaceKey("/URI", QPDFObjectHandle::newString(a.url));
      annot.replaceKey("/A", action);
      frame();
      break;
    }
    case PdfAnnotationKind::Text: {
      annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Text"));
      annot.replaceKey("/Name", QPDFObjectHandle::newName(TEXT_ICONS[a.icon >= 0 && a.icon <= 6 ? a.icon : 0]));
      // A note: a filled box with its frame and three lines of "text".
      look += rgb_op(a.style.color, "rg") + "0 0 " + number(w) + " " + number(h) + " re f\n1 1 1 RG 1 w\n";
      // The lines stand at a quarter, a half and three quarters of the height, from 20 to 80
      // percent of the width; in a box of 20 by 20 they run from 4 to 16 at heights 5, 10 and 15.
      for (int i = 1; i <= 3; ++i)
        look += number(w * 0.2) + " " + number(h * i / 4) + " m " + number(w * 0.8) + " " + number(h * i / 4) + " l S\n";
      break;
    }
  }
  look += "Q\n";
  QPDFObjectHandle ap = QPDFObjectHandle::newStream(pdf_.get(), look);
  ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  // The box has the rectangle's size with its origin at 0, so the appearance is shown at its own
  // scale.
  ap.getDict().replaceKey("/BBox", rect_array(0, 0, w, h));
  annot.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
  annot.getKey("/AP").replaceKey("/N", ap);

  QPDFObjectHandle page = pages[static_cast<std::size_t>(a.page - 1)].getObjectHandle();
  QPDFObjectHandle annots = page.getKey("/Annots");
  // The new array is linked to the page before anything is appended; both handles refer to the
  // same object, so the later append reaches the page.
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annots);
  }
  annots.appendItem(pdf_->makeIndirectObject(annot));
}

// ---- overlays ---------------------------------------------------------------------------

void PdfDocument::place_overlay(const PdfDocument& overlay, const std::vector<PdfOverlayPlacement>& placements) {
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  auto over = QPDFPageDocumentHelper(*overlay.pdf_).getAllPages();
  // All placements are checked before the first one is drawn, so a wrong number leaves every page
  // unchanged.
  for (const auto& p : placements)
    if (p.page < 1 || p.page > static_cast<int>(pages.size()) || p.overlay_page < 1 ||
        p.overlay_page > static_cast<int>(over.size()))
      throw PdfError("an overlay placement names a page that is not there");
  // The copied forms may still take their stream data from the overlay when this document is
  // written, so its QPDF is kept alive with it.
  if (overlay.pdf_ != pdf_) sources_.push_back(overlay.pdf_);
  std::map<int, QPDFObjectHandle> forms;  // overlay page -> its form copied into this document
  int serial = 0;
  for (const auto& p : placements) {
    // A page used in several placements is turned into a form only once and then shared, so a
    // letterhead on 100 pages is stored a single time.
    auto found = forms.find(p.overlay_page);
    if (found == forms.end()) {
      QPDFObjectHandle form = over[static_cast<std::size_t>(p.overlay_page - 1)].getFormXObjectForPage();
      // Objects belong to one QPDF, so a form from another document has to be copied over; one
      // from this document is used directly.
      if (overlay.pdf_ != pdf_) form = pdf_->copyForeignObject(form);
      found = forms.emplace(p.overlay_page, form).first;
    }
    QPDFPageObjectHelper page = pages[static_cast<std::size_t>(p.page - 1)];
    const auto box = page.getMediaBox().getArrayAsRectangle();
    const auto obox = over[static_cast<std::size_t>(p.overlay_page - 1)].getMediaBox().getArrayAsRectangle();
    const double ow = obox.urx - obox.llx, oh = obox.ury - obox.lly;
    // By default the overlay keeps its size and sits at the page's lower left corner. Alignment 1
    // centres it: 200 by 100 on a page of 612 by 792 covers 206 to 406 across and 346 to 446 up.
    // Alignment 2 gives it the whole page.
    QPDFObjectHandle::Rectangle rect(box.llx, box.lly, box.llx + ow, box.lly + oh);
    if (p.alignment == 1) {
      const double cx = (box.llx + box.urx) / 2, cy = (box.lly + box.ury) / 2;
      rect = QPDFObjectHandle::Rectangle(cx - ow / 2, cy - oh / 2, cx + ow / 2, cy + oh / 2);
    } else if (p.alignment == 2) {
      rect = box;
    }
    const std::string name = "/KLVOverlay" + std::to_string(++serial);
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    if (!resources.getKey("/XObject").isDictionary())
      resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey(name, found->second);
    // The last argument allows enlarging, which only alignment 2 asks for; the one before it
    // allows shrinking in every case.
    const std::string content = page.placeFormXObject(found->second, name, rect, true, true, p.alignment == 2);
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(pdf_.get(), "\nQ\n" + content + "\n"), false);
  }
}

// ---- encryption and writing -------------------------------------------------------------

void PdfDocument::encrypt(const std::string& user_password, const std::string& owner_password,
                          const PdfPermissions& permissions, int key_bits) {
  if (key_bits != 128 && key_bits != 256) throw PdfError("keys of 128 or 256 bits only");
  // The owner password guards the permissions, so encryption without one is refused; the user
  // password may be empty.
  if (owner_password.empty()) throw PdfError("encryption needs an owner password");
  // The counterpart of the check in sign(): whichever of the two is called first, the other one
  // refuses, so write() never meets both.
  if (signing_) throw PdfError("a signed document is not encrypted");
  // Only remembered here. write() applies it, and a second call replaces the first.
  encryption_ = std::make_unique<Encryption>(Encryption{user_password, owner_password, permissions, key_bits});
}

// Tells how the file was encrypted when it was read. A call of encrypt() does not change the
// answer, as it takes effect only in what write() produces; the same goes for permissions().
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

// A signed document takes its own path, since its bytes must be complete in memory before they can
// be signed. Otherwise qpdf writes straight to `path`, so a failure on the way may leave an
// incomplete file there.
void PdfDocument::write(const std::string& path) const {
  if (signing_) return write_signed(path);
  try {
    QPDFWriter w(*pdf_, path.c_str());
    if (compress_) {
      w.setCompressStreams(true);
      // Packs the objects that are not streams into compressed object streams as well, which makes
      // the file smaller.
      w.setObjectStreamMode(qpdf_o_generate);
    } else {
      w.setCompressStreams(false);
      // Leaving out compression would keep streams that are already compressed as they are; this
      // level also unpacks those with general filters such as Flate, but not image formats such as
      // JPEG.
      w.setDecodeLevel(qpdf_dl_generalized);
    }
    // This is a lower limit: qpdf raises the version by itself when the features in use need a
    // higher one.
    if (!version_.empty()) w.setMinimumPDFVersion(version_);
    if (encryption_) {
      const auto& e = *encryption_;
      const PdfPermissions& p = e.permissions;
      // Two flags become three steps: no printing, low resolution only, or full. High quality
      // counts only when printing is allowed at all.
      const qpdf_r3_print_e print = !p.print ? qpdf_r3p_none : p.print_high_quality ? qpdf_r3p_full : qpdf_r3p_low;
      if (e.key_bits == 256) {
        // The permissions are passed as a row of plain bools whose order differs from the one in
        // permissions(), so the compiler would not notice two that were swapped.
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
    // insert_pages() returns false for a file without pages, so such a file is skipped here.
    // `part` ends with each round, but `out` keeps its QPDF alive until the target is written.
    if (part.page_count() > 0) out.insert_pages(part, -1, 1, -1);
  }
  // Reached with an empty list of files too, so no target is written without pages.
  if (out.page_count() == 0) throw PdfError("the files to join hold no pages");
  out.write(target);
}

void cut_pdf_file(const std::string& source, int first, int last, const std::string& target) {
  PdfDocument src = PdfDocument::read(source);
  PdfDocument out;
  // `last` may be -1 for the source's last page, as in insert_pages(). A false result means the
  // range does not fit, and it is turned into an error before the target is touched.
  if (!out.insert_pages(src, -1, first, last))
    throw PdfError("pages " + std::to_string(first) + " to " + std::to_string(last) + " are not in " + source);
  out.write(target);
}

}  // namespace klv::report
