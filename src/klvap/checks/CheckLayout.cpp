// A check layout made into a report: bands and controls placed from the layout's tables,
// fonts resolved from band to control, names resolved to module and record values, texts
// cut to fit their boxes, and the widths numbers and dates take from their pictures so that
// amounts line up.
#include "klvap/checks/CheckLayout.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <stdexcept>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/tax1099/FileText.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "platform/db/file.hpp"
#include "platform/report/bind.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"

namespace klvap::checks {

namespace rpt = klv::report;

BandDef& LayoutDef::band(const std::string& band_name) {
  for (auto& b : bands)
    if (b.name == band_name) return b;
  throw std::logic_error("no band " + band_name + " in layout " + name);
}

const BandDef& LayoutDef::band(const std::string& band_name) const {
  return const_cast<LayoutDef*>(this)->band(band_name);
}

namespace {

// "NotPaid12" -> ("NotPaid", 12); no trailing number -> (name, 0).
std::pair<std::string, int> split_index(const std::string& name) {
  std::size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  if (i == name.size() || i == 0) return {name, 0};
  return {name.substr(0, i), std::stoi(name.substr(i))};
}

klv::rt::Ref module_value(const std::string& name) {
  using klv::rt::ref;
  static const std::map<std::string, klv::rt::Ref (*)()> plain = {
      {"CoName", [] { return ref(CoName); }},
      {"CoLine1", [] { return ref(CoLine1); }},
      {"CoLine2", [] { return ref(CoLine2); }},
      {"CoLine3", [] { return ref(CoLine3); }},
      {"CoLine4", [] { return ref(CoLine4); }},
      {"CheckDate", [] { return klv::rt::ref_date(CheckDate); }},
      {"MOD:TotalNotPaid", [] { return ref(MOD::TotalNotPaid); }},
      {"MOD:TotalDiscRet", [] { return ref(MOD::TotalDiscRet); }},
      {"MOD:TotalDiscBkChg", [] { return ref(MOD::TotalDiscBkChg); }},
      {"MOD:StubContinued", [] { return ref(MOD::StubContinued); }},
  };
  if (auto it = plain.find(name); it != plain.end()) return it->second();
  auto [stem, n] = split_index(name);
  if (n >= 1 && n <= 17) {
    if (stem == "MOD:NotPaid") return ref(MOD::NotPaid[n - 1]);
    if (stem == "MOD:DiscRet") return ref(MOD::DiscRet[n - 1]);
    if (stem == "MOD:DiscBkChg") return ref(MOD::DiscBkChg[n - 1]);
  }
  return {};
}

rpt::Font font_of(const FontDef& def, const rpt::Font& base) {
  rpt::Font f = base;
  if (!def.face.empty()) f.face = def.face;
  if (def.size) f.size = def.size;
  if (!def.face.empty() || def.size) f.weight = def.bold ? 700 : 400;
  f.color = def.color;
  f.underline = def.underline;
  return f;
}

// The font a control shows its text in: its own, else its band's.
rpt::Font own_font(const FontDef& own, const rpt::Font& band_font) {
  return own.face.empty() && !own.size ? band_font : font_of(own, band_font);
}

}  // namespace

// A stub text cut where its column ends (text[end] is the first character left out). The
// words that end before it are kept. A name's word the column cuts keeps what fits ("Allied
// Par" of "Allied Parking Structure"); a number, an id, a code or a label never shows in
// part ("J1" of "J100", "Cost C" of "Cost Code:") and is left out whole. What the cut
// leaves dangling goes with it: a dash or slash, an open bracket, a label with nothing
// after it ("Job:", "(Job"). When not even the first word is left, the first word alone.
// Trailing blanks are dropped.
std::string StubTextBefore(std::string text, std::size_t end) {
  auto trim = [](std::string& t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
  };
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  if (end >= text.size()) {
    trim(text);
    return text;
  }
  const std::string first = text.substr(0, std::min(text.size(), text.find(' ', from)));
  // The word the column cuts, if it cuts one: [start, stop).
  const bool in_word = end > from && text[end] != ' ' && text[end - 1] != ' ';
  std::string kept = text.substr(0, end);
  if (in_word) {
    const std::size_t start = kept.rfind(' ') == std::string::npos ? 0 : kept.rfind(' ') + 1;
    const std::size_t stop = std::min(text.size(), text.find(' ', start));
    const std::string word = text.substr(start, stop - start);
    const std::size_t after_from = text.find_first_not_of(' ', stop);
    const std::string next = after_from == std::string::npos
                                 ? std::string()
                                 : text.substr(after_from, text.find(' ', after_from) - after_from);
    const bool letters = std::all_of(word.begin(), word.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == ',' || c == ')' || c == '\'';
    });
    const bool label = word.back() == ':' || (!next.empty() && next.back() == ':');
    // A name's word keeps at least three letters; else it goes whole.
    if (!letters || label || start == from || end - start < 3) {
      kept.resize(start);
      trim(kept);
      // "Cost Code:": the words of a label go together.
      if (word.back() == ':' && kept.size() >= 5 && kept.compare(kept.size() - 5, 5, " Cost") == 0)
        kept.resize(kept.size() - 5);
    }
  }
  // What is left dangling at the end goes.
  for (bool again = true; again;) {
    again = false;
    trim(kept);
    const std::size_t blank = kept.rfind(' ');
    const std::string last = blank == std::string::npos ? kept : kept.substr(blank + 1);
    if (last.empty() || blank == std::string::npos) break;
    const bool dangling = last == "-" || last == "/" || last == "(" || last.back() == ':' || last == "(Job" ||
                          (last.front() == '(' && last.find(')') == std::string::npos && last.size() <= 4);
    if (dangling) {
      kept.resize(blank);
      // "Cost Code:": the words of a label go together.
      if (last.back() == ':' && kept.size() >= 5 && kept.compare(kept.size() - 5, 5, " Cost") == 0)
        kept.resize(kept.size() - 5);
      again = true;
    }
  }
  trim(kept);
  if (kept.empty() || kept.find_first_not_of(' ') == std::string::npos) return first;
  return kept;
}

