// Report structures and their run: bands printed into the detail area, page overflow with
// headers and footers, group breaks, controls placed and their texts fitted (figures never
// cut), and the pages handed on.
#include "platform/report/report.hpp"
#include "platform/report/figures.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/report/image.hpp"
#include "platform/report/text.hpp"

namespace klv::report {
namespace {

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void offset(PageItem& item, Long dx, Long dy) {
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, LineItem>) {
          it.x1 += dx, it.x2 += dx, it.y1 += dy, it.y2 += dy;
        } else {
          it.x += dx, it.y += dy;
        }
      },
      item);
}

Long scaled(Long v, Long num, Long den) {
  long long p = static_cast<long long>(v) * num;
  long long half = den / 2;
  long long r = p >= 0 ? (p + half) / den : -((-p + half) / den);
  return static_cast<Long>(r);
}

}  // namespace

// A figure: an amount, a date, a time or a number ("$1,308.69", "(12.50)", "06/14/25",
// "10:15AM", "-3"), which a printout never cuts.
bool is_figure(const std::string& text) {
  bool digit = false;
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n >= 2 && (text.compare(n - 2, 2, "AM") == 0 || text.compare(n - 2, 2, "PM") == 0)) n -= 2;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (std::string_view(" .,-+()/:$%*").find(c) == std::string_view::npos)
      return false;
  }
  return digit;
}

namespace {


// The texts that did not fit their boxes even at the smallest size, since the last take.
std::mutex clips_mutex;
std::vector<TextClip> clips;

void report_clip(TextClip clip) {
  std::lock_guard<std::mutex> lock(clips_mutex);
  clips.push_back(std::move(clip));
}

// The strings cut at their columns, since the last take.
std::vector<TextCut> cuts;

void report_cut(TextCut cut) {
  std::lock_guard<std::mutex> lock(clips_mutex);
  cuts.push_back(std::move(cut));
}

// A text that must not be cut and is wider than its box: the narrow face, then a point
// smaller at a time down to MIN_FIT_POINTS; when even that does not fit, the box widens on
// the side the text is not aligned to. Answers the width the text needs then (0: it fits).
Long fit_whole(TextMeasure& m, const std::string& text, Font& f, Long& x, Long& w, Justify justify, Long inset) {
  Long tw = m.width(text, f) + inset;
  if (tw <= w) return 0;
  if (!is_micr_face(f.face)) {
    Font narrow = f;
    narrow.face = "Arial Narrow";
    if (face_installed(narrow.face) && m.width(text, narrow) + inset < tw) {
      f = narrow;
      tw = m.width(text, f) + inset;
    }
    while (tw > w && f.size > MIN_FIT_POINTS) {
      --f.size;
      tw = m.width(text, f) + inset;
    }
  }
  if (tw <= w) return 0;
  if (justify == Justify::Right || justify == Justify::Decimal)
    x -= tw - w;
  else if (justify == Justify::Center)
    x -= (tw - w) / 2;
  std::swap(w, tw);
  return w;
}

// A name wider than its box: the longest beginning that fits, cut between two letters, so
// that what does not show is not in the page's text either.
std::string cut_to_box(TextMeasure& m, const std::string& text, const Font& f, Long w, Long inset) {
  if (m.width(text, f) + inset <= w) return text;
  std::size_t lo = 0, hi = text.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi + 1) / 2;
    if (m.width(text.substr(0, mid), f) + inset <= w) lo = mid;
    else hi = mid - 1;
  }
  std::string cut = text.substr(0, lo);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

// A name wider than its room: the narrow face at its size, then a point smaller at a time
// down to NAME_SHRINK_POINTS under its size (never under MIN_FIT_POINTS). True when it fits
// then, `f` the font it fits in; else `f` is the smallest it took.
bool fit_name(TextMeasure& m, const std::string& text, Font& f, Long room) {
  if (m.width(text, f) <= room) return true;
  const Long floor = std::max(MIN_FIT_POINTS, f.size - NAME_SHRINK_POINTS);
  Font narrow = f;
  narrow.face = "Arial Narrow";
  if (face_installed(narrow.face) && m.width(text, narrow) < m.width(text, f)) f = narrow;
  while (m.width(text, f) > room && f.size > floor) --f.size;
  return m.width(text, f) <= room;
}

// A text box's text kept whole (an e-mail address): one line in its font or a little
// smaller as a name is (fit_name), else broken at its marks only (wrap_at_marks) in its font
// and then a point smaller at a time until its lines fit `lines_room` (0: any number of
// lines); at MIN_FIT_POINTS a part that still does not fit its line is broken between
// letters rather than lost.
std::vector<std::string> wrap_whole(TextMeasure& m, const std::string& text, Font& f, Long w, Long lines_room) {
  if (text.find_first_of("\r\n") == std::string::npos) {
    Font one = f;
    if (fit_name(m, text, one, w)) {
      f = one;
      return {text};
    }
  }
  const auto fits = [&](const std::vector<std::string>& lines) {
    return !lines.empty() && (lines_room <= 0 || static_cast<Long>(lines.size()) * m.line_height(f) <= lines_room);
  };
  auto lines = wrap_at_marks(m, text, f, w);
  if (fits(lines)) return lines;
  Font narrow = f;
  narrow.face = "Arial Narrow";
  if (face_installed(narrow.face)) f = narrow;
  for (;;) {
    lines = wrap_at_marks(m, text, f, w);
    if (fits(lines) || f.size <= MIN_FIT_POINTS) break;
    --f.size;
  }
  return fits(lines) ? lines : m.wrap(text, f, w);
}

// How far short of a frame's right side a text standing in it ends.
constexpr Long FRAME_INSET = 40;
// The blank a caption keeps before the text that follows it on its line.
constexpr Long PROMPT_GAP = 40;
// How far a filled text without a width of its own covers either side of it.
constexpr Long FILL_MARGIN = 30;

// How far a text shrunk from one font to a smaller one moves down so that it stands on the
// line of the texts beside it: the difference of the two fonts' ascents (about four fifths
// of a line).
Long baseline_drop(TextMeasure& m, const Font& laid, const Font& fitted) {
  if (fitted.size >= laid.size) return 0;
  return (m.line_height(laid) - m.line_height(fitted)) * 4 / 5;
}

// Whether a fitted font is smaller than another: a smaller size, or the same size in the
// narrow face.
bool smaller_fit(const Font& a, const Font& b) {
  if (a.size != b.size) return a.size < b.size;
  return a.face == "Arial Narrow" && b.face != "Arial Narrow";
}

