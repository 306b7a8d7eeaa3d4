// The renderers of finished pages: the "page N of M" counts put in, display lists painted
// with cairo in thousandths of an inch into PDF and PNG, and a page's plain text listing.
#include "platform/report/render.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <list>
#include <sstream>
#include <utility>

#include "platform/report/image.hpp"
#include "platform/report/micr.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/encoding.hpp"

namespace klv::report {

// Works byte by byte, so the mark has to stay a single char. Every occurrence is replaced: "Page 2
// of " followed by the mark gives "Page 2 of 12" for a count of 12. Since the digits can be longer
// than the mark, anything that measures the text must do so after this call.
std::string resolve_page_count(const std::string& text, Long count) {
  if (text.find(PAGE_COUNT_MARK) == std::string::npos) return text;
  std::string digits = std::to_string(count), out;
  for (char ch : text) {
    if (ch == PAGE_COUNT_MARK) out += digits;
    else out.push_back(ch);
  }
  return out;
}

namespace {

// An inch is 72 points and 1000 thousandths, so a page 8500 wide becomes 8500 × 0.072 = 612
// points.
constexpr double kMilsToPoints = 72.0 / 1000.0;

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. Higher bits are masked
// off, so COLOR_NONE would come out as an ordinary colour here; callers test for it first.
void set_colour(cairo_t* cr, Long colour) {
  double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0, b = ((colour >> 16) & 0xFF) / 255.0;
  cairo_set_source_rgb(cr, r, g, b);
}

// Draws display lists with a cairo context whose user unit is one thousandth of an inch.
class Painter {
 public:
  // Texts are laid out on the thread's measuring context (text.hpp), not on one of this
  // device: with linear metrics the glyphs land in the same places, and underlines and
  // strike-outs keep their own thickness (a context scaled to the device drew them as
  // thick as the scale's inverse, a bar of ten points under a ten-point text in a PDF).
  explicit Painter(cairo_t* cr) : cr_(cr) {}
  ~Painter() {
    for (auto& [path, surface] : images_)
      if (surface) cairo_surface_destroy(surface);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Items are painted in list order, so a later one covers an earlier one. The visit picks the
  // overload for the item's type; only text makes use of the count.
  void draw(const Page& page, Long count) {
    for (const auto& item : page.items) std::visit([&](const auto& it) { draw(it, count); }, item);
  }

 private:
  void draw(const TextRun& run, Long count) {
    // Text without the mark is used in place, uncopied; otherwise the reference is to resolved_,
    // which the next text with a mark overwrites.
    const std::string& text = run.text.find(PAGE_COUNT_MARK) == std::string::npos
                                  ? run.text
                                  : (resolved_ = resolve_page_count(run.text, count));
    if (text.empty() || run.font.color == COLOR_NONE) return;
    if (is_micr_face(run.font.face)) return draw_micr(run, text);
    const ShapedText& shaped = cached_text(text, run.font);
    // Pango measures in units of 1/PANGO_SCALE (1024 to one), so a logical width of 614400 is 600
    // thousandths of an inch.
    double tw = static_cast<double>(shaped.logical_width) / PANGO_SCALE;
    double left = run.x;
    // With x 1000, width 2000, offset 50 and a text 600 wide, the left edge is 1050 for Left, 3000
    // - 50 - 600 = 2350 for Right and 1000 + 700 = 1700 for Center, which ignores the offset.
    switch (run.justify) {
      case Justify::Left: left = run.x + run.offset; break;
      case Justify::Right: left = run.x + run.width - run.offset - tw; break;
      case Justify::Center: left = run.x + (run.width - tw) / 2.0; break;
      case Justify::Decimal:
        // The decimal point sits `offset` from the right edge; a number without one ends
        // there.
        left = run.x + run.width - run.offset - static_cast<double>(shaped.before_point) / PANGO_SCALE;
        break;
    }
    cairo_save(cr_);
    // The one unit of slack keeps rounding from clipping a text that just fits. A box of width 0
    // sets no limit. The clip reaches from one height above y to two below it, so it cuts at the
    // sides and leaves tall glyphs room; the restore below lifts it again.
    if (run.width > 0 && tw > run.width + 1) {
      // Text wider than its box shows only what fits in the box.
      cairo_rectangle(cr_, run.x, run.y - run.height, run.width, 3.0 * std::max<Long>(run.height, 1));
      cairo_clip(cr_);
    }
    set_colour(cr_, run.font.color);
    // Subtracting logical_x puts the edge of the measured text, not the layout's origin, at the
    // computed left.
    cairo_move_to(cr_, left - static_cast<double>(shaped.logical_x) / PANGO_SCALE, run.y);
    pango_cairo_show_layout(cr_, shaped.layout);
    cairo_restore(cr_);
  }

  void draw_micr(const TextRun& run, const std::string& text) {
    Long pitch = micr_pitch(run.font);
    double unit = micr_unit(run.font);
    // Each byte takes one cell of equal pitch, so the width needs no shaping: 10 characters at a
    // pitch of 125 take 1250.
    double total = static_cast<double>(pitch) * static_cast<double>(text.size());
    double left = run.x;
    if (run.justify == Justify::Right || run.justify == Justify::Decimal) left = run.x + run.width - run.offset - total;
    else if (run.justify == Justify::Center) left = run.x + (run.width - total) / 2.0;
    else left = run.x + run.offset;
    double top = run.y + micr_top(run.font);
    set_colour(cr_, run.font.color);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Centres a shape seven units wide in its cell: with a pitch of 125 and a unit of 13, (125 -
      // 91) / 2 leaves 17 on either side.
      double cell = left + static_cast<double>(i) * pitch + (pitch - 7 * unit) / 2.0;
      for (const auto& r : micr_shape(text[i]))
        cairo_rectangle(cr_, cell + r.x * unit, top + r.y * unit, r.width * unit, r.height * unit);
    }
    // The rectangles of all characters form one path, filled once here; the fill also clears the
    // path for the next item.
    cairo_fill(cr_);
  }

  void draw(const LineItem& line, Long) {
    if (line.color == COLOR_NONE) return;
    cairo_save(cr_);
    set_colour(cr_, line.color);
    cairo_set_line_width(cr_, std::max<Long>(line.width, 1));
    if (line.x1 == line.x2 && line.y1 == line.y2) {
      // A rule of no length: a dot of the rule's thickness.
      double w = std::max<Long>(line.width, 1);
      // Cairo's default butt caps would stroke nothing for a line without length. The filled
      // square is centred on the point: thickness 10 at 500 covers 495 to 505.
      cairo_rectangle(cr_, line.x1 - w / 2, line.y1 - w / 2, w, w);
      cairo_fill(cr_);
    } else {
      cairo_move_to(cr_, line.x1, line.y1);
      cairo_line_to(cr_, line.x2, line.y2);
      cairo_stroke(cr_);
    }
    cairo_restore(cr_);
  }

  void path(const RectItem& r) {
    if (r.ellipse) {
      cairo_save(cr_);
      cairo_translate(cr_, r.x + r.width / 2.0, r.y + r.height / 2.0);
      // The unit circle is stretched to half the width and height. The minimum of 1 avoids a zero
      // scale, which cairo treats as an invalid matrix and which would leave the context in a
      // lasting error state.
      cairo_scale(cr_, std::max(r.width, 1) / 2.0, std::max(r.height, 1) / 2.0);
      // Without this, the arc would be joined by a straight line to any current point left from
      // before.
      cairo_new_path(cr_);
      cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
      // Restoring before the caller strokes keeps the ellipse's points where they are but drops
      // the stretch, so the border has the same thickness all round.
      cairo_restore(cr_);
    } else {
      cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    }
  }

  void draw(const RectItem& r, Long) {
    cairo_save(cr_);
    if (r.fill != COLOR_NONE) {
      path(r);
      set_colour(cr_, r.fill);
      cairo_fill(cr_);
    }
    // The path is built again because cairo_fill consumed it. The border comes after the fill and
    // straddles the edge: a width of 20 reaches 10 outside the box and covers 10 of the fill.
    if (r.border_color != COLOR_NONE && r.border_width > 0) {
      path(r);
      set_colour(cr_, r.border_color);
      cairo_set_line_width(cr_, r.border_width);
      cairo_stroke(cr_);
    }
    cairo_restore(cr_);
  }

  void draw(const ImageItem& img, Long) {
    cairo_surface_t* surface = image(img.path);
    if (!surface || img.width <= 0 || img.height <= 0) return;
    int iw = cairo_image_surface_get_width(surface), ih = cairo_image_surface_get_height(surface);
    if (iw <= 0 || ih <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, img.x, img.y);
    // One user unit is now one picture pixel: 300 pixels across a width of 1500 are drawn 5 units
    // each. The two directions scale separately, so the picture fills its box even when the
    // proportions differ.
    cairo_scale(cr_, static_cast<double>(img.width) / iw, static_cast<double>(img.height) / ih);
    cairo_set_source_surface(cr_, surface, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  // A few recently used pictures are kept decoded (logos repeat on every page).
  cairo_surface_t* image(const std::string& path) {
    for (auto it = images_.begin(); it != images_.end(); ++it)
      if (it->first == path) {
        // Moves the entry to the front without copying it, so the back of the list is the least
        // recently used picture.
        images_.splice(images_.begin(), images_, it);
        return images_.front().second;
      }
    // A null result is stored as well, so a picture that did not load is not tried again for each
    // page while its entry lasts. The cache owns the surface; callers must not destroy it.
    images_.emplace_front(path, load_image(path));
    if (images_.size() > 16) {
      if (images_.back().second) cairo_surface_destroy(images_.back().second);
      images_.pop_back();
    }
    return images_.front().second;
  }

  cairo_t* cr_;
  std::string resolved_;  // the text with the page count put in
  std::list<std::pair<std::string, cairo_surface_t*>> images_;
};

}  // namespace

struct PdfWriter::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<Painter> painter;
  std::string path;
  bool finished = false;
};

PdfWriter::PdfWriter(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
  // Cairo reports failure through the surface's status, not a null pointer. The destructor does
  // not run when a constructor throws, so the surface is released here.
  if (cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(impl_->surface));
    cairo_surface_destroy(impl_->surface);
    impl_->surface = nullptr;
    throw RenderError("cannot write " + path + ": " + why);
  }
  cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_CREATOR, "klv report");
  impl_->cr = cairo_create(impl_->surface);
  impl_->painter = std::make_unique<Painter>(impl_->cr);
}

// An exception must not leave a destructor, so a write error is lost here. Code that needs to know
// whether the file was written calls finish() itself.
PdfWriter::~PdfWriter() {
  try {
    finish();
  } catch (...) {
  }
}

void PdfWriter::add(const Page& page, Long page_count) {
  if (impl_->finished) throw RenderError("PDF already finished: " + impl_->path);
  // The size has to be set before anything is drawn on the page; it replaces the 612 by 792 points
  // given at creation, so pages of one file may differ in size.
  cairo_pdf_surface_set_size(impl_->surface, page.width * kMilsToPoints, page.height * kMilsToPoints);
  // The save and restore keep the scale to this page; otherwise it would multiply with each page
  // added.
  cairo_save(impl_->cr);
  cairo_scale(impl_->cr, kMilsToPoints, kMilsToPoints);
  impl_->painter->draw(page, page_count);
  cairo_restore(impl_->cr);
  cairo_show_page(impl_->cr);
  ++pages_;
}

void PdfWriter::finish() {
  if (!impl_ || impl_->finished) return;
  // Set before the work that can fail, so that the destructor's call after a throw does not
  // release the same objects twice.
  impl_->finished = true;
  impl_->painter.reset();
  cairo_destroy(impl_->cr);
  cairo_surface_finish(impl_->surface);
  // Finishing writes out the rest of the file, so the status is read after it, and before the
  // surface is destroyed.
  cairo_status_t status = cairo_surface_status(impl_->surface);
  cairo_surface_destroy(impl_->surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw RenderError("cannot write " + impl_->path + ": " + cairo_status_to_string(status));
}

void write_pdf(const std::vector<Page>& pages, const std::string& path) {
  PdfWriter writer(path);
  for (const auto& p : pages) writer.add(p, static_cast<Long>(pages.size()));
  writer.finish();
}

// Holds one page in memory at a time. If reading a page throws, the writer's destructor still
// closes the PDF, which then holds the pages before it.
void write_pdf_from_files(const std::vector<std::string>& page_files, const std::string& path) {
  PdfWriter writer(path);
  for (const auto& file : page_files) writer.add(read_page_file(file), static_cast<Long>(page_files.size()));
  writer.finish();
}

// The context must already be scaled to thousandths of an inch. The picture cache lives only for
// this call.
void draw_page(cairo_t* cr, const Page& page, Long page_count) {
  Painter painter(cr);
  painter.draw(page, page_count);
}

void write_png(const Page& page, Long page_count, const std::string& path, double dpi) {
  // Written as a negation so that NaN is refused too.
  if (!(dpi > 0)) throw RenderError("resolution must be above 0");
  const double wd = std::max(1.0, std::round(page.width * dpi / 1000.0));
  const double hd = std::max(1.0, std::round(page.height * dpi / 1000.0));
  // Checked as doubles, before the casts, since converting a value too large for int is undefined.
  // A page 8500 wide at 100 dpi gives 850 pixels.
  if (!(wd <= kMaxImageSide && hd <= kMaxImageSide && wd * hd <= static_cast<double>(kMaxImagePixels)))
    throw RenderError("cannot write " + path + ": the page would be too large a picture at that resolution");
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(wd), static_cast<int>(hd));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    throw RenderError("cannot write " + path + ": " + why);
  }
  cairo_t* cr = cairo_create(surface);
  // A new image surface is all zeros, which is black in this format, so the paper is painted white
  // first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, dpi / 1000.0, dpi / 1000.0);
  draw_page(cr, page, page_count);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw RenderError("cannot write " + path + ": " + cairo_status_to_string(status));
}

