#pragma once
// Report structures and their run: paper, the detail area, bands (page header, page
// footer, form, named detail bands, group headers and footers), controls placed in
// thousandths of an inch from the band's top-left corner, run-time changes, and the
// pagination that turns printed bands into finished pages (page.hpp).
//
// A procedure builds (or loads) a Report, changes what it needs, calls open() with a
// page sink, prints bands by name, and calls close(). The first printed band starts the
// first page, so a run that prints nothing has no page.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/report/page.hpp"

namespace klv::report {

// "-" in a layout: the default size (a band's full width, a control's natural size,
// a text box that grows with its text).
inline constexpr Long DEFAULT_SIZE = std::numeric_limits<Long>::min();

struct Paper {
  Long width = 8500;
  Long height = 11000;

  static Paper letter() { return {8500, 11000}; }
  static Paper legal() { return {8500, 14000}; }
  static Paper a4() { return {8268, 11693}; }  // 210 x 297 mm
  bool operator==(const Paper&) const = default;
};

enum class ControlKind : std::uint8_t {
  String,   // a value shown through a picture, taken from its use variable when printed
  Text,     // static text
  TextBox,  // word-wrapped text; CR LF breaks a line; a "-" height grows with the text
  Line,     // from (x, y) to (x + width, y + height)
  Box,      // rectangle with border and fill
  Image,    // PNG or JPEG file
  Check,    // box ticked when the use variable holds 1, with its text beside it
  Radio,    // circle marked when the use variable holds the control's value
  Group,    // hides and shows the controls whose parent it is
};

// Returns the printable text of a use variable through a picture. The report calls it
// each time the control's band prints.
using UseFn = std::function<std::string(const std::string& picture)>;

struct Control {
  std::string equate;  // "?LIMIT1"; may be empty for anonymous controls
  ControlKind kind = ControlKind::Text;
  Long x = 0, y = 0, width = DEFAULT_SIZE, height = DEFAULT_SIZE;
  std::string text;     // static text, caption of a check box or radio
  std::string picture;  // for String controls
  UseFn use;
  std::optional<Font> font;  // none: the band's, else the report's
  Justify justify = Justify::Left;
  Long justify_offset = 0;
  Long fill = COLOR_NONE;            // boxes
  Long border_color = COLOR_BLACK;   // boxes and lines; COLOR_NONE: no border
  Long line_width = 10;              // lines and box borders
  std::string image;                 // picture file of an Image
  std::string value;                 // the value that marks a Radio
  std::string parent;                // equate of the Group control this one belongs to
  bool hidden = false;
  // A line that closes up prints nothing when its text is blank, and the controls below
  // it in its column move up by its height; the band keeps its size.
  bool close_up = false;
  // Never cut: a string wider than its box prints in the narrow face, then smaller (down to
  // MIN_FIT_POINTS): a town's line with its state and ZIP. Static texts (captions) and
  // figures (amounts, dates, times, numbers) are never cut whatever this says. Any other
  // string of more than one word (a name) is fitted as a name is: whole in its font, else
  // in the narrow face and smaller down to NAME_SHRINK_POINTS under its size, else its whole
  // words that fit at that size (it is cut on a word at its column, never inside a word).
  // A text box kept whole (an e-mail address) is broken only at its marks (wrap_at_marks)
  // and prints smaller until all its lines fit its box.
  bool whole = false;
  // A string cut on a word never reaches past its own box (a label's edge): a name's box
  // does not widen over an empty column beside it. A first word wider than the box at the
  // name's smallest size prints whole and smaller still, as a string kept whole does. Kept
  // whole as well, it is never cut and shrinks within its own box.
  bool on_word = false;
  // A line of an address whose text it holds true of (a town's line with its state and ZIP
  // among the lines of a payee's block) is kept whole as `whole` keeps it.
  std::function<bool(const std::string& text)> whole_if;
  // A shorter form of a name's text (a street's words as the post office abbreviates them):
  // tried, whole and then in the narrow face a little smaller, when the text does not fit
  // so; what does not fit then either is cut on a word.
  std::function<std::string(const std::string& text)> shorter;
  // The end a name's cut never takes (" Totals:" after a vendor's name): a text ending in
  // it is cut on a word before it and keeps it.
  std::string kept_end;
  // A column of the page's detail area that prints at one size: every text the controls
  // naming it print on a page (laid in one font) takes the face and size the most shrunk
  // of them needed, so that a long invoice number shrunk to its box does not stand smaller
  // than the others of its column. Empty: the control's texts keep their own sizes.
  std::string column;