Control make(ControlKind kind, std::string equate, Long x, Long y, Long width, Long height) {
  Control c;
  c.kind = kind;
  c.equate = std::move(equate);
  c.x = x, c.y = y, c.width = width, c.height = height;
  return c;
}
}  // namespace

std::vector<TextClip> take_text_clips() {
  std::lock_guard<std::mutex> lock(clips_mutex);
  return std::exchange(clips, {});
}

std::vector<TextCut> take_text_cuts() {
  std::lock_guard<std::mutex> lock(clips_mutex);
  return std::exchange(cuts, {});
}

Control string_control(std::string equate, Long x, Long y, Long width, Long height, std::string picture, UseFn use) {
  Control c = make(ControlKind::String, std::move(equate), x, y, width, height);
  c.picture = std::move(picture);
  c.use = std::move(use);
  return c;
}

Control text_control(std::string equate, Long x, Long y, Long width, Long height, std::string text) {
  Control c = make(ControlKind::Text, std::move(equate), x, y, width, height);
  c.text = std::move(text);
  return c;
}

Control text_box(std::string equate, Long x, Long y, Long width, Long height, UseFn use) {
  Control c = make(ControlKind::TextBox, std::move(equate), x, y, width, height);
  c.use = std::move(use);
  return c;
}

Control line_control(std::string equate, Long x, Long y, Long width, Long height, Long thickness) {
  Control c = make(ControlKind::Line, std::move(equate), x, y, width, height);
  c.line_width = thickness;
  return c;
}

Control box_control(std::string equate, Long x, Long y, Long width, Long height, Long fill, Long border,
                    Long thickness) {
  Control c = make(ControlKind::Box, std::move(equate), x, y, width, height);
  c.fill = fill;
  c.border_color = border;
  c.line_width = thickness;
  return c;
}

Control image_control(std::string equate, Long x, Long y, Long width, Long height, std::string path) {
  Control c = make(ControlKind::Image, std::move(equate), x, y, width, height);
  c.image = std::move(path);
  return c;
}

Control check_control(std::string equate, Long x, Long y, Long width, Long height, std::string text, UseFn use) {
  Control c = make(ControlKind::Check, std::move(equate), x, y, width, height);
  c.text = std::move(text);
  c.use = std::move(use);
  return c;
}

Control radio_control(std::string equate, Long x, Long y, Long width, Long height, std::string text,
                      std::string value, UseFn use) {
  Control c = make(ControlKind::Radio, std::move(equate), x, y, width, height);
  c.text = std::move(text);
  c.value = std::move(value);
  c.use = std::move(use);
  return c;
}

Control group_control(std::string equate) { return make(ControlKind::Group, std::move(equate), 0, 0, 0, 0); }

Control& Band::add(Control c) {
  controls.push_back(std::move(c));
  return controls.back();
}

// A figure, or a text of a named column (Control::column), of a laid-out band: its text run
// among the band's items and the font it was laid in before it was fitted to its box.
struct Report::LaidFigure {
  std::size_t item = 0;
  Font laid;
  bool figure = true;
  std::string column;
};

struct Report::Laid {
  std::vector<PageItem> items;
  std::vector<LaidFigure> figures;
  Long height = 0;
};

struct Report::Kept {
  const Band* band;
  Laid laid;
};

Report::Report() : measure_(std::make_unique<TextMeasure>()) {
  header_.kind = BandKind::Header;
  footer_.kind = BandKind::Footer;
  form_.kind = BandKind::Form;
}

Report::~Report() = default;

Band& Report::add_band(const std::string& name, Long height, BandKind kind) {
  if (has_band(name)) throw ReportError("band already defined: " + name);
  if (kind == BandKind::Header || kind == BandKind::Footer || kind == BandKind::Form)
    throw ReportError("the page header, footer and form are the report's own bands");
  auto b = std::make_unique<Band>();
  b->name = name;
  b->kind = kind;
  b->height = height;
  bands_.push_back(std::move(b));
  return *bands_.back();
}

Band& Report::band(const std::string& name) {
  for (auto& b : bands_)
    if (b->name == name) return *b;
  throw ReportError("no band named " + name);
}

bool Report::has_band(const std::string& name) const {
  return std::any_of(bands_.begin(), bands_.end(), [&](const auto& b) { return b->name == name; });
}

std::vector<Band*> Report::bands() {
  std::vector<Band*> out{&header_, &footer_, &form_};
  for (auto& b : bands_) out.push_back(b.get());
  return out;
}

void Report::add_group(const std::string& name, std::function<std::string()> key,
                       const std::string& header_band, const std::string& footer_band,
                       std::vector<std::string> details) {
  if (!header_band.empty()) band(header_band);
  if (!footer_band.empty()) band(footer_band);
  groups_.push_back({name, std::move(key), header_band, footer_band, std::move(details), std::nullopt});
}

Long Report::area_width() const { return width == DEFAULT_SIZE ? page_width() - 2 * x : width; }
Long Report::area_height() const { return height == DEFAULT_SIZE ? page_height() - 2 * y : height; }

Control* Report::find_control(const std::string& equate) {
  for (Band* b : bands())
    for (auto& c : b->controls)
      if (c.equate == equate) return &c;
  return nullptr;
}

const Control* Report::find_control(const std::string& equate) const {
  return const_cast<Report*>(this)->find_control(equate);
}

Control& Report::control(const std::string& equate) {
  if (Control* c = find_control(equate)) return *c;
  throw ReportError("no report control " + equate);
}

bool Report::has_control(const std::string& equate) const { return find_control(equate) != nullptr; }

Font Report::effective_font(const Band& b, const Control& c) const {
  if (c.font) return *c.font;
  if (b.font) return *b.font;
  return font;
}

Font& Report::own_font(const std::string& equate) {
  for (Band* b : bands())
    for (auto& c : b->controls)
      if (c.equate == equate) {
        if (!c.font) c.font = effective_font(*b, c);
        return *c.font;
      }
  throw ReportError("no report control " + equate);
}

void Report::for_each_control(const std::function<void(Band&, Control&)>& fn) {
  for (Band* b : bands())
    for (auto& c : b->controls) fn(*b, c);
}