namespace {

// The text cut to the words that fit in `room` (thousandths of an inch) in the font: a
// word that does not fit whole is left out with those after it, so no printed word reads
// as another ("Cost C" of "Cost Code:", "J1" of "J100"). When not even the first word fits,
// that word alone, which the report keeps whole as any text of one word (it shrinks).
// Trailing blanks never count.
std::string FitToWidth(std::string text, const rpt::Font& font, Long room) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // No character is wider than about one and a tenth of the font's size: a text that
  // short fits without being measured.
  const Long widest = std::max<Long>(1, static_cast<Long>(font.size) * 11 * 1000 / (72 * 10));
  if (static_cast<Long>(text.size()) * widest <= room) return text;
  thread_local rpt::TextMeasure measure;
  if (measure.width(text, font) <= room) return text;
  std::size_t fits = 0, over = text.size();  // text[0, fits) fits, text[0, over) does not
  while (over - fits > 1) {
    const std::size_t mid = (fits + over) / 2;
    if (measure.width(text.substr(0, mid), font) <= room)
      fits = mid;
    else
      over = mid;
  }
  return StubTextBefore(std::move(text), fits);
}

// A text longer than its string picture ("@s25" shows 25 characters) keeps the words that
// end within the picture's width, so the picture never cuts a word ("Cost C" of "Cost
// Code:"); a first word longer than the picture is kept alone (its box shrinks it or, with
// a width of its own, FitToWidth hands it to the report whole). Any other value, and a text
// the picture holds, is `shown` as the picture formatted it.
std::string WholeWordsOfPicture(const std::string& value, const std::string& picture, std::string shown) {
  if (picture.size() < 2 || (picture[1] != 's' && picture[1] != 'S')) return shown;
  const auto parsed = klv::rt::Picture::parse(picture);
  if (!parsed.picture || parsed.picture->kind() != klv::rt::Picture::Kind::String) return shown;
  const std::size_t width = static_cast<std::size_t>(std::max(0, parsed.picture->width()));
  std::size_t used = value.size();
  while (used > 0 && value[used - 1] == ' ') --used;
  if (used <= width) return shown;
  return StubTextBefore(value, width);
}

