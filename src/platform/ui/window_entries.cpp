// Entries of the window model: which controls take typing, what a control with a variable
// shows, the characters no text stores (named in the refusal), the field a refusal names,
// and an entry's text read back through its picture within what its variable holds
// (window_entries.hpp).
#include "platform/ui/window_entries.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/rt/encoding.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klv::ui::entries {

using klv::rt::trim;

namespace {

std::string clip_text(const rt::Value& v) { return rt::clip(v.as_text()); }

std::string number_text(const rt::Dec& d, int places) {
  return trim(rt::format(rt::Value(d), "@n-60." + std::to_string(places)));
}

}  // namespace

// Controls the user types into: leaving them completes them.
bool takes_text(const Control& c) {
  switch (c.kind()) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin:
    case ControlKind::Combo: case ControlKind::DropCombo:
      return true;
    default:
      return false;
  }
}

// What a control with a variable shows for the value.
std::string shown_value(const Control& c, const rt::Value& v) {
  return c.picture.empty() ? clip_text(v) : rt::format(v, c.picture);
}

// An entry that shows its variable's value as display() put it there holds nothing new:
// taking that text back would only pass the value through its picture, which can lose
// what the picture does not show (a date outside a two-digit year's window, the end of a
// text longer than the picture, places beyond the picture's).
bool shows_its_variable(const Control& c) {
  return c.use && c.screen == shown_value(c, c.use->get());
}

// A character no text stores: the C0 controls, DEL and the code page's unassigned bytes,
// which stand for C1 controls. A multi-line text keeps its line ends and tabs.
bool control_character(const Control& c, unsigned char ch) {
  if (c.kind() == ControlKind::Text && (ch == '\r' || ch == '\n' || ch == '\t')) return false;
  return ch < 0x20 || ch == 0x7F || ch == 0x81 || ch == 0x8D || ch == 0x8F || ch == 0x90 || ch == 0x9D;
}

std::string control_name(unsigned char ch) {
  static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                      "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  if (ch < 0x20) return names[ch];
  if (ch == 0x7F) return "DEL";
  return "character " + std::to_string(ch);
}

// The code points of a UTF-8 text, "U+05E9" each, the first ten different ones.
std::string code_points(std::string_view utf8) {
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < utf8.size() && seen.size() < 10;) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.emplace_back(name);
  }
  std::string out;
  for (const auto& n : seen) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Whether the text typed holds characters no text stores.
bool holds_unstorable(const Control& c) {
  if (!c.unkept.empty()) return true;
  for (unsigned char ch : c.screen)
    if (control_character(c, ch)) return true;
  return false;
}

// The field an entry stands for, as a refusal names it: the caption of the prompt
// straight before it (with its group's caption, where several groups repeat a prompt),
// or its equate.
std::string field_name(const Control& c) {
  const auto& all = c.window().controls();
  for (int i = c.number() - 2; i >= 0; --i) {
    const Control& p = *all[static_cast<std::size_t>(i)];
    if (p.kind() == ControlKind::Prompt && p.parent() == c.parent()) {
      std::string name = trim(p.caption());
      while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
      if (name.empty()) break;
      if (c.parent() && c.parent()->kind() == ControlKind::Group && !trim(c.parent()->caption()).empty())
        name += " (" + trim(c.parent()->caption()) + ")";
      return name;
    }
    if (p.is_input() || p.kind() == ControlKind::Button) break;
  }
  std::string name = c.equate();
  if (!name.empty() && name.front() == '?') name.erase(0, 1);
  return name;
}

EntryReading read_entry(const Control& c) {
  if (c.picture.empty()) return {rt::Value(c.screen), {}};
  rt::Picture::Checked r = rt::deformat_checked(c.screen, c.picture);
  const rt::Picture::Parsed parsed = rt::Picture::parse(c.picture);
  // More decimal places than the picture shows (zeros past them aside) are refused, never
  // rounded away: digits typed after "200.00" make "200.00120", not 200.00.
  const bool too_precise = r.ok() && parsed && parsed.picture->kind() == rt::Picture::Kind::Number &&
                           rt::compare(parsed.picture->deformat(c.screen), r.value) != 0;
  if (r.ok() && !too_precise && (!c.use || c.use->holds(r.value))) return {std::move(r.value), {}};
  if (!parsed) return {std::move(r.value), {}};  // an invalid picture reads every text
  const rt::Picture& pic = *parsed.picture;
  const int places = pic.places();
  std::string why = field_name(c) + ": " +
                    (too_precise ? "\"" + trim(c.screen) + "\" has more than " + std::to_string(places) +
                                       " decimal place" + (places == 1 ? "" : "s")
                     : r.ok()    ? "\"" + trim(c.screen) + "\" is out of range"
                                 : r.reason) +
                    ".";
  switch (pic.kind()) {
    case rt::Picture::Kind::Number: {
      rt::Dec low = pic.lowest(), high = pic.highest(), field_low, field_high;
      if (c.use && c.use->bounds(field_low, field_high)) {
        if (rt::Dec::cmp(field_low, low) > 0) low = field_low;
        if (rt::Dec::cmp(field_high, high) < 0) high = field_high;
      }
      why += " Enter a number from " + number_text(low, pic.places()) + " to " + number_text(high, pic.places()) + ".";
      break;
    }
    case rt::Picture::Kind::Date: {
      auto long_date = [](rt::Date d) { return trim(rt::format(rt::Value(d), "@d4")); };
      why += " Enter a date from " + long_date(pic.first_date()) + " to " + long_date(pic.last_date()) +
             ", or leave it blank.";
      break;
    }
    default:
      break;
  }
  return {std::nullopt, std::move(why)};
}


}  // namespace klv::ui::entries