void Report::to_landscape(const LandscapeChange& change) {
  Long top = y;
  landscape = true;
  if (width == DEFAULT_SIZE) width = paper.width - 2 * x;
  if (height == DEFAULT_SIZE) height = paper.height - 2 * y;
  width += change.area_wider;
  height -= change.area_lower;
  Long header_x = header_.x == DEFAULT_SIZE ? x : header_.x;
  header_.x = 0;
  if (footer_.y != DEFAULT_SIZE) footer_.y -= change.footer_up;
  for_each_control([&](Band&, Control& c) {
    c.x = scaled(c.x, change.numerator, change.denominator);
    if (c.width != DEFAULT_SIZE && c.width > change.min_scaled_width)
      c.width = scaled(c.width, change.numerator, change.denominator);
  });
  header_.x = header_x;
  y = top;
  x = header_x;
}

bool Report::control_hidden(const Band& b, const Control& c) const {
  if (c.hidden) return true;
  const Control* cur = &c;
  for (int depth = 0; depth < 32 && !cur->parent.empty(); ++depth) {
    const Control* parent = nullptr;
    for (auto& other : b.controls)
      if (other.equate == cur->parent) parent = &other;
    if (!parent) break;
    if (parent->hidden) return true;
    cur = parent;
  }
  return false;
}

namespace {

// Whether a control standing at (o.y, its height) shares more than half of a text's line
// (y, h): it is beside the text, not on the line above or below.
bool on_line(const Control& o, Long y, Long h) {
  const Long oh = o.height == DEFAULT_SIZE ? h : o.height;
  return std::min(y + h, o.y + oh) - std::max(y, o.y) > std::min(h, oh) / 2;
}

}  // namespace

// The room a text at (c.x, y) of height h has before the nearest visible control that
// begins to its right on the same line, or before the right side of a frame (a box) it
// stands in (0: none there).
Long Report::room_before_next(const Band& b, const Control& c, Long y, Long h) const {
  Long room = 0;
  for (const auto& o : b.controls) {
    if (&o == &c || o.width == 0 || control_hidden(b, o)) continue;
    // A frame the text stands in: the text ends a little short of its right side.
    if (o.kind == ControlKind::Box && o.x < c.x && o.width != DEFAULT_SIZE && o.height != DEFAULT_SIZE &&
        c.x < o.x + o.width && o.y < y + h && y < o.y + o.height) {
      const Long gap = o.x + o.width - FRAME_INSET - c.x;
      if (gap > 0 && (room == 0 || gap < room)) room = gap;
      continue;
    }
    if (o.x <= c.x) continue;
    if (o.kind == ControlKind::Line || o.kind == ControlKind::Box || o.kind == ControlKind::Group ||
        o.kind == ControlKind::Image)
      continue;
    // Only what stands on its line ends it: a row below that its line, printed taller than
    // the layout was made for, reaches by a sliver (a group's title over the first row of
    // its frame) does not.
    if (!on_line(o, y, h)) continue;
    // A text that shows nothing leaves the room free.
    if (o.kind == ControlKind::Text && o.text.empty()) continue;
    // A blank (PROMPT_GAP) before it, where there is room for one: a prompt and its value
    // never read as one word ("Contact:David").
    const Long gap = std::max<Long>(o.x - c.x - PROMPT_GAP, (o.x - c.x) / 2);
    if (room == 0 || gap < room) room = gap;
  }
  return room;
}

namespace {

// The text a control gives this time: a string's or a text box's from its use, else its
// static text.
std::string raw_text(const Control& o) { return (o.kind != ControlKind::Text && o.use) ? o.use(o.picture) : o.text; }

bool aligned_right(const Control& o) { return o.justify == Justify::Right || o.justify == Justify::Decimal; }

// What each control of the band being laid out gives this time, taken once per layout:
// finding where a text's column begins and ends asks its neighbours on the line for their
// texts and widths, each line of a band many times over. lay_out opens a scope on its
// thread; a control of any other band (or one asked for outside a layout) is asked afresh.
struct Given {
  bool taken = false;
  std::string raw;    // as its use (or its static text) gives it
  std::string shown;  // without the blanks around it
  Long width = -1;    // of `shown` in its font (-1: not measured yet)
};

struct GivenTexts {
  const Band* band = nullptr;
  std::vector<Given> controls;  // by the control's place in the band
  GivenTexts* outer = nullptr;  // the scope of a layout this one runs inside, if any
};

thread_local GivenTexts* given_texts = nullptr;

class GivenScope {
 public:
  explicit GivenScope(const Band& b) {
    texts_.band = &b;
    texts_.controls.resize(b.controls.size());
    texts_.outer = given_texts;
    given_texts = &texts_;
  }
  ~GivenScope() { given_texts = texts_.outer; }
  GivenScope(const GivenScope&) = delete;
  GivenScope& operator=(const GivenScope&) = delete;

 private:
  GivenTexts texts_;
};

// The control's text this time (kept while its band is laid out); the reference holds until
// the next call.
Given& given_text(const Band& b, const Control& c) {
  thread_local Given scratch;
  Given* g = &scratch;
  GivenTexts* t = given_texts;
  if (t && t->band == &b && &c >= b.controls.data() && &c < b.controls.data() + b.controls.size() &&
      t->controls.size() == b.controls.size()) {
    g = &t->controls[static_cast<std::size_t>(&c - b.controls.data())];
    if (g->taken) return *g;
  }
  *g = Given{};
  g->taken = true;
  g->raw = raw_text(c);
  const auto first = g->raw.find_first_not_of(' ');
  if (first != std::string::npos) g->shown = g->raw.substr(first, g->raw.find_last_not_of(' ') - first + 1);
  return *g;
}

// The width of what the control shows this time in its font.
Long given_width(const Report& r, TextMeasure& m, const Band& b, const Control& c) {
  Given& g = given_text(b, c);
  if (g.width < 0) g.width = m.width(g.shown, r.effective_font(b, c));
  return g.width;
}

}  // namespace

