// The window model's controls: the kinds' names and type codes, and what a control
// answers of itself (shown, usable, focusable, its radios, tabs and choices, its list's
// cells and rows).
#include "platform/ui/window.hpp"
#include "platform/ui/help.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/rt/encoding.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/drag_out.hpp"
#include "platform/ui/window_entries.hpp"

namespace klv::ui {

using klv::rt::trim;
using entries::takes_text;

namespace {

// Splits "a|b|#v|c" into texts and values: "#v" gives the item before it the value v.
struct Choice {
  // Kept exactly as written between the bars; choice_text() hands it on without trimming.
  std::string text;
  // Stays unset until a "#v" item follows, and an unset value makes choice_value() fall back to
  // the text.
  std::optional<std::string> value;
};
// Walks the string bar by bar, so "Yes|#Y|No" gives two choices: "Yes" with the value "Y", and
// "No" with none. An empty string gives no choices, but an empty item between bars or after a last
// bar counts as a choice with empty text, which keeps the numbers of the items after it.
std::vector<Choice> split_from(std::string_view from) {
  std::vector<Choice> out;
  if (from.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = from.find('|', start);
    const std::string_view item = from.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    // A "#" item is a value only when there is an item before it that has none yet. One that
    // stands first, or a second in a row, becomes a choice of its own: "a|#1|#2" gives "a" with
    // the value "1", then a choice whose text is "#2".
    if (!item.empty() && item[0] == '#' && !out.empty() && !out.back().value) {
      out.back().value = std::string(item.substr(1));
    } else {
      out.push_back({std::string(item), std::nullopt});
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

} // namespace

const char* kind_name(ControlKind k) {
  switch (k) {
    case ControlKind::Entry: return "entry";
    case ControlKind::Text: return "text";
    case ControlKind::Spin: return "spin";
    case ControlKind::Check: return "check";
    case ControlKind::Option: return "option";
    case ControlKind::Radio: return "radio";
    case ControlKind::DropList: return "drop list";
    case ControlKind::DropCombo: return "drop combo";
    case ControlKind::Combo: return "combo";
    case ControlKind::List: return "list";
    case ControlKind::Button: return "button";
    case ControlKind::Prompt: return "prompt";
    case ControlKind::String: return "string";
    case ControlKind::Image: return "image";
    case ControlKind::Region: return "region";
    case ControlKind::Box: return "box";
    case ControlKind::Line: return "line";
    case ControlKind::Progress: return "progress";
    case ControlKind::Group: return "group";
    case ControlKind::Panel: return "panel";
    case ControlKind::Sheet: return "sheet";
    case ControlKind::Tab: return "tab";
    case ControlKind::Link: return "link";
  }
  return "?";
}

// The codes do not lead back to one kind: a list and a drop list share 14, and both combo kinds
// share 15.
int type_code(ControlKind k) {
  switch (k) {
    case ControlKind::Entry: return 8;
    case ControlKind::Button: return 9;
    case ControlKind::Check: return 12;
    case ControlKind::List: return 14;
    case ControlKind::DropList: return 14;
    case ControlKind::Combo: return 15;
    case ControlKind::DropCombo: return 15;
    case ControlKind::Spin: return 16;
    case ControlKind::Text: return 17;
    case ControlKind::Radio: return 21;
    case ControlKind::Prompt: return 1;
    case ControlKind::String: return 2;
    case ControlKind::Image: return 3;
    case ControlKind::Region: return 4;
    case ControlKind::Line: return 5;
    case ControlKind::Box: return 6;
    case ControlKind::Group: return 7;
    case ControlKind::Option: return 20;
    case ControlKind::Sheet: return 22;
    case ControlKind::Tab: return 23;
    case ControlKind::Panel: return 24;
    case ControlKind::Progress: return 25;
    case ControlKind::Link: return 26;
  }
  return 0;
}

// ---- Control -------------------------------------------------------------------------

Control::Control(Window& window, ControlKind kind, std::string equate)
    : window_(&window), kind_(kind), equate_(std::move(equate)) {}

// Two walks up the parents: the first looks for a hidden flag on the control or a container, the
// second for a tab that is not in front.
bool Control::visible() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->hidden) return false;
  // A control on a tab shows only while its tab is the sheet's current one.
  for (const Control* c = this; c && c->parent_; c = c->parent_) {
    if (c->kind_ == ControlKind::Tab && c->parent_->kind_ == ControlKind::Sheet) {
      const auto tabs = c->parent_->tabs();
      const auto it = std::find(tabs.begin(), tabs.end(), c);
      const long n = static_cast<long>(it - tabs.begin()) + 1;
      // The tab itself is exempt (c != this), since its header shows while another tab is in
      // front; only what stands on it disappears. With no tab in front, front_tab() gives 0, which
      // matches no tab number, so nothing on the sheet's tabs is visible.
      if (c != this && c->parent_->front_tab() != n) return false;
    }
  }
  return true;
}

// The smaller of two limits, where 0 means no limit. A zero-terminated variable of size 51 holds
// 50 characters; a string picture 30 wide lowers that to 30, while one 60 wide leaves it at 50.
int Control::max_length() const {
  if (!takes_text(*this) || (use && use->is_number())) return 0;  // a number's picture says what it takes
  int n = 0;
  if (use && use->is_text()) n = static_cast<int>(use->type == rt::Ref::Type::CText ? use->size - 1 : use->size);
  const rt::Picture::Parsed p = rt::Picture::parse(picture);
  // Only a string picture limits the length. n == 0 means that no text variable set a limit, so
  // the picture's width then counts by itself.
  if (p && p.picture->kind() == rt::Picture::Kind::String && (n == 0 || p.picture->width() < n)) n = p.picture->width();
  return n;
}

bool Control::enabled() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->disabled) return false;
  return true;
}

