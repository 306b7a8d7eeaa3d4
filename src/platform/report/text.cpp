#include "platform/report/text.hpp"
#include "platform/rt/text.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <set>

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

bool is_micr_face(const std::string& face) { return lower(trim(face)) == lower(MICR_FACE); }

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

PangoLayout* make_layout(PangoContext* context, const std::string& text, const Font& font) {
  PangoLayout* layout = pango_layout_new(context);
  std::string utf8 = klv::rt::cp1252_to_utf8(text);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  PangoFontDescription* d = font_description(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  if (font.underline || font.strikeout) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

void set_linear_metrics(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

TextMeasure::TextMeasure() {
  context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
  set_linear_metrics(context_);
}

TextMeasure::~TextMeasure() { g_object_unref(context_); }

Long TextMeasure::width(const std::string& text, const Font& font) {
  if (is_micr_face(font.face)) return static_cast<Long>(text.size()) * micr_pitch(font);
  if (text.empty()) return 0;
  PangoLayout* layout = make_layout(context_, text, font);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return static_cast<Long>((logical.width + PANGO_SCALE - 1) / PANGO_SCALE);
}

Long TextMeasure::line_height(const Font& font) {
  auto key = std::make_tuple(map_face(font.face), font.size, font.weight, font.italic);
  if (auto it = heights_.find(key); it != heights_.end()) return it->second;
  Long h;
  if (is_micr_face(font.face)) {
    h = static_cast<Long>(std::max<Long>(font.size, 1) * 1000 * 6 / (72 * 5));  // 1.2 x size
  } else {
    PangoLayout* layout = make_layout(context_, "Xg", font);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    h = static_cast<Long>((logical.height + PANGO_SCALE - 1) / PANGO_SCALE);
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

}  // namespace klv::report
