#pragma once
// Text measurement and fonts for report pages. Layouts name Windows faces; they are
// mapped to metric-compatible faces installed here (Arial -> Liberation Sans and so on).
// All lengths are thousandths of an inch; texts are Windows-1252.
#include <map>
#include <string>
#include <tuple>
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

class TextMeasure {
 public:
  TextMeasure();
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  Long width(const std::string& text, const Font& font);
  Long line_height(const Font& font);
  // Breaks the text into lines no wider than `width`: CR LF (or a lone CR or LF) ends a
  // line, tabs print as blanks, words wrap at blanks and a word wider than the line is
  // broken between characters. Trailing blanks of each line are dropped.
  std::vector<std::string> wrap(const std::string& text, const Font& font, Long width);

 private:
  PangoContext* context_;
  std::map<std::tuple<std::string, Long, Long, bool>, Long> heights_;
};

}  // namespace klv::report