// Where a left-aligned string with a width of its own may print up to: a blank's width
// (PROMPT_GAP) before the next text that prints on its line (a left-aligned text's left
// edge, a right-aligned one's text where it begins in its box), a vertical rule or a box to
// its right, a little short of a frame it stands in, or the band's right side (a blank short of
// it in a band printed side by side with others: the next one's text begins there). So a name
// beside an empty column prints whole, and a name whose box ends where the next column
// begins ends a blank before it instead of running into it ("PB-01007250008").
Long Report::column_end(const Band& b, const Control& c, Long y, Long h, Long band_width) const {
  // A band printed side by side with others ends a blank short of the next one's text.
  Long end = std::max(side_by_side(b) ? band_width - PROMPT_GAP : band_width, c.x + c.width);
  // Inside its own box only text ends it (another string's or a caption's); a rule, a box
  // or a picture that a layout placed across it (a check's date and amount boxes across the
  // amount in words) only ends its reach beyond its box, as before.
  const Long own_right = c.width == DEFAULT_SIZE ? c.x : c.x + c.width;
  for (const auto& o : b.controls) {
    if (&o == &c || o.width == 0 || control_hidden(b, o)) continue;
    const Long ow = o.width == DEFAULT_SIZE ? 0 : o.width;
    if (o.kind == ControlKind::Box) {
      if (o.width == DEFAULT_SIZE || o.height == DEFAULT_SIZE) continue;
      if (o.y >= y + h || y >= o.y + o.height) continue;
      if (o.x <= c.x && c.x < o.x + ow) end = std::min(end, std::max(own_right, o.x + ow - FRAME_INSET));  // a frame it stands in
      else if (o.x >= own_right) end = std::min(end, o.x - PROMPT_GAP);
      continue;
    }
    if (o.kind == ControlKind::Line) {
      // A vertical rule to its right crossing its line.
      const Long oh = o.height == DEFAULT_SIZE ? 0 : o.height;
      if (ow == 0 && oh != 0 && o.x >= own_right && std::min(o.y, o.y + oh) < y + h && y < std::max(o.y, o.y + oh))
        end = std::min(end, o.x - PROMPT_GAP);
      continue;
    }
    if (o.kind == ControlKind::Group || o.x <= c.x || o.x >= end + PROMPT_GAP || !on_line(o, y, h)) continue;
    if (o.kind != ControlKind::String && o.kind != ControlKind::Text && o.x < own_right) continue;
    if (o.kind != ControlKind::String && o.kind != ControlKind::Text) {
      // A picture, a check box or a text box beside it.
      if (o.kind != ControlKind::TextBox || !given_text(b, o).shown.empty()) end = std::min(end, o.x - PROMPT_GAP);
      continue;
    }
    if (given_text(b, o).shown.empty()) continue;
    Long start = o.x;
    if (o.width != DEFAULT_SIZE && o.justify != Justify::Left) {
      const Long tw = given_width(*this, *measure_, b, o);
      start = o.justify == Justify::Center ? o.x + (o.width - tw) / 2 : o.x + o.width - o.justify_offset - tw;
      start = std::max(start, o.x);
    }
    end = std::min(end, start - PROMPT_GAP);
  }
  return end;
}

// Where a right-aligned string with a width of its own may begin: a blank's width after
// the end of the text that prints before it on its line when that text ends inside its
// box or less than a blank before it (the boxes of a layout's amount columns overlap, made
// for the narrow face at 8 points: in a wider font a figure fitted to its box alone printed
// over the figure before it, "12,779.6312,779.63", or touched the date whose box ends where
// its own begins, "11/03/272,000,000.00"). A left-aligned text ends where its own text ends (it may be cut
// at its column_end), a right-aligned one at its box's right side.
Long Report::column_start(const Band& b, const Control& c, Long y, Long h, Long band_width) const {
  Long start = c.x;
  const Long right = c.x + c.width;
  for (const auto& o : b.controls) {
    if (&o == &c || o.width == 0 || o.x >= c.x || control_hidden(b, o)) continue;
    // A caption whose box reaches into this one ends a blank before the figure (caption_box),
    // shrinking as far as the smallest size: a figure too wide to leave it that much begins a
    // blank after the caption at that size, and shrinks itself ("1,407,153,671.94" over the
    // colon of "Total Gross:").
    if (o.kind == ControlKind::Text && o.width != DEFAULT_SIZE && o.justify == Justify::Left && !o.text.empty() &&
        o.x + o.width > start && on_line(o, y, h)) {
      Font smallest = effective_font(b, o);
      if (!is_micr_face(smallest.face)) {
        if (face_installed("Arial Narrow")) smallest.face = "Arial Narrow";
        smallest.size = std::min(smallest.size, MIN_FIT_POINTS);
        const Long end = o.x + std::min(o.width, measure_->width(o.text, smallest));
        if (end + PROMPT_GAP > start && end + PROMPT_GAP < right) start = end + PROMPT_GAP;
      }
      continue;
    }
    // Only strings with a width of their own: a caption, or a string without a width, ends
    // before the next control on its line by itself (caption_box).
    if (o.kind != ControlKind::String || o.width == DEFAULT_SIZE) continue;
    const bool boxed_left = o.justify == Justify::Left;
    // A left-aligned text whose box ends before this one's never reaches into it: it
    // reaches at most a blank short of where this one's text begins (column_end).
    if (boxed_left && o.x + o.width <= c.x) continue;
    // A right-aligned one whose box ends just before this one's (a date before an amount)
    // counts too: its text may fill its box, and the figure keeps a blank from it.
    if (!boxed_left && (o.x + o.width + PROMPT_GAP <= start || o.x + o.width >= right)) continue;
    if (!on_line(o, y, h)) continue;
    if (given_text(b, o).shown.empty()) continue;
    Long end = 0;
    if (aligned_right(o)) {
      end = o.x + o.width - o.justify_offset;
    } else if (o.justify == Justify::Center) {
      end = o.x + (o.width + given_width(*this, *measure_, b, o)) / 2;
    } else {
      end = o.x + std::min(given_width(*this, *measure_, b, o), column_end(b, o, o.y, h, band_width) - o.x);
    }
    if (end + PROMPT_GAP <= start || end >= right) continue;
    start = std::max(start, end + PROMPT_GAP);
  }
  return start;
}

