// Text measurement and fonts: Windows faces mapped to the installed metric-compatible
// families (the MICR face apart), pango font descriptions, and widths and lines in
// thousandths of an inch.
#include "platform/report/text.hpp"
#include "platform/rt/text.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <list>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/report/micr.hpp"
#include "platform/rt/encoding.hpp"

namespace klv::report {

using klv::rt::trim;
namespace {

std::string lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

const std::set<std::string>& installed_families() {
  static std::set<std::string> families = [] {
    std::set<std::string> out;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** list = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &list, &n);
    for (int i = 0; i < n; ++i) out.insert(lower(pango_font_family_get_name(list[i])));
    g_free(list);
    return out;
  }();
  return families;
}

}  // namespace

std::string map_face(const std::string& face) {
  static const std::map<std::string, std::string> known = {
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"},
      {"segoe ui", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},
      {"verdana", "DejaVu Sans"},
      {"arial narrow", "Liberation Sans Narrow"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"lucida console", "Liberation Mono"},
  };
  std::string key = lower(trim(face));
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (!key.empty() && installed_families().count(key)) return trim(face);
  return "Liberation Sans";
}

bool face_installed(const std::string& face) { return installed_families().count(lower(map_face(face))) != 0; }

bool is_micr_face(const std::string& face) {
  // Asked for every text drawn or measured: compared in place, without copies.
  std::string_view f(face);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  const std::string_view micr(MICR_FACE);
  if (f.size() != micr.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(f[i])) != std::tolower(static_cast<unsigned char>(micr[i]))) return false;
  return true;
}

PangoFontDescription* font_description(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, map_face(font.face).c_str());
  pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp<Long>(font.weight, 100, 1000)));
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Points to thousandths of an inch: one point is 1/72 inch.
  double size = std::max<Long>(font.size, 1) * 1000.0 / 72.0;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

