// The PDF creator: report pages drawn with cairo into a new PDF on the paper set for them,
// under a temporary name until written.
#include "platform/report/pdf_tools.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>

#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"

namespace klv::report {
namespace fs = std::filesystem;

namespace {

// Creating the file is what reserves the name: mkstemps fills in the XXXXXX inside `pattern`
// itself, and 4 is the length of the ".pdf" suffix it must leave alone. The empty file stays for
// cairo to write into.
std::string temp_pdf_name(const char* prefix) {
  std::string pattern = (fs::path(temp_folder()) / (std::string(prefix) + "XXXXXX.pdf")).string();
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) throw PdfError("cannot create a temporary PDF file");
  close(fd);
  return pattern;
}

}  // namespace

// ---- creator ----------------------------------------------------------------------------

PdfCreator::PdfCreator() { start(); }

// The surface is finished before its file is removed, since finishing still writes to it. Both
// members are tested because write() empties them before start() fills them again, and start() may
// throw in between.
PdfCreator::~PdfCreator() {
  if (surface_) {
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
  std::error_code ec;
  if (!temp_.empty()) fs::remove(temp_, ec);
}

void PdfCreator::start() {
  temp_ = temp_pdf_name("klvpart");
  surface_ = cairo_pdf_surface_create(temp_.c_str(), 612, 792);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw PdfError(std::string("cannot start a PDF document: ") + cairo_status_to_string(cairo_surface_status(surface_)));
  pages_ = 0;
}

void PdfCreator::set_paper(double width_points, double height_points, bool landscape) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (!(width_points > 0) || !(height_points > 0)) throw PdfError("a paper needs a width and a height above 0");
  paper_w_ = landscape ? height_points : width_points;
  paper_h_ = landscape ? width_points : height_points;
}

void PdfCreator::clear_paper() { paper_w_ = paper_h_ = 0; }

void PdfCreator::add_page(const Page& page, Long page_count) {
  // Page units become points at 0.072 each, so a width of 8500 gives 612 points. A paper set by
  // set_paper() wins over the page's own size, and the drawing is then scaled on each axis by
  // itself, which changes its proportions when the two shapes differ.
  const double own_w = page.width * 0.072, own_h = page.height * 0.072;
  const bool fixed = paper_w_ > 0 && paper_h_ > 0;
  const double w = fixed ? paper_w_ : own_w, h = fixed ? paper_h_ : own_h;
  if (!(w > 0) || !(h > 0)) throw PdfError("a page without a size cannot be added");
  cairo_pdf_surface_set_size(surface_, w, h);
  cairo_t* cr = cairo_create(surface_);
  // The page covers the paper: scaled to the paper's size when it has one of its own.
  cairo_scale(cr, 0.072 * (fixed && own_w > 0 ? w / own_w : 1), 0.072 * (fixed && own_h > 0 ? h / own_h : 1));
  draw_page(cr, page, page_count);
  cairo_show_page(cr);
  // The status must be read before `cr` is destroyed. A page counts only once it is drawn without
  // error, as write() uses pages_ to refuse an empty document.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status != CAIRO_STATUS_SUCCESS) throw PdfError(std::string("cannot draw the page: ") + cairo_status_to_string(status));
  ++pages_;
}

void PdfCreator::add_page_file(const std::string& path, Long page_count) { add_page(read_page_file(path), page_count); }

void PdfCreator::write(const std::string& path) {
  if (pages_ == 0) throw PdfError("a PDF document needs at least one page");
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  // The finished file leaves the members first, so start() can put a new name in temp_ while
  // Cleanup removes the old file on every way out, exceptions included.
  const std::string made = temp_;
  temp_.clear();
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } cleanup{made};
  start();  // the creator is ready for the next document whatever happens below
  if (status != CAIRO_STATUS_SUCCESS) throw PdfError(std::string("cannot write the PDF: ") + cairo_status_to_string(status));
  if (compress_) {
    std::error_code ec;
    fs::copy_file(made, path, fs::copy_options::overwrite_existing, ec);
    if (ec) throw PdfError("cannot write " + path + ": " + ec.message());
  } else {
    PdfDocument doc = PdfDocument::read(made);
    doc.set_compression(false);
    doc.write(path);
  }
}

}  // namespace klv::report
