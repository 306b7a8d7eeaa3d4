#pragma once
// Text measurement and fonts for report pages. Layouts name Windows faces; they are
// mapped to metric-compatible faces installed here (Arial -> Liberation Sans and so on).
// All lengths are thousandths of an inch; texts are Windows-1252.
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/report/page.hpp"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace klv::report {

// The installed family that prints a layout's face.
std::string map_face(const std::string& face);

// True when the family that prints the face is installed here (a face mapped to a
// missing family prints in the fallback family).
bool face_installed(const std::string& face);

// True when the face is the MICR face (compared without regard to case).
bool is_micr_face(const std::string& face);

// A Pango font description for the font, sized in thousandths of an inch. The caller
// frees it with pango_font_description_free.
PangoFontDescription* font_description(const Font& font);

// A Pango layout of the text (converted to UTF-8) in the font, on the given context.
PangoLayout* make_layout(PangoContext* context, const std::string& text, const Font& font);

// Sets the font options that keep text metrics independent of the output device, so
// that what is measured while paginating is what the PDF and PNG show.
void set_linear_metrics(PangoContext* context);

// A text laid out in a font: the layout and what measuring and drawing need of it.
// Extents are in Pango units (thousandths of an inch times PANGO_SCALE).
struct ShapedText {
  PangoLayout* layout = nullptr;
  int logical_x = 0, logical_width = 0, logical_height = 0;
  // Decimal justification: the distance from the left of the logical box to the last
  // '.' of the text, or the whole width when the text has none.
  int before_point = 0;
};

// Lays the text out on the context; the caller releases `layout` with g_object_unref.
ShapedText shape_text(PangoContext* context, const std::string& text, const Font& font);

// Laid-out texts are kept for reuse, per thread, in a cache bounded by a number of texts
// (least recently used go first); a text is kept from its third use on, so that the
// texts of one record (measured, then drawn once per copy of the page, far apart) do not
// churn it; a small table counts the uses of texts not kept. Its layouts are made on a
// context with linear metrics (set_linear_metrics), which places glyphs the same on every
// device, so a layout made while paginating draws the page exactly. TextMeasure shapes a
// text of printable ASCII without a layout (text_width_units), reads the width of another
// text kept here and measures any other on one layout of the same context, reused for each
// (the same width as a layout of its own), without counting a use: what is kept is what is
// drawn often. The key is the
// Windows-1252 text and everything of the font that changes the shapes (face, size,
// weight, italic, underline, strikeout); the colour is not part of it.
//
// The returned text stays valid until the next lookup on the same thread. Not for the
// MICR face, which is not laid out with Pango.
const ShapedText& cached_text(const std::string& text, const Font& font);

inline constexpr std::size_t TEXT_CACHE_DEFAULT_CAPACITY = 4096;
// The calling thread's bound; 0 turns the cache off (every text is laid out afresh on the
// same context).
void set_text_cache_capacity(std::size_t texts);
std::size_t text_cache_capacity();
// The number of texts the calling thread keeps now.
std::size_t text_cache_size();

// The text's logical width in the font in Pango units, as TextMeasure measures it: a text
// of printable ASCII characters its font has shaped without a layout (the glyphs a layout
// of it gets), else a kept text's, else a layout's. Not for the MICR face.
int text_width_units(const std::string& text, const Font& font);

class TextMeasure;

// A text fitted to `width` in `font` on a word: the text (trailing blanks dropped) when it
// fits, else its longest start that ends on a whole word (words are parted by blanks) and
// fits, never ending on a joining "&", "+", "-" or "/" nor on a comma ("Tideline Lumber",
// not "Tideline Lumber &"), followed by `kept_end`, which is never shortened (a city
// line's state and ZIP after its city). When not even the first word fits, that word whole followed by `kept_end`: a
// word is never cut into another, and the caller prints what is too wide smaller or on a
// line of its own. Leading blanks are kept; blanks before `kept_end` are the caller's.
std::string fit_on_word(TextMeasure& measure, const std::string& text, const Font& font, Long width,
                        const std::string& kept_end = {});

// The text (an e-mail address, a web site) broken into lines no wider than `width` only
// where it parts of itself: at blanks (dropped), after "@" and "/", and before ".", "-" and
// "_" (the next line begins with the mark: ".com"). Lines break as late as they can. Empty
// when a part between two such places is wider than the line; nothing of the text is left
// out otherwise.
std::vector<std::string> wrap_at_marks(TextMeasure& measure, const std::string& text, const Font& font, Long width);

class TextMeasure {
 public:
  TextMeasure() = default;
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  // The text's width in the font. The widths measured are kept: a report measures the
  // same figures and names many times over while it fits them to their boxes and to their
  // columns, and the thread's cache of laid-out texts keeps only the texts used often.
  // When WIDTHS_KEPT have been measured since the last time, those become the older ones
  // and the ones older still are forgotten; an older width asked for again is kept as a
  // recent one (a column's totals and dates outlive a run of invoice numbers).
  Long width(const std::string& text, const Font& font);
  static constexpr std::size_t WIDTHS_KEPT = 4096;
  Long line_height(const Font& font);
  // Breaks the text into lines no wider than `width`: CR LF (or a lone CR or LF) ends a
  // line, tabs print as blanks, words wrap at blanks and a word wider than the line is
  // broken between characters. Trailing blanks of each line are dropped.
  std::vector<std::string> wrap(const std::string& text, const Font& font, Long width);

 private:
  std::map<std::tuple<std::string, Long, Long, bool>, Long> heights_;
  std::unordered_map<std::string, Long> widths_, older_widths_;  // by the key of the text in its font
  std::string key_;                               // the key looked up, its buffer reused
};

}  // namespace klv::report