// The box a string or text at (c.x, y) prints in: its width, or without one the natural
// width of the text; a text without a width of its own ends where the next control on its
// line begins (a prompt before its value): printed in a wider font than the layout was made
// for, it shrinks (or, a name, is cut) rather than run over its neighbour.
Long Report::caption_box(const Band& b, const Control& c, Long y, const Font& f, const std::string& text) const {
  Long w = c.width == DEFAULT_SIZE ? measure_->width(text, f) : c.width;
  const Long h = c.height == DEFAULT_SIZE ? measure_->line_height(f) : c.height;
  if (c.width == DEFAULT_SIZE && c.justify == Justify::Left)
    if (Long room = room_before_next(b, c, y, h); room > 0 && w > room) w = room;
  // A caption with a width of its own whose box reaches over where the next text on its line
  // begins to print (a prompt before its value: "Retainage:" and a right-aligned amount whose
  // box starts inside the prompt's) ends a blank's width (PROMPT_GAP) before that text. The
  // text's start is its left edge, or for a right-aligned (or centred) one where its text
  // begins in its box.
  if (c.kind != ControlKind::Text || c.width == DEFAULT_SIZE || c.justify != Justify::Left) return w;
  for (const auto& o : b.controls) {
    if (&o == &c || o.width == 0 || (o.kind != ControlKind::String && o.kind != ControlKind::Text)) continue;
    // A text beginning less than a blank after its box counts too ("CK#" and its number).
    if (o.x <= c.x || o.x >= c.x + c.width + PROMPT_GAP || control_hidden(b, o)) continue;
    // On its line: sharing more than half its height (not the line above or below of a
    // heading of two lines).
    const Long oh = o.height == DEFAULT_SIZE ? h : o.height;
    if (std::min(y + h, o.y + oh) - std::max(y, o.y) <= h / 2) continue;
    if (given_text(b, o).shown.empty()) continue;
    Long start = o.x;
    if (o.width != DEFAULT_SIZE && o.justify != Justify::Left) {
      const Long tw = given_width(*this, *measure_, b, o);
      start = o.justify == Justify::Center ? o.x + (o.width - tw) / 2 : o.x + o.width - o.justify_offset - tw;
      start = std::max(start, o.x);
      // A figure too wide to leave the caption room at its smallest begins after it.
      if (o.kind == ControlKind::String && aligned_right(o) && o.fill == COLOR_NONE)
        start = std::max(start, column_start(b, o, o.y, oh, b.width == DEFAULT_SIZE ? area_width() : b.width));
    }
    if (const Long room = start - PROMPT_GAP - c.x; room > 0 && w > room) w = room;
  }
  return w;
}