  // Chainable settings for building layouts.
  Control& kept_whole() { whole = true; return *this; }
  Control& cut_on_word() { on_word = true; return *this; }
  Control& keeping_end(std::string end) { kept_end = std::move(end); return *this; }
  Control& one_size_in(std::string name) { column = std::move(name); return *this; }
  Control& right(Long inset = 0) { justify = Justify::Right, justify_offset = inset; return *this; }
  Control& center() { justify = Justify::Center, justify_offset = 0; return *this; }
  Control& decimal(Long inset = 0) { justify = Justify::Decimal, justify_offset = inset; return *this; }
  Control& with_font(Font f) { font = std::move(f); return *this; }
  Control& in_group(std::string group) { parent = std::move(group); return *this; }
  Control& with_fill(Long colour) { fill = colour; return *this; }
  Control& with_border(Long colour, Long width = 10) { border_color = colour, line_width = width; return *this; }
};

// The smallest size, in points, a caption or figure shrinks to in order to fit its box.
inline constexpr Long MIN_FIT_POINTS = 6;
// How many points under its font's size a name shrinks (in the narrow face) before it is
// cut on a word: a column of names reads as one, none much smaller than the others.
inline constexpr Long NAME_SHRINK_POINTS = 2;

// A caption or figure that did not fit its box even at MIN_FIT_POINTS in the narrow face:
// it prints whole, its box widened. Every report of the process records these for a
// test (or a diagnosis) to read with take_text_clips().
struct TextClip {
  std::string text;
  std::string equate;  // its control ("" for an anonymous one)
  std::string band;    // its band's name ("" for the page header, footer and form)
  Long page = 0;       // the page being filled when it was laid out
  Long box = 0;        // the box's width
  Long needed = 0;     // the width the text takes at the smallest size

  bool operator==(const TextClip&) const = default;
};

// The clips recorded since the last call (by any report of the process); the record is
// emptied.
std::vector<TextClip> take_text_clips();

// A string (a name, free text) printed shorter than the text its control gave (after its
// picture): cut at its column. Every report of the process records these, for a test (or a
// diagnosis) to compare what printed with what it was printed from.
struct TextCut {
  std::string text;    // what the control gave, without the blanks around it
  std::string shown;   // what printed
  std::string equate;  // its control ("" for an anonymous one)
  std::string band;    // its band's name ("" for the page header, footer and form)
  Long page = 0;       // the page being filled when it was laid out
  Long room = 0;       // from its left edge to a blank before what prints next on its line
  Long needed = 0;     // the width the whole text takes in the font it printed in