bool Control::is_input() const {
  switch (kind_) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin: case ControlKind::Check:
    case ControlKind::Option: case ControlKind::DropList: case ControlKind::DropCombo:
    case ControlKind::Combo: case ControlKind::List: case ControlKind::Radio:
      return true;
    default:
      return false;
  }
}

// Buttons and sheets take the focus though is_input() does not count them. read_only plays no part
// here, so a read-only entry can still be focused.
bool Control::focusable() const {
  if (!visible() || !enabled()) return false;
  // Must come before the is_input() test below, which counts an option as an input control.
  if (kind_ == ControlKind::Option) return false;  // its radios take the focus
  return is_input() || kind_ == ControlKind::Button || kind_ == ControlKind::Sheet;
}

std::string Control::caption() const { return strip_access_key(text); }

std::string Control::shown() const {
  switch (kind_) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin:
    case ControlKind::Combo: case ControlKind::DropCombo:
      return trim(screen);
    case ControlKind::DropList: case ControlKind::Option:
      return selected > 0 ? trim(choice_text(selected)) : std::string();
    case ControlKind::List:
      return selected > 0 ? row_text(selected) : std::string();
    case ControlKind::Sheet: {
      const auto t = tabs();
      return selected > 0 && selected <= static_cast<long>(t.size())
                 ? t[static_cast<std::size_t>(selected - 1)]->caption() : std::string();
    }
    case ControlKind::Progress:
      return std::to_string(progress);
    default:
      return trim(caption());
  }
}

// Looks at direct children only. A radio's place in this result, counted from 1, is its choice
// number in the option.
std::vector<Control*> Control::radios() const {
  std::vector<Control*> out;
  for (Control* c : children_)
    if (c->kind_ == ControlKind::Radio) out.push_back(c);
  return out;
}

// Hidden tabs are included, so a tab keeps its number when others are hidden or shown.
std::vector<Control*> Control::tabs() const {
  std::vector<Control*> out;
  for (Control* c : children_)
    if (c->kind_ == ControlKind::Tab) out.push_back(c);
  return out;
}

// With four tabs, tab 2 selected and tabs 2 and 3 hidden, the answer is 4; if 4 is hidden as well,
// it is 1. `selected` itself is left alone, so the chosen tab comes back to the front once it is
// shown again.
long Control::front_tab() const {
  const auto t = tabs();
  const long count = static_cast<long>(t.size());
  if (selected < 1 || selected > count) return 0;
  const auto shows = [&](long n) { return !t[static_cast<std::size_t>(n - 1)]->hidden; };
  if (shows(selected)) return selected;
  for (long n = selected + 1; n <= count; ++n)
    if (shows(n)) return n;
  for (long n = selected - 1; n >= 1; --n)
    if (shows(n)) return n;
  return 0;
}

// Radios come first, then a source, then the "a|b|c" text, which is ignored while a source is set.
// choice_text() and choice_value() test in the same order, so that a number means the same choice
// in all three.
long Control::choice_count() const {
  if (kind_ == ControlKind::Option) return static_cast<long>(radios().size());
  if (source) return source->records();
  return static_cast<long>(split_from(from).size());
}