Report::Laid Report::lay_out(Band& b) const {
  const GivenScope scope(b);
  Laid out;
  Long band_width = b.width == DEFAULT_SIZE ? area_width() : b.width;
  Long bottom = b.height;
  std::size_t fill_index = 0;
  bool filled = b.fill != COLOR_NONE;
  if (filled) {
    fill_index = out.items.size();
    out.items.push_back(RectItem{0, 0, band_width, b.height, 0, COLOR_NONE, b.fill, false});
  }
  TextMeasure& m = *measure_;
  // The captions of a row, and those of a column, shrink as one: when one caption of a line
  // of the band (same top, same font) or of a column of prompts (same left edge, or same
  // right edge when right-aligned) has to shrink to fit its box, the others print at the
  // size (and in the face) the narrowest one needs, so that a heading row or a column of
  // prompts reads evenly.
  std::map<const Control*, Font> row_fonts;
  {
    using Key = std::tuple<int, Long, std::string, Long, Long, bool>;  // row or column, place, font
    std::map<Key, std::pair<Font, std::vector<const Control*>>> lines;
    for (auto& c : b.controls) {
      if (c.kind != ControlKind::Text || c.close_up || control_hidden(b, c) || c.width == 0 || c.text.empty()) continue;
      Font f = effective_font(b, c);
      if (is_micr_face(f.face)) continue;
      Long w = caption_box(b, c, c.y, f, c.text);
      Long x = c.x;
      Font fitted = f;
      fit_whole(m, c.text, fitted, x, w, c.justify, c.justify_offset);
      const bool right = c.justify == Justify::Right || c.justify == Justify::Decimal;
      const Long column = right ? c.x + w : c.x;
      for (const Key& key : {Key{0, c.y, f.face, f.size, f.weight, f.italic},
                             Key{right ? 2 : 1, column, f.face, f.size, f.weight, f.italic}}) {
        auto& line = lines[key];
        if (line.second.empty() || smaller_fit(fitted, line.first)) line.first = fitted;
        line.second.push_back(&c);
      }
    }
    for (const auto& [key, line] : lines)
      if (line.second.size() > 1)
        for (const Control* c : line.second)
          if (auto it = row_fonts.find(c); it == row_fonts.end() || smaller_fit(line.first, it->second))
            row_fonts[c] = line.first;
  }
  // Close-up lines that are blank this time: the controls below them in their column move
  // up by their height.
  std::set<const Control*> blank_lines;
  std::vector<std::pair<const Control*, Long>> closed_lines;
  for (auto& c : b.controls) {
    if (!c.close_up || control_hidden(b, c) || c.width == 0) continue;
    if (c.kind != ControlKind::String && c.kind != ControlKind::Text) continue;
    if (!given_text(b, c).shown.empty()) continue;
    blank_lines.insert(&c);
    closed_lines.emplace_back(&c, c.height == DEFAULT_SIZE ? m.line_height(effective_font(b, c)) : c.height);
  }
  for (auto& c : b.controls) {
    if (control_hidden(b, c) || c.width == 0) continue;
    Font f = effective_font(b, c);
    Long cy = c.y;
    for (const auto& [closed, height] : closed_lines) {
      Long cw = c.width == DEFAULT_SIZE ? band_width - c.x : c.width;
      Long kw = closed->width == DEFAULT_SIZE ? band_width - closed->x : closed->width;
      if (closed->y < c.y && closed->x < c.x + cw && c.x < closed->x + kw) cy -= height;
    }
    switch (c.kind) {
      case ControlKind::String:
      case ControlKind::Text: {
        if (blank_lines.count(&c)) continue;
        std::string text = given_text(b, c).raw;
        // A control without a width of its own is as wide as its text with the picture's
        // padding, as it always was (a right-aligned figure ends where it did).
        const Long padded_width = c.width == DEFAULT_SIZE ? m.width(text, f) : c.width;
        // The blanks a picture pads a text with on the side it is aligned away from show
        // nothing ("@n-19.2" before a right-aligned figure, "@s30" after a name): they would
        // only make it seem wider than its box.
        if (c.justify == Justify::Right || c.justify == Justify::Decimal || c.justify == Justify::Center)
          text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
        if (c.justify == Justify::Left || c.justify == Justify::Center)
          text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) break;
        Long h = c.height == DEFAULT_SIZE ? m.line_height(f) : c.height;
        Long w = c.width == DEFAULT_SIZE && c.justify != Justify::Left ? padded_width : caption_box(b, c, cy, f, text);
        Long x = c.x;
        // A string with a width of its own takes its column from what prints beside it on
        // its line: right-aligned, it begins after the text before it; left-aligned, it may
        // reach to a blank before the next text (over an empty column), or ends there.
        if (c.kind == ControlKind::String && c.width != DEFAULT_SIZE && c.fill == COLOR_NONE && !is_micr_face(f.face)) {
          if (aligned_right(c)) {
            if (const Long start = column_start(b, c, c.y, h, band_width); start > x && start < c.x + c.width) {
              w -= start - x;
              x = start;
            }
          } else if (c.justify == Justify::Left) {
            // A name's box widens only as far as its text needs (a name kept whole too, before
            // it shrinks); a figure keeps its box (it shrinks to fit as before) and only ends a
            // blank before the next text.
            if (const Long end = column_end(b, c, c.y, h, band_width); end > c.x) {
              if (end - c.x <= c.width) w = end - c.x;
              else if (!is_figure(text) && !c.on_word)
                w = std::min(end - c.x, std::max(c.width, m.width(text, f) + c.justify_offset));
            }
          }
        }
        // A caption (static text), a figure or a text kept whole shrinks to its box; a
        // name is cut at its column.
        const bool figure = c.kind == ControlKind::String && is_figure(text);
        const Font laid = f;
        bool whole = c.kind == ControlKind::Text || c.whole || is_figure(text) || (c.whole_if && c.whole_if(text));
        if (!whole && !is_micr_face(f.face) && m.width(text, f) + c.justify_offset > w) {
          if (c.on_word || text.find(' ') != std::string::npos) {
            // A name: whole a little smaller (or its shorter form so), else its whole words that
            // fit at that size (and its kept end); a first word alone too wide prints whole,
            // smaller still.
            std::string shorter = c.shorter ? c.shorter(text) : text;
            if (shorter != text) {
              // Whole in its abbreviated form, else that form is what is cut.
              Font g = laid;
              if (fit_name(m, text, f, w - c.justify_offset)) shorter = text;
              else if (fit_name(m, shorter, g, w - c.justify_offset)) text = shorter, f = g;
            }
            if (!fit_name(m, text, f, w - c.justify_offset)) {
              std::string given = text, body = shorter, end;
              if (!c.kept_end.empty() && body.size() > c.kept_end.size() &&
                  body.compare(body.size() - c.kept_end.size(), c.kept_end.size(), c.kept_end) == 0) {
                body = body.substr(0, body.size() - c.kept_end.size());
                end = c.kept_end;
              }
              text = fit_on_word(m, body, f, w - c.justify_offset, end);
              if (text != given)
                report_cut({given, text, c.equate, b.name, page_number_, w, m.width(given, f) + c.justify_offset});
              whole = m.width(text, f) + c.justify_offset > w;
            }
            if (!whole) cy += baseline_drop(m, laid, f);
          } else {
            // A string of one word (a code, a number, a type, a flag) cut reads as another
            // word: it is kept whole as a caption is, where the smallest size holds it.
            Font smallest = f;
            Long sx = x, sw = w;
            whole = fit_whole(m, text, smallest, sx, sw, c.justify, c.justify_offset) == 0;
          }
        }
        if (whole) {
          if (auto row = row_fonts.find(&c); row != row_fonts.end() && smaller_fit(row->second, f)) f = row->second;
          const Long box = w;
          if (Long needed = fit_whole(m, text, f, x, w, c.justify, c.justify_offset))
            report_clip({text, c.equate, b.name, page_number_, box, needed});
          cy += baseline_drop(m, laid, f);
        } else {
          // What is left to cut: a text of one word no size holds.
          std::string given = std::move(text);
          text = cut_to_box(m, given, f, w, c.justify_offset);
          if (text != given) {
            // The room beside it: up to a blank before what prints next on its line.
            const Long room = c.justify == Justify::Left ? std::max(w, column_end(b, c, c.y, h, band_width) - x) : w;
            report_cut({given, text, c.equate, b.name, page_number_, room, m.width(given, f) + c.justify_offset});
          }
          if (text.empty()) break;
        }
        // A text with a fill of its own covers what lies behind it: its box, or without a
        // width of its own the text and a little either side (a group's title on its
        // frame: the frame's line stops short of the title).
        if (c.fill != COLOR_NONE) {
          if (c.width == DEFAULT_SIZE)
            out.items.push_back(
                RectItem{x - FILL_MARGIN, cy, std::min(w, m.width(text, f)) + 2 * FILL_MARGIN, h, 0, COLOR_NONE, c.fill, false});
          else
            out.items.push_back(RectItem{x, cy, w, h, 0, COLOR_NONE, c.fill, false});
        }
        if (figure || !c.column.empty()) out.figures.push_back({out.items.size(), laid, figure, c.column});
        out.items.push_back(TextRun{x, cy, w, h, text, f, c.justify, c.justify_offset});
        break;
      }
      case ControlKind::TextBox: {
        const std::string& text = given_text(b, c).raw;
        Long w = c.width == DEFAULT_SIZE ? band_width - c.x : c.width;
        const Font laid = f;
        auto lines = c.whole ? wrap_whole(m, trimmed(text), f, w, c.height == DEFAULT_SIZE ? 0 : c.height)
                             : m.wrap(text, f, w);
        Long lh = m.line_height(f);
        if (c.whole && lines.size() == 1) cy += baseline_drop(m, laid, f);
        std::size_t shown = lines.size();
        if (c.height != DEFAULT_SIZE)
          shown = std::min<std::size_t>(shown, static_cast<std::size_t>(std::max<Long>(1, c.height / std::max<Long>(lh, 1))));
        for (std::size_t i = 0; i < shown; ++i)
          if (!lines[i].empty())
            out.items.push_back(TextRun{c.x, cy + static_cast<Long>(i) * lh, w, lh, lines[i], f, c.justify, c.justify_offset});
        // Only a text box without a height of its own grows its band.
        if (c.height == DEFAULT_SIZE) bottom = std::max(bottom, cy + static_cast<Long>(lines.size()) * lh);
        break;
      }
      case ControlKind::Line: {
        Long w = c.width == DEFAULT_SIZE ? 0 : c.width;
        Long h = c.height == DEFAULT_SIZE ? 0 : c.height;
        out.items.push_back(LineItem{c.x, cy, c.x + w, cy + h, c.line_width, c.border_color});
        break;
      }
      case ControlKind::Box: {
        Long w = c.width == DEFAULT_SIZE ? band_width - c.x : c.width;
        Long h = c.height == DEFAULT_SIZE ? b.height - cy : c.height;
        out.items.push_back(RectItem{c.x, cy, w, h, c.line_width, c.border_color, c.fill, false});
        break;
      }
      case ControlKind::Image: {
        Long w = c.width, h = c.height;
        if (w == DEFAULT_SIZE || h == DEFAULT_SIZE) {
          int pw = 0, ph = 0;
          if (!image_pixel_size(c.image, pw, ph)) break;  // nothing to show
          // A picture's natural size: its pixels at 96 per inch.
          if (w == DEFAULT_SIZE) w = pw * 1000 / 96;
          if (h == DEFAULT_SIZE) h = ph * 1000 / 96;
        }
        out.items.push_back(ImageItem{c.x, cy, w, h, c.image});
        break;
      }
      case ControlKind::Check:
      case ControlKind::Radio: {
        Long lh = m.line_height(f);
        Long h = c.height == DEFAULT_SIZE ? lh : c.height;
        Long side = std::min(h, lh) * 3 / 4;
        Long top = cy + (h - side) / 2;
        std::string value = c.use ? trimmed(c.use("")) : std::string();
        bool on = c.kind == ControlKind::Check ? value == "1" : (!c.use ? false : value == trimmed(c.value));
        if (c.kind == ControlKind::Check) {
          out.items.push_back(RectItem{c.x, top, side, side, 10, f.color, COLOR_NONE, false});
          if (on) {
            out.items.push_back(LineItem{c.x + side / 5, top + side / 2, c.x + side * 2 / 5, top + side * 4 / 5, 15, f.color});
            out.items.push_back(LineItem{c.x + side * 2 / 5, top + side * 4 / 5, c.x + side * 4 / 5, top + side / 5, 15, f.color});
          }
        } else {
          out.items.push_back(RectItem{c.x, top, side, side, 10, f.color, COLOR_NONE, true});
          if (on) {
            Long inset = side / 4;
            out.items.push_back(RectItem{c.x + inset, top + inset, side - 2 * inset, side - 2 * inset, 0, COLOR_NONE, f.color, true});
          }
        }
        if (!c.text.empty()) {
          Long tx = c.x + side + side / 2;
          Long w = c.width == DEFAULT_SIZE ? m.width(c.text, f) : std::max<Long>(0, c.width - (tx - c.x));
          if (c.width == DEFAULT_SIZE)
            if (Long room = room_before_next(b, c, cy, h); room > tx - c.x && w > room - (tx - c.x)) w = room - (tx - c.x);
          // The caption beside the box shrinks to fit as any caption does.
          Font cf = f;
          const Long box = w;
          if (Long needed = fit_whole(m, c.text, cf, tx, w, Justify::Left, 0))
            report_clip({c.text, c.equate, b.name, page_number_, box, needed});
          out.items.push_back(TextRun{tx, cy + baseline_drop(m, f, cf), w, h, c.text, cf, Justify::Left, 0});
        }
        break;
      }
      case ControlKind::Group:
        break;
    }
  }
  out.height = b.fixed_height ? b.height : bottom;
  if (filled) std::get<RectItem>(out.items[fill_index]).height = out.height;
  return out;
}