  bool operator==(const TextCut&) const = default;
};

// The cuts recorded since the last call (by any report of the process); the record is
// emptied.
std::vector<TextCut> take_text_cuts();

// Building controls. Positions and sizes in thousandths of an inch from the band's
// top-left corner; DEFAULT_SIZE for "-".
Control string_control(std::string equate, Long x, Long y, Long width, Long height, std::string picture, UseFn use);
Control text_control(std::string equate, Long x, Long y, Long width, Long height, std::string text);
Control text_box(std::string equate, Long x, Long y, Long width, Long height, UseFn use);
Control line_control(std::string equate, Long x, Long y, Long width, Long height, Long thickness = 10);
Control box_control(std::string equate, Long x, Long y, Long width, Long height, Long fill = COLOR_NONE,
                    Long border = COLOR_BLACK, Long thickness = 10);
Control image_control(std::string equate, Long x, Long y, Long width, Long height, std::string path);
Control check_control(std::string equate, Long x, Long y, Long width, Long height, std::string text, UseFn use);
Control radio_control(std::string equate, Long x, Long y, Long width, Long height, std::string text,
                      std::string value, UseFn use);
Control group_control(std::string equate);

enum class BandKind : std::uint8_t { Detail, Header, Footer, Form, GroupHeader, GroupFooter };

struct Band {
  std::string name;
  BandKind kind = BandKind::Detail;
  // Header, footer and form: position on the paper. Detail bands: x is the offset from
  // the detail area's left edge, y is unused. DEFAULT_SIZE width: the detail area's
  // width; DEFAULT_SIZE x/y of a header or footer: the detail area's left edge, and
  // the top of the paper's printable area (header) or just below the detail area
  // (footer).
  Long x = DEFAULT_SIZE, y = DEFAULT_SIZE, width = DEFAULT_SIZE, height = 0;
  std::vector<Control> controls;
  std::optional<Font> font;
  Long fill = COLOR_NONE;   // background of the whole band; may be set before each print
  bool break_before = false;  // what follows starts on a new page: before this band
  bool break_after = false;   // ... or after it
  bool fixed_height = false;  // the band never grows with its text boxes
  // A heading that must not end a page alone: the band waits for the next band printed
  // and goes to a new page with it when the two do not both fit on the rest of the page.
  // Its values are taken when it is printed. Ignored with break_after and for bands
  // printed side by side.
  bool keep_with_next = false;

  Control& add(Control c);
};

// Options of the landscape switch the listings use. The defaults are those of the
// aging, check register and listing reports.
struct LandscapeChange {
  Long area_wider = 2500;   // the detail area gets this much wider ...
  Long area_lower = 2500;   // ... and this much less high
  Long footer_up = 2500;    // the page footer moves up
  Long numerator = 13;      // control x (and width when wider than min_scaled_width)
  Long denominator = 10;    //   is multiplied by numerator / denominator
  Long min_scaled_width = 10;
};

// Receives each finished page, in page order.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void take(Page&& page) = 0;
};

// Keeps the pages in memory (tests, small reports).
class MemoryPages : public PageSink {
 public:
  void take(Page&& page) override { pages.push_back(std::move(page)); }
  std::vector<Page> pages;
};

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TextMeasure;

