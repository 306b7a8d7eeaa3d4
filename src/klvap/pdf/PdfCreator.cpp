// The document creator: a new PDF built from a run's page images, one page each, the page
// as large as the image is placed, and the document written; the options it has no use for
// answered as done.
#include "klvap/pdf/PdfCreator.hpp"

#include "klvap/pdf/FileNameParts.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/pdf_tools.hpp"

namespace klvap {

PdfCreator::PdfCreator() = default;
PdfCreator::~PdfCreator() = default;

// Drops the document without writing it, so WriteDocument has to come first. The compression and
// link settings and PAGECOUNT survive and apply to the next document.
int PdfCreator::Release() {
  images_.clear();
  doc_.reset();
  PAGEINIT = 0;
  LASTPAGEID = 0;
  IMAGECOUNT = 0;
  placed_ = false;
  Clear();
  return 0;
}

int PdfCreator::NewDocument(bool blankName, std::string_view fileName) {
  LASTERRORCODE = 0;
  // One document at a time: Release must reset PDFDOC before another can be started.
  if (PDFDOC != 0) return refuse();
  try {
    // Created before PDFDOC gets its handle, so after a failure no document counts as held and
    // begin() keeps refusing.
    doc_ = std::make_unique<klv::report::PdfCreator>();
  } catch (const std::exception&) {
    return fail(PDF_FAILED);
  }
  // Carries over the setting kept from an earlier document, or the default of on.
  doc_->set_compression(compress_);
  PDFDOC = new_handle();
  FILENAME = blankName ? std::string() : std::string(fileName);
  images_.clear();
  IMAGECOUNT = 0;
  PAGEINIT = 0;
  LASTPAGEID = 0;
  return 0;
}

int PdfCreator::SetAnnotsInfo(int, std::int32_t, std::int32_t, double, std::int32_t, std::int32_t, std::int32_t) {
  return begin() ? 0 : -1;
}

int PdfCreator::SetCompression(int compress, int text, int, int, int, int, int) {
  if (!begin()) return -1;
  if (compress == 0) return 0;
  compress_ = text != 0;
  doc_->set_compression(compress_);
  return 0;
}

int PdfCreator::EnableLinkAnalyzer(int flag) {
  LASTERRORCODE = 0;  // kept without a document as well
  links_ = flag;
  return 0;
}

int PdfCreator::SetEmbeddingOptions(int allow, int force, int third) {
  if (!begin()) return -1;
  for (int v : {allow, force, third})
    if (v != 0 && v != 1) return refuse();
  return 0;
}

int PdfCreator::ClearNoEmbedList() { return begin() ? 0 : -1; }

int PdfCreator::SetFontEmbedding(std::string_view fontName, int type) {
  if (!begin()) return -1;
  if (trimmed(fontName).empty() || (type != 1 && type != 2)) return refuse();
  return 0;
}

// Each call replaces the image loaded before, so IMAGECOUNT is 0 or 1 and the only index
// PlaceImage can take is 1. The old image goes before the read, which is why none is left after a
// failure.
int PdfCreator::AddImageFile(std::string_view fileName) {
  if (!begin()) return -1;
  images_.clear();
  IMAGECOUNT = 0;
  try {
    images_.push_back(klv::report::read_page_file(std::string(fileName)));
  } catch (const std::exception&) {
    return fail(PDF_FAILED);
  }
  IMAGECOUNT = static_cast<std::int32_t>(images_.size());
  return 0;
}

int PdfCreator::GetImage(int index) const {
  if (index < 1 || index > IMAGECOUNT) return -1;
  return index;
}

int PdfCreator::SetPageGeometry(int orientation, std::int32_t units, double width, double height, double lrMargin,
                                double tbMargin) {
  if (!begin()) return -1;
  if ((orientation != 0 && orientation != 1) || width <= 0 || height <= 0 || lrMargin < 0 || tbMargin < 0)
    return refuse();
  PAGEORIENTATION = static_cast<std::uint8_t>(orientation);
  double w, h, lr, tb;
  // All four values are converted into locals before a field changes, so the stored geometry is
  // replaced as a whole. A width of 210 mm becomes 210 * 72 / 25.4, about 595.28 points.
  if (ToPoints(units, width, w) && ToPoints(units, height, h) && ToPoints(units, lrMargin, lr) &&
      ToPoints(units, tbMargin, tb)) {
    PAGEWIDTH = w;
    PAGEHEIGHT = h;
    PAGELRMARGIN = lr;
    PAGETBMARGIN = tb;
  }
  PAGEINIT = 1;
  return 0;
}

// Only hands out a page id; the document itself gains a page in PlaceImage. The geometry must be
// set first, and as EndPage leaves PAGEINIT alone, further pages can reuse it.
int PdfCreator::AddPage() {
  if (!begin()) return -1;
  if (PAGEINIT != 1) return refuse();
  LASTPAGEID = new_handle();
  placed_ = false;
  return 0;
}

int PdfCreator::NewPage(int orientation, std::int32_t units, double width, double height, double lrMargin,
                        double tbMargin) {
  if (SetPageGeometry(orientation, units, width, height, lrMargin, tbMargin) != 0) return -1;
  return AddPage();
}

// Each successful call adds a page to the document, sized by width and height and not by the page
// geometry. x and y are checked for negative values but do not move the image.
int PdfCreator::PlaceImage(int imageIndex, double x, double y, double width, double height) {
  if (!begin()) return -1;
  if (LASTPAGEID == 0 || x < 0 || y < 0 || GetImage(imageIndex) < 0 || width <= 0 || height <= 0) return refuse();
  // The creator draws the image over its whole page: the page is as large as the image
  // is placed.
  try {
    doc_->set_paper(width, height, false);
    const auto& page = images_[static_cast<std::size_t>(imageIndex - 1)];
    // The second argument is the total for the page texts. With PAGECOUNT 0 it counts this page
    // too, so the third page added gets 3.
    doc_->add_page(page, PAGECOUNT > 0 ? PAGECOUNT : doc_->pages() + 1);
  } catch (const std::exception&) {
    return fail(PDF_FAILED);
  }
  placed_ = true;
  return 0;
}

int PdfCreator::EndPage() {
  if (!begin()) return -1;
  if (PAGEINIT != 1) return refuse();
  // With the id back at 0, PlaceImage refuses until AddPage is called again.
  LASTPAGEID = 0;
  return 0;
}

int PdfCreator::pages() const { return doc_ ? doc_->pages() : 0; }

// The document stays held after writing, so it can be written again under another name until
// Release is called.
int PdfCreator::WriteDocument(bool useStoredName, std::string_view fileName, std::int32_t, int showCommand) {
  if (!begin()) return -1;
  const std::string file = trimmed(useStoredName ? std::string_view(FILENAME) : fileName);
  if (file.empty()) return refuse();
  try {
    doc_->write(file);
  } catch (const std::exception&) {
    return fail(PDF_FAILED);
  }
  // The result of the launch becomes the answer here, so -1 can also mean that the file was
  // written but no viewer could be started.
  if (showCommand != -1) return Launch(showCommand, false, true, {}, file);
  return 0;
}

}  // namespace klvap