std::string Control::choice_text(long n) const {
  // This check is what keeps the n - 1 indexing below within bounds.
  if (n < 1 || n > choice_count()) return {};
  if (kind_ == ControlKind::Option) return radios()[static_cast<std::size_t>(n - 1)]->caption();
  if (source) return format.columns.empty() ? trim(source->field(n, 1).as_text()) : trim(cell(n, 1));
  return split_from(from)[static_cast<std::size_t>(n - 1)].text;
}

// Answers an empty value for a number out of range. With a source it is the raw field 1, whereas
// the text comes from the first column, which may format it or read another field.
rt::Value Control::choice_value(long n) const {
  if (n < 1 || n > choice_count()) return {};
  if (kind_ == ControlKind::Option) {
    const Control* r = radios()[static_cast<std::size_t>(n - 1)];
    return r->value ? *r->value : rt::Value(r->caption());
  }
  if (source) return source->field(n, 1);
  const auto ch = split_from(from)[static_cast<std::size_t>(n - 1)];
  // A value from the "#v" form is text, even when it looks like a number.
  return rt::Value(ch.value ? *ch.value : ch.text);
}

long Control::row_count() const { return source ? source->records() : 0; }

// `column` is a position in the format, and the column's own `field` says which source field it
// reads. Without any format the list acts as a single column showing field 1 unformatted.
std::string Control::cell(long row, int column) const {
  if (!source || row < 1 || row > row_count()) return {};
  if (format.columns.empty()) return column == 1 ? source->field(row, 1).as_text() : std::string();
  if (column < 1 || column > column_count()) return {};
  const ListColumn& col = format.columns[static_cast<std::size_t>(column - 1)];
  const rt::Value v = source->field(row, col.field);
  return col.picture.empty() ? v.as_text() : rt::format(v, col.picture);
}

rt::Long Control::cell_colour(long row, int column, int which) const {
  if (!source || column < 1 || column > column_count() || which < 0 || which > 3) return -1;
  const ListColumn& col = format.columns[static_cast<std::size_t>(column - 1)];
  if (col.colour_field == 0) return -1;
  // The four colours stand in consecutive source fields: with colour_field 5, `which` 2 reads
  // field 7.
  return static_cast<rt::Long>(source->field(row, col.colour_field + which).as_int());
}

std::string Control::cell_icon(long row, int column) const {
  if (!source || column < 1 || column > column_count()) return {};
  const ListColumn& col = format.columns[static_cast<std::size_t>(column - 1)];
  if (col.icon_field == 0) return {};
  const auto n = source->field(row, col.icon_field).as_int();
  // The source field holds a number into `icons`, counted from 1; a 0 or a number past the end
  // means no icon.
  if (n < 1 || n > static_cast<long>(icons.size())) return {};
  return icons[static_cast<std::size_t>(n - 1)];
}

rt::Long Control::cell_style(long row, int column) const {
  if (!source || column < 1 || column > column_count()) return 0;
  const ListColumn& col = format.columns[static_cast<std::size_t>(column - 1)];
  if (col.style_field == 0) return 0;
  return static_cast<rt::Long>(source->field(row, col.style_field).as_int());
}

// Hidden columns leave no separator behind, but an empty visible cell keeps its place. `first` is
// tracked apart from c because the first column may itself be hidden.
std::string Control::row_text(long row) const {
  std::string out;
  const int n = format.columns.empty() ? 1 : column_count();
  bool first = true;
  for (int c = 1; c <= n; ++c) {
    if (!format.columns.empty() && format.columns[static_cast<std::size_t>(c - 1)].hidden()) continue;
    if (!first) out += " | ";
    out += trim(cell(row, c));
    first = false;
  }
  return out;
}

// Compares the formatted text exactly, case included, so a number must be given as its picture
// shows it. An empty `text` finds the first row with a blank visible cell. Rows are read one after
// another from the source until one matches.
long Control::find_row(std::string_view text) const {
  const std::string want = trim(text);
  const int n = format.columns.empty() ? 1 : column_count();
  for (long r = 1; r <= row_count(); ++r) {
    for (int c = 1; c <= n; ++c) {
      if (!format.columns.empty() && format.columns[static_cast<std::size_t>(c - 1)].hidden()) continue;
      if (trim(cell(r, c)) == want) return r;
    }
  }
  return 0;
}
} // namespace klv::ui