std::string page_text(const Page& page, Long page_count) {
  std::ostringstream out;
  out << "P " << page.number << ' ' << page.width << ' ' << page.height << '\n';
  // Indexed by the value of Justify, so the order here must follow the enum's.
  static const char* justify[] = {"left", "right", "center", "decimal"};
  for (const auto& item : page.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, TextRun>) {
            out << "T " << it.x << ' ' << it.y << ' ' << it.width << ' ' << it.height << ' '
                << justify[static_cast<int>(it.justify)] << ' ' << it.font.face << ' ' << it.font.size << ' '
                << (it.font.bold() ? "b" : "") << (it.font.italic ? "i" : "") << (it.font.underline ? "u" : "")
                << '|' << resolve_page_count(it.text, page_count) << "|\n";
          } else if constexpr (std::is_same_v<T, LineItem>) {
            out << "L " << it.x1 << ' ' << it.y1 << ' ' << it.x2 << ' ' << it.y2 << ' ' << it.width << ' '
                << it.color << '\n';
          } else if constexpr (std::is_same_v<T, RectItem>) {
            out << (it.ellipse ? "E " : "R ") << it.x << ' ' << it.y << ' ' << it.width << ' ' << it.height << ' '
                << it.border_width << ' ' << it.border_color << ' ' << it.fill << '\n';
          } else {
            // Takes every remaining type, so a new kind of item needs its own branch above. The
            // picture is listed by path and not opened.
            out << "I " << it.x << ' ' << it.y << ' ' << it.width << ' ' << it.height << ' ' << it.path << '\n';
          }
        },
        item);
  }
  return out.str();
}

}  // namespace klv::report