void Report::place(const Laid& laid, Long left, Long top, bool detail) {
  const std::size_t first = page_.items.size();
  for (const auto& item : laid.items) {
    PageItem copy = item;
    offset(copy, left, top);
    page_.items.push_back(std::move(copy));
  }
  if (detail)
    for (const auto& f : laid.figures) page_figures_.push_back({first + f.item, f.laid, f.figure, f.column});
}

// The figures of one column of the page's detail area print at one size: of the figures
// laid in the same font that end at the same place (right-aligned; or begin there,
// left-aligned), each prints in the smallest font one of them was fitted to, so that a
// column of amounts reads as one and not each at the size its own digits allowed. So do the
// texts of a column a layout names (Control::column), whatever they hold and wherever each
// begins. A page's header, footer and form keep theirs (a run date is no amount of the
// column below it).
void Report::even_figure_columns() {
  TextMeasure& m = *measure_;
  using Key = std::tuple<int, Long, std::string, Long>;  // alignment, edge, laid face and size
  const auto key = [this](const LaidFigure& f) {
    const auto& t = std::get<TextRun>(page_.items[f.item]);
    const bool right = t.justify == Justify::Right || t.justify == Justify::Decimal;
    const int side = right ? 2 : t.justify == Justify::Center ? 1 : 0;
    const Long edge = right ? t.x + t.width : t.justify == Justify::Center ? t.x + t.width / 2 : t.x;
    return Key{side, edge, f.laid.face, f.laid.size};
  };
  // Each text of a group in the smallest font one of them prints in.
  const auto even_out = [&](auto take, auto group_of) {
    std::map<decltype(group_of(page_figures_.front())), Font> smallest;
    for (const auto& f : page_figures_) {
      if (!take(f)) continue;
      const auto& t = std::get<TextRun>(page_.items[f.item]);
      auto [it, added] = smallest.try_emplace(group_of(f), t.font);
      if (!added && smaller_fit(t.font, it->second)) it->second = t.font;
    }
    for (const auto& f : page_figures_) {
      if (!take(f)) continue;
      auto& t = std::get<TextRun>(page_.items[f.item]);
      Font even = t.font;
      const Font& least = smallest[group_of(f)];
      even.face = least.face;
      even.size = least.size;
      // Never wider than it was (a face without the narrow one installed keeps its own).
      if (!smaller_fit(even, t.font) || m.width(t.text, even) > m.width(t.text, t.font)) continue;
      t.y += baseline_drop(m, f.laid, even) - baseline_drop(m, f.laid, t.font);
      t.font = even;
    }
  };
  if (!page_figures_.empty()) {
    even_out([](const LaidFigure& f) { return f.figure; }, key);
    // Then a named column's texts, figures or not, as one (after the figures' evening, which
    // may have shrunk one of them).
    even_out([](const LaidFigure& f) { return !f.column.empty(); },
             [](const LaidFigure& f) { return std::tuple<std::string, std::string, Long>{f.column, f.laid.face, f.laid.size}; });
  }
  page_figures_.clear();
}

void Report::open(PageSink& sink) {
  if (sink_) throw ReportError("report is already open");
  sink_ = &sink;
  page_open_ = false;
  page_has_detail_ = false;
  restart_numbers_ = false;
  page_number_ = 0;
  pages_done_ = 0;
  kept_.clear();
  for (auto& g : groups_) g.last.reset();
}

void Report::begin_page() {
  if (restart_numbers_) {
    page_number_ = 0;
    restart_numbers_ = false;
  }
  ++page_number_;
  page_ = Page{page_width(), page_height(), page_number_, {}};
  page_figures_.clear();
  page_open_ = true;
  page_has_detail_ = false;
  cur_y_ = 0;
  row_open_ = false;
  if (!form_.controls.empty() || form_.fill != COLOR_NONE)
    place(lay_out(form_), form_.x == DEFAULT_SIZE ? x : form_.x, form_.y == DEFAULT_SIZE ? y : form_.y);
  if (!header_.controls.empty() || header_.fill != COLOR_NONE)
    place(lay_out(header_), header_.x == DEFAULT_SIZE ? x : header_.x, header_.y == DEFAULT_SIZE ? 0 : header_.y);
}