class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // --- layout ------------------------------------------------------------------------
  Paper paper;
  bool landscape = false;
  // The detail area on the paper (the report's AT). DEFAULT_SIZE width or height: the
  // rest of the paper to the right or below, less the same margin as on the left/top.
  Long x = 500, y = 500, width = DEFAULT_SIZE, height = DEFAULT_SIZE;
  Font font;             // the report's default font
  std::string title;     // print-job title
  Long copies = 1;
  bool collate = false;

  Band& header() { return header_; }
  Band& footer() { return footer_; }
  Band& form() { return form_; }
  const Band& header() const { return header_; }
  const Band& footer() const { return footer_; }
  const Band& form() const { return form_; }

  // Adds a named detail band (or group header / footer band).
  Band& add_band(const std::string& name, Long height, BandKind kind = BandKind::Detail);
  Band& band(const std::string& name);  // throws ReportError when unknown
  bool has_band(const std::string& name) const;
  std::vector<Band*> bands();           // header, footer, form and the named bands

  // A break group: when `key` gives another value than at the last printed detail band
  // of the group, the footers of the groups that end print (innermost first), then the
  // headers of the groups that begin (outermost first). Groups nest in the order they
  // are added. `details` names the bands that belong to the group (empty: all detail
  // bands). The last group's footers print when the run closes.
  void add_group(const std::string& name, std::function<std::string()> key,
                 const std::string& header_band, const std::string& footer_band,
                 std::vector<std::string> details = {});

  // Paper size as printed: width and height exchanged in landscape.
  Long page_width() const { return landscape ? paper.height : paper.width; }
  Long page_height() const { return landscape ? paper.width : paper.height; }
  Long area_width() const;
  Long area_height() const;

  // --- run-time changes ----------------------------------------------------------------
  Control& control(const std::string& equate);  // throws ReportError when unknown
  bool has_control(const std::string& equate) const;
  void hide(const std::string& equate) { control(equate).hidden = true; }
  void unhide(const std::string& equate) { control(equate).hidden = false; }
  // The font a control prints with (its own, else its band's, else the report's).
  Font effective_font(const Band& band, const Control& c) const;
  // Gives the control a font of its own, starting from its effective font.
  Font& own_font(const std::string& equate);
  // Hidden itself or through a group it belongs to.
  bool control_hidden(const Band& band, const Control& c) const;
  void for_each_control(const std::function<void(Band&, Control&)>& fn);

  // Turns the layout to landscape: remembers the area's top, turns the paper, widens the
  // area and lowers it, moves the page footer up, multiplies every control's x (and
  // width, when above the minimum) by the factor, and gives the area the page header's
  // left position.
  void to_landscape(const LandscapeChange& change = {});

  // --- the run -------------------------------------------------------------------------
  void open(PageSink& sink);
  bool is_open() const { return sink_ != nullptr; }
  void print(const std::string& band_name);
  void print(Band& band);
  void end_page();       // finishes the current page, if one is started
  Long close();          // ends the last page; returns the number of pages made
  Long page() const { return page_number_; }   // the current (or last) page number
  Long pages() const { return pages_done_; }   // pages finished so far
  // Where on the paper the next detail band begins when it fits on the current page (the
  // detail area's top when no page is started).
  Long next_band_top() const { return y + (page_open_ ? cur_y_ : 0); }
  // Page numbering restarts at 1 with the next page.
  void restart_page_numbers() { restart_numbers_ = true; }

 private:
  struct Group {
    std::string name;
    std::function<std::string()> key;
    std::string header, footer;
    std::vector<std::string> details;
    std::optional<std::string> last;
  };
  struct Laid;
  struct LaidFigure;

  Control* find_control(const std::string& equate);
  const Control* find_control(const std::string& equate) const;
  Laid lay_out(Band& band) const;
  Long room_before_next(const Band& band, const Control& c, Long y, Long height) const;
  Long caption_box(const Band& band, const Control& c, Long y, const Font& f, const std::string& text) const;
  Long column_end(const Band& band, const Control& c, Long y, Long height, Long band_width) const;
  Long column_start(const Band& band, const Control& c, Long y, Long height, Long band_width) const;
  // Places a laid-out band on the page; the figures and the texts of named columns of a
  // band of the detail area are kept for even_figure_columns.
  void place(const Laid& laid, Long left, Long top, bool detail = false);
  void even_figure_columns();
  void begin_page();
  void finish_page();
  void print_detail(Band& band);
  bool side_by_side(const Band& band) const;
  void place_kept();
  void flush_kept();
  void groups_before(Band& detail);

  Band header_, footer_, form_;
  std::vector<std::unique_ptr<Band>> bands_;
  std::vector<Group> groups_;
  std::unique_ptr<TextMeasure> measure_;

  // run state
  PageSink* sink_ = nullptr;
  bool page_open_ = false;
  bool page_has_detail_ = false;
  bool restart_numbers_ = false;
  bool in_group_print_ = false;
  Long page_number_ = 0;
  Long pages_done_ = 0;
  Long cur_y_ = 0;        // next free position in the detail area, from its top
  Long row_x_ = 0;        // side-by-side bands: next free x on the current row
  Long row_height_ = 0;   // height of the current row of side-by-side bands
  Long row_top_ = 0;      // top of that row
  bool row_open_ = false;
  Page page_;
  // The figures and the texts of named columns of the page's detail area: their text runs
  // on the page and their laid fonts.
  std::vector<LaidFigure> page_figures_;
  // Bands printed with keep_with_next that wait for the next band, laid out as printed.
  struct Kept;
  std::vector<Kept> kept_;
};

}  // namespace klv::report
