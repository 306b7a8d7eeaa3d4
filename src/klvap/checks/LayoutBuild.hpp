#pragma once
// Short builders for the layout tables (value, text, box, line; alignment, font, group).
#include <string>
#include <utility>
#include <vector>

#include "klvap/checks/CheckLayout.hpp"

namespace klvap::checks::layout_build {

constexpr Long D = klv::report::DEFAULT_SIZE;

inline const FontSpec kNarrow12B{"Arial Narrow", 12, true};
inline const FontSpec kNarrow8{"Arial Narrow", 8};
inline const FontSpec kNarrow8B{"Arial Narrow", 8, true};
inline const FontSpec kNarrow9{"Arial Narrow", 9};
inline const FontSpec kNarrow11{"Arial Narrow", 11};
inline const FontSpec kNarrow6{"Arial Narrow", 6};
inline const FontSpec kNarrow20{"Arial Narrow", 20};
inline const FontSpec kArial12{"Arial", 12};
inline const FontSpec kArial18B{"Arial", 18, true};
inline const FontSpec kMicr{"Brintacor MICR", 12};

inline BandSpec band(std::string name, Long height, std::vector<ControlSpec> controls = {}) {
  BandSpec b;
  b.name = std::move(name);
  b.height = height;
  b.controls = std::move(controls);
  return b;
}
inline BandSpec band(std::string name, Long height, const FontSpec& font) {
  BandSpec b = band(std::move(name), height);
  b.font = font;
  return b;
}

inline ControlSpec value(std::string name, Long x, Long y, std::string picture, Long w = D, Long h = D) {
  ControlSpec c;
  c.item = Item::Value;
  c.name = std::move(name);
  c.x = x, c.y = y, c.width = w, c.height = h;
  c.picture = std::move(picture);
  return c;
}
inline ControlSpec text(std::string t, Long x, Long y, Long w = D, Long h = D) {
  ControlSpec c;
  c.item = Item::Text;
  c.name = std::move(t);
  c.x = x, c.y = y, c.width = w, c.height = h;
  return c;
}
inline ControlSpec box(std::string tag, Long x, Long y, Long w, Long h, bool shaded) {
  ControlSpec c;
  c.item = shaded ? Item::Shade : Item::Box;
  c.tag = std::move(tag);
  c.x = x, c.y = y, c.width = w, c.height = h;
  return c;
}
// A vertical (w 0) or horizontal (h 0) rule; the report skips controls of width 0, so
// the zero side is given as the default size, which a line draws as no extent.
inline ControlSpec line(Long x, Long y, Long w, Long h) {
  ControlSpec c;
  c.item = Item::Line;
  c.x = x, c.y = y, c.width = w ? w : D, c.height = h ? h : D;
  return c;
}
inline ControlSpec&& right(ControlSpec&& c, Long inset = 0) {
  c.align = Align::Right, c.inset = inset;
  return std::move(c);
}
inline ControlSpec&& center(ControlSpec&& c) {
  c.align = Align::Center;
  return std::move(c);
}
inline ControlSpec&& font(ControlSpec&& c, const FontSpec& f) {
  c.font = f;
  return std::move(c);
}
inline ControlSpec&& hidden(ControlSpec&& c) {
  c.hidden = true;
  return std::move(c);
}
inline ControlSpec&& in(ControlSpec&& c, const std::string& group) {
  c.group = group;
  return std::move(c);
}
inline ControlSpec&& tag(ControlSpec&& c, std::string t) {
  c.tag = std::move(t);
  return std::move(c);
}

inline std::string idx(const char* stem, int n) { return std::string(stem) + std::to_string(n); }


}  // namespace klvap::checks::layout_build