void Report::finish_page() {
  if (!page_open_) return;
  if (!footer_.controls.empty() || footer_.fill != COLOR_NONE)
    place(lay_out(footer_), footer_.x == DEFAULT_SIZE ? x : footer_.x,
          footer_.y == DEFAULT_SIZE ? y + area_height() : footer_.y);
  even_figure_columns();
  page_open_ = false;
  page_has_detail_ = false;
  ++pages_done_;
  sink_->take(std::move(page_));
  page_ = Page{};
}

void Report::print(const std::string& band_name) { print(band(band_name)); }

void Report::print(Band& b) {
  if (!sink_) throw ReportError("report is not open");
  if (b.kind == BandKind::Header || b.kind == BandKind::Footer || b.kind == BandKind::Form)
    throw ReportError("the page header, footer and form print with each page");
  if (b.kind == BandKind::Detail && !in_group_print_) groups_before(b);
  print_detail(b);
}

void Report::groups_before(Band& detail) {
  std::vector<Group*> mine;
  for (auto& g : groups_)
    if (g.details.empty() || std::find(g.details.begin(), g.details.end(), detail.name) != g.details.end())
      mine.push_back(&g);
  if (mine.empty()) return;
  std::vector<std::string> keys;
  for (auto* g : mine) keys.push_back(g->key ? g->key() : std::string());
  std::size_t first = mine.size();
  for (std::size_t i = 0; i < mine.size(); ++i)
    if (!mine[i]->last || *mine[i]->last != keys[i]) {
      first = i;
      break;
    }
  if (first == mine.size()) return;
  in_group_print_ = true;
  try {
    for (std::size_t i = mine.size(); i-- > first;)
      if (mine[i]->last && !mine[i]->footer.empty()) print_detail(band(mine[i]->footer));
    for (std::size_t i = first; i < mine.size(); ++i) {
      mine[i]->last = keys[i];
      if (!mine[i]->header.empty()) print_detail(band(mine[i]->header));
    }
  } catch (...) {
    in_group_print_ = false;
    throw;
  }
  in_group_print_ = false;
}

bool Report::side_by_side(const Band& b) const {
  Long bx = b.x == DEFAULT_SIZE ? 0 : b.x;
  return b.width != DEFAULT_SIZE && (bx + b.width) * 2 <= area_width();
}

// Places the bands that waited for this one, one under the other; each moves to a new page
// only when it alone does not fit (print_detail has already moved them all when they fit
// together with the next band on a page of their own).
void Report::place_kept() {
  std::vector<Kept> kept = std::move(kept_);
  kept_.clear();
  for (auto& k : kept) {
    if (cur_y_ + k.laid.height > area_height() && page_has_detail_) {
      finish_page();
      begin_page();
    }
    place(k.laid, x + (k.band->x == DEFAULT_SIZE ? 0 : k.band->x), y + cur_y_, true);
    row_open_ = false;
    cur_y_ += k.laid.height;
    page_has_detail_ = true;
  }
}

// Bands still waiting when a page is ended by the procedure or the run closes print as
// they are: nothing follows them.
void Report::flush_kept() {
  if (kept_.empty()) return;
  if (!page_open_) begin_page();
  place_kept();
}

void Report::print_detail(Band& b) {
  if (b.keep_with_next && !b.break_after && !side_by_side(b)) {
    // A heading that starts a new page ends this one before it waits (headings already
    // waiting go with it).
    if (b.break_before && page_open_ && page_has_detail_) finish_page();
    kept_.push_back({&b, lay_out(b)});
    return;
  }
  if (b.break_before && page_open_ && page_has_detail_) finish_page();
  bool was_open = page_open_;
  if (!page_open_) begin_page();
  Laid laid = lay_out(b);
  if (!kept_.empty()) {
    // The waiting headings go with this band: to a new page when they do not all fit on the
    // rest of this one but would on an empty page.
    Long need = laid.height;
    for (const auto& k : kept_) need += k.laid.height;
    if (cur_y_ + need > area_height() && page_has_detail_ && need <= area_height()) {
      finish_page();
      begin_page();
      laid = lay_out(b);
    }
    place_kept();
  }
  if (laid.items.empty() && laid.height == 0 && b.break_after && !page_has_detail_) {
    // An empty page-break band with nothing above it on the page ends no page: a
    // break never makes a blank page.
    if (!was_open) {
      page_open_ = false;
      --page_number_;
      page_ = Page{};
      page_figures_.clear();
    }
    return;
  }
  Long aw = area_width(), ah = area_height();
  Long bw = b.width == DEFAULT_SIZE ? aw : b.width;
  Long bx = b.x == DEFAULT_SIZE ? 0 : b.x;
  bool across = side_by_side(b);
  Long left = 0, top = 0;
  auto position = [&] {
    if (across && row_open_ && row_x_ + bx + bw <= aw) {
      left = row_x_ + bx;
      top = row_top_;
      return true;
    }
    left = bx;
    top = cur_y_;
    return false;
  };
  bool in_row = position();
  if (top + laid.height > ah && page_has_detail_) {
    finish_page();
    begin_page();
    laid = lay_out(b);
    in_row = position();
  }
  place(laid, x + left, y + top, true);
  if (across) {
    if (!in_row) {
      row_open_ = true;
      row_top_ = top;
      row_height_ = 0;
    }
    row_x_ = left + bw;
    row_height_ = std::max(row_height_, laid.height);
    cur_y_ = row_top_ + row_height_;
  } else {
    row_open_ = false;
    cur_y_ = top + laid.height;
  }
  page_has_detail_ = true;
  if (b.break_after) finish_page();
}

void Report::end_page() {
  if (!sink_) return;
  flush_kept();
  finish_page();
}

Long Report::close() {
  if (!sink_) return pages_done_;
  in_group_print_ = true;
  try {
    for (std::size_t i = groups_.size(); i-- > 0;) {
      auto& g = groups_[i];
      if (g.last && !g.footer.empty()) print_detail(band(g.footer));
      g.last.reset();
    }
  } catch (...) {
    in_group_print_ = false;
    sink_ = nullptr;
    throw;
  }
  in_group_print_ = false;
  flush_kept();
  finish_page();
  sink_ = nullptr;
  return pages_done_;
}

}  // namespace klv::report