namespace {

// The underline and strike-out of the font on the layout (none when it has neither).
void set_lines(PangoLayout* layout, const Font& font) {
  if (!font.underline && !font.strikeout) {
    pango_layout_set_attributes(layout, nullptr);
    return;
  }
  PangoAttrList* attrs = pango_attr_list_new();
  if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

PangoLayout* make_layout_utf8(PangoContext* context, const std::string& utf8, const Font& font) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  PangoFontDescription* d = font_description(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  if (font.underline || font.strikeout) set_lines(layout, font);
  return layout;
}

}  // namespace

PangoLayout* make_layout(PangoContext* context, const std::string& text, const Font& font) {
  return make_layout_utf8(context, klv::rt::cp1252_to_utf8(text), font);
}

ShapedText shape_text(PangoContext* context, const std::string& text, const Font& font) {
  const std::string utf8 = klv::rt::cp1252_to_utf8(text);
  ShapedText s;
  s.layout = make_layout_utf8(context, utf8, font);
  PangoRectangle logical;
  pango_layout_get_extents(s.layout, nullptr, &logical);
  s.logical_x = logical.x;
  s.logical_width = logical.width;
  s.logical_height = logical.height;
  s.before_point = logical.width;
  if (auto point = utf8.rfind('.'); point != std::string::npos) {
    PangoRectangle pos;
    pango_layout_index_to_pos(s.layout, static_cast<int>(point), &pos);
    s.before_point = pos.x - logical.x;
  }
  return s;
}

void set_linear_metrics(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

namespace {

// The key of a text in a font: the font's fields that change the shapes, then the face's
// length and the face, then the text. No two different fonts and texts give the same key.
void shape_key(std::string& key, const std::string& text, const Font& font) {
  const Long numbers[] = {font.size, std::clamp<Long>(font.weight, 100, 1000), static_cast<Long>(font.face.size())};
  const char flags[] = {font.italic ? 'i' : '-', font.underline ? 'u' : '-', font.strikeout ? 's' : '-'};
  key.clear();
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  key.append(flags, sizeof flags);
  key += font.face;
  key += text;
}

// The calling thread's laid-out texts, most recently used first. Lookups build the key
// in a reused buffer and find it without allocating; only a new text allocates.
class TextCache {
 public:
  TextCache() = default;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache() {
    release(scratch_);
    for (auto& e : entries_) release(e.shaped);
    if (measuring_) g_object_unref(measuring_);
    if (glyphs_) pango_glyph_string_free(glyphs_);
    for (auto& [key, run] : runs_) {
      if (run.latin) pango_item_free(run.latin);
      if (run.common) pango_item_free(run.common);
    }
    if (context_) g_object_unref(context_);
  }

  const ShapedText& get(const std::string& text, const Font& font) {
    if (capacity_ == 0) {
      release(scratch_);
      scratch_ = shape_text(context(), text, font);
      return scratch_;
    }
    shape_key(key_, text, font);
    if (auto it = index_.find(std::string_view(key_)); it != index_.end()) {
      if (it->second != entries_.begin()) entries_.splice(entries_.begin(), entries_, it->second);
      return it->second->shaped;
    }
    // A text is kept from its third use on. Most texts of a report are used once or
    // twice where they are measured and again when each copy of the page is drawn, each
    // time long after the last; keeping them for a while only churned memory (enough to
    // leave the PDF's compression buffers on top of the heap at the end of each page,
    // given back to the system and taken again for the next one). A small table counts
    // the uses of texts not kept; a text's count is lost when another text takes its
    // slot, so only texts that come back often (titles, labels, a company's name) reach
    // three.
    const std::size_t hash = std::hash<std::string_view>{}(key_);
    Seen& seen = seen_[hash % seen_.size()];
    if (seen.hash != hash) seen = Seen{hash, 0};
    if (++seen.uses < kKeepFromUse) {
      release(scratch_);
      scratch_ = shape_text(context(), text, font);
      return scratch_;
    }
    ShapedText shaped = shape_text(context(), text, font);
    entries_.push_front(Entry{key_, shaped});
    index_.emplace(std::string_view(entries_.front().key), entries_.begin());
    trim();
    return entries_.front().shaped;
  }

  // The logical width of the text in the font, in Pango units: shaped without a layout
  // where it can be (shaped_width), else a kept text's, or measured on one layout the
  // thread keeps for measuring, set to each text and font in turn (the same context, so the
  // same width as a layout of its own) and not counted as a use of the text: a text
  // measured once and drawn later is laid out once for each.
  int width(const std::string& text, const Font& font) {
    if (int w = 0; shaped_width(text, font, w)) return w;
    if (capacity_ != 0) {
      shape_key(key_, text, font);
      if (auto it = index_.find(std::string_view(key_)); it != index_.end()) return it->second->shaped.logical_width;
    }
    if (!measuring_) measuring_ = pango_layout_new(context());
    if (!measuring_font_ || !(*measuring_font_ == font)) {
      PangoFontDescription* d = font_description(font);
      pango_layout_set_font_description(measuring_, d);
      pango_font_description_free(d);
      set_lines(measuring_, font);
      measuring_font_ = font;
    }
    const std::string utf8 = klv::rt::cp1252_to_utf8(text);
    pango_layout_set_text(measuring_, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(measuring_, nullptr, &logical);
    return logical.width;
  }

  // The width of a text of printable ASCII characters that its font has, shaped as one run
  // the way a layout shapes it (its font, script and language found once for the font by
  // itemizing a letter and a digit), without the layout's own work (itemizing, breaking
  // into lines): the same glyphs, so the same width. False for any other text, which is
  // measured on the layout.
  bool shaped_width(const std::string& text, const Font& font, int& width) {
    bool letters = false;
    for (const char ch : text) {
      if (ch < 0x20 || ch > 0x7e) return false;
      letters = letters || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    }
    Run& run = run_for(font);
    // A run of letters and other characters takes the letters' script; one without
    // letters the common script.
    PangoItem* item = letters ? run.latin : run.common;
    if (!item) return false;
    for (const char ch : text)
      if (!(run.has[static_cast<unsigned char>(ch) >> 6] >> (ch & 63) & 1)) return false;
    if (!glyphs_) glyphs_ = pango_glyph_string_new();
    const int n = static_cast<int>(text.size());
    pango_shape_with_flags(text.data(), n, text.data(), n, &item->analysis, glyphs_, PANGO_SHAPE_NONE);
    width = pango_glyph_string_get_width(glyphs_);
    return true;
  }

  void set_capacity(std::size_t texts) {
    capacity_ = texts;
    trim();
  }
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    ShapedText shaped;
  };

  static void release(ShapedText& s) {
    if (s.layout) g_object_unref(s.layout);
    s.layout = nullptr;
  }

  PangoContext* context() {
    if (!context_) {
      context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
      set_linear_metrics(context_);
    }
    return context_;
  }

  // What shaping a font's text needs: the run a layout makes of a text of letters and of
  // one of digits, and the printable ASCII characters the run's font has (a character it
  // lacks is drawn in another font, another run).
  struct Run {
    PangoItem* latin = nullptr;
    PangoItem* common = nullptr;
    std::uint64_t has[2] = {0, 0};
  };

  static PangoItem* only_item(PangoContext* c, const char* sample, PangoFontDescription* d) {
    pango_context_set_font_description(c, d);
    PangoAttrList* attrs = pango_attr_list_new();
    GList* items = pango_itemize(c, sample, 0, static_cast<int>(std::strlen(sample)), attrs, nullptr);
    pango_attr_list_unref(attrs);
    PangoItem* item = nullptr;
    if (items && !items->next && items->data && static_cast<PangoItem*>(items->data)->analysis.font)
      item = static_cast<PangoItem*>(items->data);
    for (GList* l = items; l; l = l->next)
      if (l->data != item) pango_item_free(static_cast<PangoItem*>(l->data));
    g_list_free(items);
    return item;
  }

  Run& run_for(const Font& font) {
    // A report measures many texts in one font in a row.
    if (last_run_ && last_run_font_ == font) return *last_run_;
    last_run_font_ = font;
    shape_key(run_key_, std::string(), font);
    if (auto it = runs_.find(run_key_); it != runs_.end()) return *(last_run_ = &it->second);
    Run run;
    PangoFontDescription* d = font_description(font);
    run.latin = only_item(context(), "A", d);
    run.common = only_item(context(), "0", d);
    pango_font_description_free(d);
    // Both runs in one font, or neither is used.
    if (!run.latin || !run.common || run.latin->analysis.font != run.common->analysis.font) {
      if (run.latin) pango_item_free(run.latin);
      if (run.common) pango_item_free(run.common);
      run.latin = run.common = nullptr;
    } else {
      for (int ch = 0x20; ch <= 0x7e; ++ch)
        if (pango_font_has_char(run.latin->analysis.font, static_cast<gunichar>(ch)))
          run.has[ch >> 6] |= std::uint64_t{1} << (ch & 63);
    }
    return *(last_run_ = &runs_.emplace(run_key_, run).first->second);
  }

  void trim() {
    while (entries_.size() > capacity_) {
      index_.erase(std::string_view(entries_.back().key));
      release(entries_.back().shaped);
      entries_.pop_back();
    }
  }

  PangoContext* context_ = nullptr;
  std::size_t capacity_ = TEXT_CACHE_DEFAULT_CAPACITY;
  std::list<Entry> entries_;
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::string key_;
  ShapedText scratch_;                       // the text laid out but not kept
  PangoLayout* measuring_ = nullptr;         // the layout texts are measured on
  std::optional<Font> measuring_font_;       // the font it is set to
  PangoGlyphString* glyphs_ = nullptr;       // the glyphs of a text shaped without a layout
  std::unordered_map<std::string, Run> runs_;  // by the font's key (shape_key of no text)
  std::string run_key_;
  Run* last_run_ = nullptr;  // the run of the font measured last
  Font last_run_font_;
  struct Seen {
    std::size_t hash = 0, uses = 0;  // a text not kept and how often it was used
  };
  static constexpr std::size_t kKeepFromUse = 3;
  std::vector<Seen> seen_ = std::vector<Seen>(16384);
};

TextCache& thread_cache() {
  thread_local TextCache cache;
  return cache;
}

}  // namespace

const ShapedText& cached_text(const std::string& text, const Font& font) { return thread_cache().get(text, font); }

int text_width_units(const std::string& text, const Font& font) { return thread_cache().width(text, font); }

void set_text_cache_capacity(std::size_t texts) { thread_cache().set_capacity(texts); }

std::size_t text_cache_capacity() { return thread_cache().capacity(); }

std::size_t text_cache_size() { return thread_cache().size(); }

Long TextMeasure::width(const std::string& text, const Font& font) {
  if (is_micr_face(font.face)) return static_cast<Long>(text.size()) * micr_pitch(font);
  if (text.empty()) return 0;
  shape_key(key_, text, font);
  if (auto it = widths_.find(key_); it != widths_.end()) return it->second;
  Long w = 0;
  if (auto it = older_widths_.find(key_); it != older_widths_.end()) {
    w = it->second;  // still in use: kept with the recent ones
  } else {
    w = static_cast<Long>((text_width_units(text, font) + PANGO_SCALE - 1) / PANGO_SCALE);
  }
  if (widths_.size() >= WIDTHS_KEPT) {
    older_widths_ = std::move(widths_);
    widths_.clear();
  }
  widths_.emplace(key_, w);
  return w;
}

Long TextMeasure::line_height(const Font& font) {
  auto key = std::make_tuple(map_face(font.face), font.size, font.weight, font.italic);
  if (auto it = heights_.find(key); it != heights_.end()) return it->second;
  Long h;
  if (is_micr_face(font.face)) {
    h = static_cast<Long>(std::max<Long>(font.size, 1) * 1000 * 6 / (72 * 5));  // 1.2 x size
  } else {
    const ShapedText& s = cached_text("Xg", font);
    h = static_cast<Long>((s.logical_height + PANGO_SCALE - 1) / PANGO_SCALE);
  }
  heights_.emplace(key, h);
  return h;
}

std::vector<std::string> TextMeasure::wrap(const std::string& text, const Font& font, Long width) {
  // Paragraphs: CR LF, CR or LF end a line.
  std::vector<std::string> paragraphs(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(ch == '\t' ? ' ' : ch);
    }
  }
  auto rtrim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::vector<std::string> lines;
  for (auto& para : paragraphs) {
    std::string rest = rtrim(para);
    if (rest.empty() || width <= 0 || this->width(rest, font) <= width) {
      lines.push_back(rest);
      continue;
    }
    while (!rest.empty()) {
      if (this->width(rest, font) <= width) {
        lines.push_back(rest);
        break;
      }
      // Longest prefix that fits, by bisection on the character count.
      std::size_t lo = 1, hi = rest.size();
      while (lo < hi) {
        std::size_t mid = (lo + hi + 1) / 2;
        if (this->width(rtrim(rest.substr(0, mid)), font) <= width) lo = mid;
        else hi = mid - 1;
      }
      std::size_t cut = lo;
      // Prefer the last blank within the fitting part (keep whole words).
      if (cut < rest.size() && rest[cut] != ' ') {
        auto blank = rest.rfind(' ', cut);
        if (blank != std::string::npos && blank > 0) cut = blank;
      }
      lines.push_back(rtrim(rest.substr(0, cut)));
      std::size_t next = cut;
      while (next < rest.size() && rest[next] == ' ') ++next;
      rest = rest.substr(next);
    }
  }
  return lines;
}

std::string fit_on_word(TextMeasure& m, const std::string& text, const Font& font, Long width,
                        const std::string& kept_end) {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (m.width(t + kept_end, font) <= width) return t + kept_end;
  // The ends of the words, the first word's end first.
  const std::size_t lead = std::min(t.size(), t.find_first_not_of(' '));
  std::vector<std::size_t> ends;
  for (std::size_t i = lead; i < t.size(); ++i)
    if (t[i] != ' ' && (i + 1 == t.size() || t[i + 1] == ' ')) ends.push_back(i + 1);
  if (ends.empty()) return t + kept_end;
  // The widths of a text's starts grow with their length: bisect for the longest that fits.
  std::size_t lo = 0, hi = ends.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (m.width(t.substr(0, ends[mid]) + kept_end, font) <= width) lo = mid;
    else hi = mid - 1;
  }
  // A cut never ends on what joins the words it leaves out: "Lumber &" reads as
  // "Lumber", "Tideline Lumber," as "Tideline Lumber". The first word stays whatever it is.
  std::size_t end = ends[lo];
  for (std::size_t k = lo; k > 0;) {
    std::size_t start = t.rfind(' ', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::string_view last(t.data() + start, end - start);
    if (last == "&" || last == "+" || last == "-" || last == "/") {
      end = ends[--k];
      continue;
    }
    while (end > start + 1 && t[end - 1] == ',') --end;
    break;
  }
  return t.substr(0, end) + kept_end;
}

std::vector<std::string> wrap_at_marks(TextMeasure& m, const std::string& text, const Font& font, Long width) {
  const auto parts_here = [&text](std::size_t p) {
    const char before = text[p - 1], after = text[p];
    return before == ' ' || before == '@' || before == '/' || after == '.' || after == '-' || after == '_' ||
           after == ' ';
  };
  const auto trim = [](std::string s) {
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  std::vector<std::string> lines;
  std::size_t start = text.find_first_not_of(' ');
  while (start != std::string::npos && start < text.size()) {
    if (m.width(trim(text.substr(start)), font) <= width) {
      lines.push_back(trim(text.substr(start)));
      break;
    }
    std::size_t cut = 0;
    for (std::size_t p = text.size() - 1; p > start; --p)
      if (parts_here(p)) {
        const std::string line = trim(text.substr(start, p - start));
        if (!line.empty() && m.width(line, font) <= width) {
          cut = p;
          break;
        }
      }
    if (cut == 0) return {};
    lines.push_back(trim(text.substr(start, cut - start)));
    start = text.find_first_not_of(' ', cut);
  }
  return lines;
}

}  // namespace klv::report
