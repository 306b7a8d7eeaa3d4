#pragma once
// Short builders for the layout tables (value, text, box, line; alignment, font, group).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "klvap/checks/CheckLayout.hpp"

namespace klvap::checks::layout_build {

constexpr Long D = klv::report::DEFAULT_SIZE;

inline const FontDef kNarrow12B{"Arial Narrow", 12, true};
inline const FontDef kNarrow8{"Arial Narrow", 8};
inline const FontDef kNarrow8B{"Arial Narrow", 8, true};
inline const FontDef kNarrow9{"Arial Narrow", 9};
inline const FontDef kNarrow11{"Arial Narrow", 11};
inline const FontDef kNarrow6{"Arial Narrow", 6};
inline const FontDef kNarrow20{"Arial Narrow", 20};
inline const FontDef kArial8{"Arial", 8};
inline const FontDef kArial12{"Arial", 12};
inline const FontDef kArial18B{"Arial", 18, true};
inline const FontDef kMicr{"Brintacor MICR", 12};

inline BandDef band(std::string name, Long height, std::vector<ControlDef> controls = {}) {
  BandDef b;
  b.name = std::move(name);
  b.height = height;
  b.controls = std::move(controls);
  return b;
}
inline BandDef band(std::string name, Long height, const FontDef& font) {
  BandDef b = band(std::move(name), height);
  b.font = font;
  return b;
}

// A layout's frame: its name, its printing area (x, y, width, height), its font (10 points
// of `face`) and its paper.
inline LayoutDef layout_frame(std::string name, Long x, Long y, Long width, Long height, const char* face,
                              klv::report::Paper paper = klv::report::Paper::letter()) {
  LayoutDef l;
  l.name = std::move(name);
  l.paper = paper;
  l.x = x, l.y = y, l.width = width, l.height = height;
  l.font = klv::report::Font{};
  l.font.face = face;
  l.font.size = 10;
  return l;
}

inline ControlDef value(std::string name, Long x, Long y, std::string picture, Long w = D, Long h = D) {
  ControlDef c;
  c.item = Item::Value;
  c.name = std::move(name);
  c.x = x, c.y = y, c.width = w, c.height = h;
  c.picture = std::move(picture);
  return c;
}
inline ControlDef text(std::string t, Long x, Long y, Long w = D, Long h = D) {
  ControlDef c;
  c.item = Item::Text;
  c.name = std::move(t);
  c.x = x, c.y = y, c.width = w, c.height = h;
  return c;
}
inline ControlDef box(std::string tag, Long x, Long y, Long w, Long h, bool shaded) {
  ControlDef c;
  c.item = shaded ? Item::Shade : Item::Box;
  c.tag = std::move(tag);
  c.x = x, c.y = y, c.width = w, c.height = h;
  return c;
}
// A vertical (w 0) or horizontal (h 0) rule; the report skips controls of width 0, so
// the zero side is given as the default size, which a line draws as no extent.
inline ControlDef line(Long x, Long y, Long w, Long h) {
  ControlDef c;
  c.item = Item::Line;
  c.x = x, c.y = y, c.width = w ? w : D, c.height = h ? h : D;
  return c;
}
inline ControlDef&& right(ControlDef&& c, Long inset = 0) {
  c.align = Align::Right, c.inset = inset;
  return std::move(c);
}
inline ControlDef&& center(ControlDef&& c) {
  c.align = Align::Center;
  return std::move(c);
}
inline ControlDef&& font(ControlDef&& c, const FontDef& f) {
  c.font = f;
  return std::move(c);
}
inline ControlDef&& hidden(ControlDef&& c) {
  c.hidden = true;
  return std::move(c);
}
inline ControlDef&& in(ControlDef&& c, const std::string& group) {
  c.group = group;
  return std::move(c);
}
inline ControlDef&& tag(ControlDef&& c, std::string t) {
  c.tag = std::move(t);
  return std::move(c);
}

// The check's amount in words: its legal amount, never cut (it prints smaller where the
// longest words need it: a net amount of 13 whole digits spells up to 170 characters).
inline ControlDef&& kept_whole(ControlDef&& c) {
  c.whole = true;
  return std::move(c);
}
inline ControlDef amount_in_words(Long x, Long y, Long w, Long h) {
  return kept_whole(value("APCP:AmountInWords", x, y, "@s200", w, h));
}

inline std::string idx(const char* stem, int n) { return std::string(stem) + std::to_string(n); }

// The note of a stub whose lines go on on the continuation sheet (MOD:StubContinued, blank
// otherwise), in Arial 8 across the stub's width, a line (250) below the stub's last row
// and within the band. A stub without room for it (its last row, taken as 188 high, reaches
// below where the note would start) has it on its last invoice line, at `last_line_y`: the
// record builder leaves that line blank when the stub continues (its invoice goes to the
// continuation sheet with the rest), and the note is blank when it does not. Without a
// `last_line_y` (-1) such a stub gets none.
inline void AddContinuedNote(LayoutDef& l, const std::string& stub_band, Long last_line_y = -1) {
  constexpr Long kRow = 188, kNote = 94;
  BandDef& b = l.band(stub_band);
  Long last = 0, bottom = 0;
  for (const auto& c : b.controls) {
    last = std::max(last, c.y);
    bottom = std::max(bottom, c.y + (c.height == D ? kRow : c.height));
  }
  Long y = std::min(last + 250, b.height - kNote);
  if (y < bottom) {
    if (last_line_y < 0) return;
    y = last_line_y;
  }
  b.controls.push_back(font(value("MOD:StubContinued", 0, y, "@s60", l.width, kNote), kArial8));
}


}  // namespace klvap::checks::layout_build