// The box of a number or date shown without a width of its own: as wide as its picture's
// characters would be if each were a digit, the widest text the picture can show. A box
// as wide as the text it shows would put a right-aligned amount's right edge wherever its
// leading blanks end, so amounts of one column would not line up (and a short one would
// reach back over the column before). Other pictures keep the text's own width.
Long PictureBoxWidth(const std::string& picture, const FontDef& own, const rpt::Font& band_font,
                     rpt::TextMeasure& measure) {
  std::string p = picture;
  if (!p.empty() && p[0] == '@') p.erase(0, 1);
  if (p.empty() || (std::tolower(static_cast<unsigned char>(p[0])) != 'n' &&
                    std::tolower(static_cast<unsigned char>(p[0])) != 'd'))
    return rpt::DEFAULT_SIZE;
  const Long chars = static_cast<Long>(klv::rt::picture_width(picture));
  if (chars <= 0) return rpt::DEFAULT_SIZE;
  return chars * measure.width("0", own_font(own, band_font));
}

// The payee's name and address on a face, stub or voucher: fitted to their boxes as the
// listings and the 1099 paper fit names, never through their pictures' character counts.
bool PayeeText(const std::string& name) {
  return name == "APCP:VendorName" || name == "APCP:VendorPrintName" || name == "LOC:9209PAYTOSTRING" ||
         name.rfind("APCP:Address", 0) == 0;
}

}  // namespace

klv::rt::Ref ResolveCheckName(const std::string& name, const Resolver& extra) {
  if (name.rfind("APCP:", 0) == 0) {
    // The thread's buffer, looked up each time: a report built on one thread reads the
    // record of the thread that prints.
    return klvdata::APCPRINT.field(name.substr(5));
  }
  if (auto r = module_value(name)) return r;
  if (extra) return extra(name);
  return {};
}

std::string ValueEquate(const std::string& band, const std::string& name, int occurrence) {
  std::string e = "?" + band + ":" + name;
  if (occurrence > 1) e += ":" + std::to_string(occurrence);
  return e;
}

