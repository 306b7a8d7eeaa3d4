#pragma once
// What the window model's files share about entries (not for use outside src/platform/ui):
// which controls take typing, what a control with a variable shows, and how an entry's
// text is read back through its picture (refused, with the reason, when it does not fit
// its picture or its variable, or holds characters no text stores).
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/window.hpp"

namespace klv::ui::entries {

// Controls the user types into: leaving them completes them.
bool takes_text(const Control& c);
// What a control with a variable shows for the value.
std::string shown_value(const Control& c, const rt::Value& v);
// An entry that shows its variable's value as display() put it there holds nothing new:
// taking that text back would only pass the value through its picture, which can lose
// what the picture does not show (a date outside a two-digit year's window, the end of a
// text longer than the picture, places beyond the picture's).
bool shows_its_variable(const Control& c);
// A character no text stores: the C0 controls, DEL and the code page's unassigned bytes,
// which stand for C1 controls. A multi-line text keeps its line ends and tabs.
bool control_character(const Control& c, unsigned char ch);
std::string control_name(unsigned char ch);
// The code points of a UTF-8 text, "U+05E9" each, the first ten different ones.
std::string code_points(std::string_view utf8);
// Whether the text typed holds characters no text stores.
bool holds_unstorable(const Control& c);
// The field an entry stands for, as a refusal names it: the caption of the prompt
// straight before it (with its group's caption, where several groups repeat a prompt),
// or its equate.
std::string field_name(const Control& c);

// What an entry's text stores in its variable: the checked reading through the picture,
// within what the variable holds. No value when it is refused; `refusal` says why and
// what the entry takes.
struct EntryReading {
  std::optional<rt::Value> value;
  std::string refusal;
};
EntryReading read_entry(const Control& c);

}  // namespace klv::ui::entries
