#pragma once
// Renderers of finished pages: PDF (cairo and pango, fonts embedded), PNG per page, and a
// plain text listing of a page's display list for tests and diagnostics.
//
// The page count that "page N of M" texts need is passed in when a page is rendered:
// pages are rendered after the run, when the count is known.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/report/page.hpp"

typedef struct _cairo cairo_t;

namespace klv::report {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a PDF one page at a time; each page is drawn and handed to the file when it is
// added, so memory does not grow with the number of pages.
class PdfWriter {
 public:
  explicit PdfWriter(const std::string& path);  // throws RenderError
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  void add(const Page& page, Long page_count);
  void finish();  // completes the file; the destructor finishes too
  Long pages() const { return pages_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Long pages_ = 0;
};

// The whole list of pages into one PDF.
void write_pdf(const std::vector<Page>& pages, const std::string& path);
// Pages read one by one from page files (page_file.hpp), in order, into one PDF.
void write_pdf_from_files(const std::vector<std::string>& page_files, const std::string& path);

// Draws the page on any cairo context (previewer, printer) whose user unit is one
// thousandth of an inch: scale the context first (0.072 for points, dpi / 1000 for pixels).
void draw_page(cairo_t* cr, const Page& page, Long page_count);

// One page as a PNG at the given resolution (dots per inch), on a white ground.
void write_png(const Page& page, Long page_count, const std::string& path, double dpi = 96);

// One line per item: "T x y w h <justify> <face> <size> [b][i][u] |text|",
// "L x1 y1 x2 y2 w colour", "R x y w h border colour fill", "E ..." (ellipse),
// "I x y w h path"; preceded by "P number width height".
std::string page_text(const Page& page, Long page_count);

}  // namespace klv::report