void BuildCheckReport(const LayoutDef& layout, rpt::Report& report, const Resolver& extra) {
  report.paper = layout.paper;
  report.x = layout.x;
  report.y = layout.y;
  report.width = layout.width;
  report.height = layout.height;
  report.font = layout.font;
  rpt::TextMeasure measure;
  for (const auto& b : layout.bands) {
    Long height = b.height;
    if (height == rpt::DEFAULT_SIZE) {
      // Natural: one line of the tallest font of its texts.
      height = 0;
      for (const auto& c : b.controls) height = std::max(height, measure.line_height(font_of(c.font, layout.font)));
    }
    auto& band = report.add_band(b.name, height);
    band.fixed_height = true;
    band.width = b.width;
    band.break_after = b.page_after;
    const rpt::Font band_font = b.font.face.empty() ? layout.font : font_of(b.font, layout.font);
    if (!b.font.face.empty()) band.font = band_font;
    for (const auto& g : b.groups) {
      auto& gc = band.add(rpt::group_control("?" + g));
      gc.hidden = true;
    }
    std::map<std::string, int> seen;
    for (const auto& c : b.controls) {
      rpt::Control control;
      switch (c.item) {
        case Item::Value: {
          const int occurrence = ++seen[c.name];
          klv::rt::Ref probe = ResolveCheckName(c.name, extra);
          if (!probe) throw std::logic_error("layout " + layout.name + ": nothing shows " + c.name);
          const std::string name = c.name;
          Long width = c.width == rpt::DEFAULT_SIZE ? PictureBoxWidth(c.picture, c.font, band_font, measure) : c.width;
          // A text kept whole with a box of its own ends inside the printed area: it shrinks
          // there rather than print into the paper's unprinted margin.
          const Long band_width = b.width == rpt::DEFAULT_SIZE ? layout.width : b.width;
          if (c.whole && c.width != rpt::DEFAULT_SIZE && band_width != rpt::DEFAULT_SIZE)
            width = std::min(width, band_width - c.x);
          // A left-aligned text with a box of its own is cut at the box's edge, whole
          // characters only (a stub line's description stops at its column).
          const rpt::Font shown = own_font(c.font, band_font);
          const Long room = c.width != rpt::DEFAULT_SIZE && c.align == Align::Left && !c.whole &&
                                    !rpt::is_micr_face(shown.face)
                                ? c.width
                                : 0;
          // Resolved when printed, so the value is that of the current record. An amount is
          // never shown as "#" nor without its thousands separators: one wider than its
          // picture is written in full (and shrinks to its box, below), so that every amount
          // a check carries prints whole through the pictures the layouts were drawn with
          // (13 whole digits through "n$-12.2"), and the others exactly as before.
          control = rpt::string_control(ValueEquate(b.name, c.name, occurrence), c.x, c.y, width, c.height,
                                        c.picture, [name, extra, room, shown](const std::string& picture) {
                                          const klv::rt::Ref ref = ResolveCheckName(name, extra);
                                          std::string text =
                                              picture.empty() ? ref.text()
                                                              : WholeWordsOfPicture(
                                                                    ref.text(), picture,
                                                                    klv::rt::format_whole(ref.get(), picture));
                                          return room > 0 ? FitToWidth(std::move(text), shown, room) : text;
                                        });
          // A box sized from its picture holds every character the picture allows: the
          // value shrinks to fit it rather than be cut ("REMAINDER" in a wider font). A
          // control kept whole (the amount in words) shrinks to its box as well, and so does
          // every amount: one in a company's currency sign ("R7,777,777,777,777.77") is no
          // figure to the report, which cut it as a name ("R7,777,777").
          const auto parsed = klv::rt::Picture::parse(c.picture);
          const bool number = parsed.picture && parsed.picture->kind() == klv::rt::Picture::Kind::Number;
          control.whole = c.whole || c.width == rpt::DEFAULT_SIZE || number;
          if (PayeeText(name)) {
            // Whole; else in the narrow face a little smaller; a street with the post office's
            // abbreviations; else cut on a word. A town's line with its ZIP is never cut.
            control.use = [name, extra](const std::string&) {
              return klv::rt::clip(ResolveCheckName(name, extra).text());
            };
            control.whole = false;
            control.cut_on_word();
            if (name.rfind("APCP:Address", 0) == 0) {
              control.whole_if = [](const std::string& text) { return tax1099::TownLine(text); };
              control.shorter = [](const std::string& text) { return tax1099::PostalAbbreviations(text); };
            }
          }
          break;
        }
        case Item::Text:
          control = rpt::text_control(c.tag.empty() ? "" : "?" + b.name + ":" + c.tag, c.x, c.y, c.width, c.height,
                                      c.name);
          break;
        case Item::Box:
        case Item::Shade:
          control = rpt::box_control(c.tag.empty() ? "" : "?" + b.name + ":" + c.tag, c.x, c.y, c.width, c.height,
                                     c.item == Item::Shade ? 0xE9E9E9 : rpt::COLOR_NONE,
                                     c.item == Item::Shade ? rpt::COLOR_NONE : rpt::COLOR_BLACK);
          break;
        case Item::Line:
          control = rpt::line_control(c.tag.empty() ? "" : "?" + b.name + ":" + c.tag, c.x, c.y, c.width, c.height);
          break;
      }
      if (!c.font.face.empty() || c.font.size || c.font.color != rpt::COLOR_BLACK || c.font.underline)
        control.font = font_of(c.font, band_font);
      if (c.align == Align::Right) control.right(c.inset);
      if (c.align == Align::Center) control.center();
      control.parent = c.group.empty() ? "" : "?" + c.group;
      control.hidden = c.hidden;
      band.add(std::move(control));
    }
  }
}

std::string CurrencyToken(const std::string& base_picture) {
  std::string p = klvmisc::EDITCURRENCY(klv::rt::Value(0), "Token", base_picture);
  if (p.size() > 32) p.resize(32);
  return p;
}

}  // namespace klvap::checks
