// What the person does in a window of the model: focus moved and entries completed when
// left (refused, with the reason, when they do not fit), typing, pressing, checking and
// choosing, the keys (alerted ones, the default keys, access keys), the mouse, drag and
// drop, and the window moved and sized.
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
using namespace entries;

// ---- input ---------------------------------------------------------------------------

void Window::input_focus(Control& c) {
  if (focus_ == &c) return;
  if (focus_ && focus_->touched && !c.cancels && !input_complete(*focus_)) {
    if (c.kind() == ControlKind::Button) refused_for_ = &c;
    return;
  }
  focus_ = &c;
  // A click (or a procedure's own move) places the caret: after the text (the blanks that
  // pad it to its field's width left out), nothing selected.
  if (takes_text(c)) {
    c.sel_start = static_cast<int>(c.screen.find_last_not_of(' ') + 1) + 1;
    c.sel_end = 0;
  }
  push({Event::Selected, &c});
}

// Entering an entry by Tab, Shift+Tab or Enter selects its whole text, so what is typed
// next replaces it.
void Window::tab_into(Control& c) {
  input_focus(c);
  if (focus_ == &c) select_whole(c);
}

// An entry given the focus by the program or the keyboard (the window opening, a select(),
// Tab, a refusal) has its whole text selected, so what is typed next replaces it and is
// never added to the figure it showed; a multi-line text takes the caret at its start.
void Window::select_whole(Control& c) {
  if (!takes_text(c)) return;
  c.sel_start = 1;
  c.sel_end = c.kind() == ControlKind::Text ? 0 : static_cast<int>(c.screen.size());
  ++whole_selections_;
}

// A character typed into an entry: it replaces the selection, or goes in at the caret.
void Window::type_char(Control& c, char ch) {
  if (c.digits_only && (ch < '0' || ch > '9')) return;
  const std::size_t size = c.screen.size();
  std::size_t at = c.sel_start >= 1 ? std::min(static_cast<std::size_t>(c.sel_start - 1), size) : size;
  std::size_t end = at;
  if (c.sel_start >= 1 && c.sel_end >= c.sel_start) end = std::min(static_cast<std::size_t>(c.sel_end), size);
  std::string text = c.screen.substr(0, at) + ch + c.screen.substr(end);
  input_text(c, text);
  c.sel_start = static_cast<int>(std::min(at + 1, c.screen.size())) + 1;
  c.sel_end = 0;
}

// Backspace in an entry: the selection goes, or else the character before the caret.
void Window::erase_back(Control& c) {
  const std::size_t size = c.screen.size();
  std::size_t at = c.sel_start >= 1 ? std::min(static_cast<std::size_t>(c.sel_start - 1), size) : size;
  std::size_t end = at;
  if (c.sel_start >= 1 && c.sel_end >= c.sel_start) end = std::min(static_cast<std::size_t>(c.sel_end), size);
  if (end == at) {
    // No selection: the padding blanks after the text are not characters to erase.
    at = std::min(at, c.screen.find_last_not_of(' ') == std::string::npos ? 0 : c.screen.find_last_not_of(' ') + 1);
    end = at;
    if (at == 0) return;
    --at;
  }
  input_text(c, c.screen.substr(0, at) + c.screen.substr(end));
  c.sel_start = static_cast<int>(at) + 1;
  c.sel_end = 0;
}

void Window::input_text(Control& c, std::string_view text) {
  c.touched = true;
  c.unkept.clear();
  // The entry stops at the field's width.
  std::string digits;
  if (c.digits_only) {
    for (char ch : text)
      if (ch >= '0' && ch <= '9') digits.push_back(ch);
    text = digits;
  }
  if (const int n = c.max_length(); n > 0 && text.size() > static_cast<std::size_t>(n)) text = text.substr(0, static_cast<std::size_t>(n));
  switch (c.text_case) {
    case TextCase::Upper: c.screen = rt::upper(text); break;
    case TextCase::Capitalised: c.screen = rt::cap(text); break;
    case TextCase::AsTyped: c.screen = std::string(text); break;
  }
  if (c.immediate) push({Event::NewSelection, &c});
}

void Window::input_text_utf8(Control& c, std::string_view utf8) {
  std::string unkept;
  const std::string text = rt::utf8_to_cp1252(utf8, unkept);
  input_text(c, text);
  c.unkept = std::move(unkept);
}

// Leaves out of a typed text what no text stores and says what was left out; false
// when the text holds nothing of the kind.
bool Window::drop_unstorable(Control& c) {
  if (!holds_unstorable(c)) return false;
  std::vector<std::string> names;
  std::string kept;
  for (unsigned char ch : c.screen) {
    if (!control_character(c, ch)) {
      kept.push_back(static_cast<char>(ch));
      continue;
    }
    std::string n = control_name(ch);
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  }
  std::string why = field_name(c) + ":";
  if (!names.empty()) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    why += " the control characters typed or pasted (" + list + ") cannot be stored and have been removed.";
  }
  if (!c.unkept.empty())
    why += " Characters that the company's character set (Windows-1252) cannot keep have been removed (" +
           code_points(c.unkept) + ").";
  why += " Check the text, then continue.";
  c.screen = std::move(kept);
  c.unkept.clear();
  refuse(c, why);
  return true;
}

bool Window::input_complete(Control& c) {
  if (takes_text(c) && drop_unstorable(c)) return false;
  if (takes_text(c) && c.use && shows_its_variable(c)) {
    // Typed back to what it showed: the variable keeps its value.
  } else if (takes_text(c) && c.use) {
    EntryReading r = read_entry(c);
    if (!r.value) return refuse(c, r.refusal);
    c.use->set(*r.value);
  } else {
    update(c);
  }
  c.touched = false;
  display(c);
  push({Event::Accepted, &c});
  return true;
}

bool Window::refuse(Control& c, const std::string& why) {
  // The typed text stays, selected, for the user to correct; nothing else changes.
  c.touched = true;
  focus_ = &c;
  refused_ = &c;
  refused_text_ = c.screen;
  refused_for_ = nullptr;
  c.sel_start = 1;
  c.sel_end = static_cast<int>(c.screen.size());
  ++whole_selections_;
  if (Driver* d = open_ ? live_driver() : nullptr) d->refresh(*this, &c);
  message(why, "Invalid Entry", MessageIcon::Exclamation);
  // The focus is back on the entry: Selected says so, and drivers whose own focus moved
  // with the user (a mouse click elsewhere) put it back when the event has run.
  push({Event::Selected, &c});
  return false;
}

bool Window::complete_focus(const Control& pressed) {
  if (pressed.cancels || !focus_ || focus_ == &pressed || !focus_->touched || !takes_text(*focus_)) return true;
  Control& c = *focus_;
  if (refused_for_ == &pressed && refused_ == &c && refused_text_ == c.screen) {
    // The click whose focus move was refused just now: the message has been shown.
    refused_for_ = nullptr;
    return false;
  }
  return input_complete(c);
}

void Window::input_press(Control& c) {
  if (complete_focus(c)) push({Event::Accepted, &c});
}

void Window::input_check(Control& c, bool on) {
  c.checked = on;
  update(c);
  push({Event::Accepted, &c});
}

void Window::input_choose(Control& c, long n) {
  if (n < 0) n = 0;
  switch (c.kind()) {
    case ControlKind::Option: {
      const auto r = c.radios();
      c.selected = n;
      update(c);
      if (n >= 1 && n <= static_cast<long>(r.size())) {
        focus_ = r[static_cast<std::size_t>(n - 1)];
        push({Event::Selected, focus_});
      }
      push({Event::Accepted, &c});
      break;
    }
    case ControlKind::Sheet:
      c.selected = n;
      update(c);
      push({Event::NewSelection, &c});
      break;
    case ControlKind::DropCombo: case ControlKind::Combo:
      c.selected = n;
      c.screen = c.choice_text(n);
      // A choice is the program's own text, read as it always was (typed text is checked).
      if (c.use) c.use->set(c.picture.empty() ? rt::Value(c.screen) : rt::deformat(c.screen, c.picture));
      push({Event::NewSelection, &c});
      push({Event::Accepted, &c});
      break;
    default:
      c.selected = n;
      update(c);
      push({Event::NewSelection, &c});
      push({Event::Accepted, &c});
      break;
  }
}

void Window::input_select_row(Control& list, long row) {
  list.selected = row;
  push({Event::NewSelection, &list, 0, row, 0});
}

bool Window::alerted(Control* c, int code) const {
  return alerts.count(code) != 0 || (c && c->alerts.count(code) != 0);
}

void Window::input_key(int code) { key_on(focus_, code); }

void Window::input_key(Control& c, int code) { key_on(&c, code); }

void Window::alias_key(int from, int to) {
  if (to == 0)
    key_aliases_.erase(from);
  else
    key_aliases_[from] = to;
}

int Window::key_alias(int from) const {
  const auto found = key_aliases_.find(from);
  return found == key_aliases_.end() ? from : found->second;
}

void Window::input_drop_down(Control& c) {
  if (c.kind() != ControlKind::DropList && c.kind() != ControlKind::DropCombo && c.kind() != ControlKind::Combo) return;
  push({Event::DroppedDown, &c, keycode_});
}

void Window::key_on(Control* c, int code) {
  code = key_alias(code);
  keycode_ = code;
  if (alerted(c, code)) {
    push({Event::PreAlertKey, c, code});
    push({Event::AlertKey, c, code});
    return;
  }
  default_key(c, code);
}

namespace {
bool arrow_in_group(Window& w, Control& c, int code);
}  // namespace

void Window::default_key(Control* c, int code) {
  // A button with this key is pressed.
  for (const auto& b : controls_) {
    if (b->kind() == ControlKind::Button && b->key == code && b->visible() && b->enabled()) {
      if (complete_focus(*b)) push({Event::Accepted, b.get(), code});
      return;
    }
  }
  // F1 help and F7 spelling, in every window.
  if (window_key(*this, c, code)) {
    push({Event::None});
    return;
  }
  if (access(c, code)) return;
  if (code == Key::Tab || code == Key::ShiftTab) {
    if (c && takes_text(*c) && c->touched && !input_complete(*c)) return;
    if (Control* n = next_focus(c, code == Key::ShiftTab)) tab_into(*n);
    return;
  }
  if (code == Key::Enter) {
    if (c && c->kind() == ControlKind::Button) {
      push({Event::Accepted, c, code});
      return;
    }
    if (c && c->kind() == ControlKind::List) {
      push({Event::Accepted, c, code});
      return;
    }
    if (c && takes_text(*c) && c->touched && !input_complete(*c)) return;
    for (const auto& b : controls_)
      if (b->kind() == ControlKind::Button && b->is_default && b->visible() && b->enabled()) {
        push({Event::Accepted, b.get(), code});
        return;
      }
    if (Control* n = next_focus(c, false)) tab_into(*n);
    return;
  }
  if (code == Key::Esc) {
    push({Event::CloseWindow});
    return;
  }
  if (!c) return;
  if (arrow_in_group(*this, *c, code)) return;
  if (c->kind() == ControlKind::List && (code == Key::Up || code == Key::Down || code == Key::Home ||
                                         code == Key::End || code == Key::PgUp || code == Key::PgDn)) {
    const long rows = c->row_count();
    if (rows == 0) return;
    long r = c->selected;
    if (code == Key::Up) r = std::max(1L, r - 1);
    if (code == Key::Down) r = std::min(rows, r + 1);
    if (code == Key::Home) r = 1;
    if (code == Key::End) r = rows;
    const long page = c->page_rows > 0 ? c->page_rows : 10;
    if (code == Key::PgUp) r = std::max(1L, r - page);
    if (code == Key::PgDn) r = std::min(rows, r + page);
    if (r != c->selected) input_select_row(*c, r);
    return;
  }
  if (takes_text(*c) && !c->read_only && c->kind() != ControlKind::Spin) {
    if (const char ch = key_char(code)) {
      type_char(*c, ch);
      return;
    }
    if (code == Key::BackSpace) {
      erase_back(*c);
      return;
    }
  }
  if (takes_text(*c) && code == Key::ctrl(Key::KeyA)) {
    c->sel_start = 1;
    c->sel_end = static_cast<int>(c->screen.size());
    return;
  }
  if (c->kind() == ControlKind::Check && code == Key::Space) {
    input_check(*c, !c->checked);
    return;
  }
  if ((c->kind() == ControlKind::DropList || c->kind() == ControlKind::DropCombo || c->kind() == ControlKind::Combo) &&
      code == Key::Down) {
    push({Event::DroppedDown, c, code});
    return;
  }
  if (c->kind() == ControlKind::Spin && (code == Key::Up || code == Key::Down)) {
    const rt::Value v = c->use ? c->use->get() : rt::Value(rt::to_number(c->screen));
    rt::Value n = code == Key::Up ? v + c->step : v - c->step;
    if (rt::compare(c->range_low, c->range_high) != 0) {
      if (rt::compare(n, c->range_low) < 0) n = c->range_low;
      if (rt::compare(n, c->range_high) > 0) n = c->range_high;
    }
    if (c->use) c->use->set(n);
    display(*c);
    push({Event::NewSelection, c, code});
    return;
  }
}

namespace {
bool beside_entry(const std::vector<Control*>& order, std::size_t i);
bool passed_radio(const Control& c);

// Whether a control stands on the tabs in front (a tab's own header always shows).
bool on_front_tab(const Control& c) {
  for (const Control* p = c.kind() == ControlKind::Tab ? c.parent() : &c; p && p->parent(); p = p->parent()) {
    const Control* sheet = p->parent();
    if (p->kind() != ControlKind::Tab || sheet->kind() != ControlKind::Sheet) continue;
    const auto tabs = sheet->tabs();
    if (static_cast<long>(std::find(tabs.begin(), tabs.end(), p) - tabs.begin()) + 1 != sheet->front_tab()) return false;
  }
  return true;
}
}  // namespace

// Alt+letter: the control whose caption marks that letter. A button is pressed, a check box
// ticked or cleared, a radio chosen, a tab brought to the front with the focus on its first
// entry, and a prompt's letter moves the focus to what follows it. A letter that several
// captions share only moves the focus, to the next of them after the focus in reading
// order, so that pressing it again reaches each in turn.
bool Window::access(Control* c, int code) {
  if (!Key::has_alt(code) || Key::has_ctrl(code)) return false;
  const int b = Key::base(code);
  if (!((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'))) return false;
  const std::vector<Control*> order = tab_order();
  // The caption marking the letter and the control it reaches.
  std::vector<std::pair<Control*, Control*>> found;
  for (Control* k : order) {
    if (!k->visible() || !k->enabled() || !on_front_tab(*k) || access_key(k->text) != static_cast<char>(b)) continue;
    switch (k->kind()) {
      case ControlKind::Button: case ControlKind::Check: case ControlKind::Radio:
        if (k->focusable()) found.emplace_back(k, k);
        break;
      case ControlKind::Tab:
        if (!k->parent()->wizard) found.emplace_back(k, k);  // a wizard shows no tab headers
        break;
      case ControlKind::Prompt: {
        const auto& all = controls_;
        for (std::size_t i = static_cast<std::size_t>(k->number()); i < all.size(); ++i)
          if (all[i]->focusable()) {
            found.emplace_back(k, all[i].get());
            break;
          }
        break;
      }
      default:
        break;
    }
  }
  if (found.empty()) return false;
  // A tab: to the front, the focus on its first control that takes it.
  auto to_tab = [&](Control& tab) {
    Control* sheet = tab.parent();
    const auto tabs = sheet->tabs();
    const long n = static_cast<long>(std::find(tabs.begin(), tabs.end(), &tab) - tabs.begin()) + 1;
    if (sheet->selected != n) input_choose(*sheet, n);
    const auto at = std::find(order.begin(), order.end(), &tab);
    for (auto i = at; i != order.end(); ++i) {
      Control* k = *i;
      bool inside = false;
      for (Control* p = k->parent(); p && !inside; p = p->parent()) inside = p == &tab;
      if (inside && k->focusable() && k->kind() != ControlKind::Button && !passed_radio(*k) &&
          !beside_entry(order, static_cast<std::size_t>(i - order.begin()))) {
        tab_into(*k);
        return;
      }
    }
  };
  if (found.size() == 1) {
    auto [caption, target] = found.front();
    switch (caption->kind()) {
      case ControlKind::Button:
        if (complete_focus(*target)) push({Event::Accepted, target, code});
        break;
      case ControlKind::Check:
        input_focus(*target);
        if (focus_ == target) input_check(*target, !target->checked);
        break;
      case ControlKind::Radio: {
        Control* option = target->parent();
        const auto radios = option ? option->radios() : std::vector<Control*>{};
        const auto at = std::find(radios.begin(), radios.end(), target);
        if (option && at != radios.end()) input_choose(*option, static_cast<long>(at - radios.begin()) + 1);
        break;
      }
      case ControlKind::Tab:
        to_tab(*target);
        break;
      default:
        tab_into(*target);
        break;
    }
    return true;
  }
  // Shared: the next after the focus.
  std::size_t next = 0;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i].second == c) next = (i + 1) % found.size();
  Control& target = *found[next].second;
  if (target.kind() == ControlKind::Tab) to_tab(target);
  else tab_into(target);
  return true;
}

namespace {
// A lookup or calendar button ("...", or an icon without a caption) standing right after an
// entry in the reading order (its unit at given positions), or after such buttons of that
// entry (the purchase order number's lookup and training video): F2 or the mouse reach it,
// Tab goes on to the next entry.
bool beside_entry(const std::vector<Control*>& order, std::size_t i) {
  const auto small_button = [](const Control& c) {
    if (c.kind() != ControlKind::Button) return false;
    const std::string caption = trim(c.caption());
    return caption == "..." || caption.empty();
  };
  const Control& c = *order[i];
  if (!small_button(c)) return false;
  while (i > 0) {
    const Control& before = *order[--i];
    if (before.parent() != c.parent()) return false;
    switch (before.kind()) {
      case ControlKind::Entry: case ControlKind::Spin: case ControlKind::DropList:
      case ControlKind::DropCombo: case ControlKind::Combo:
        return true;
      default:
        if (!small_button(before)) return false;
    }
  }
  return false;
}

// A radio of an option group is one stop for Tab and Shift+Tab, the group's chosen radio:
// the others are passed (the arrow keys reach them, choosing as they go). While no radio of
// the group that can take the focus is chosen, the first that can takes the stop.
bool passed_radio(const Control& c) {
  const Control* option = c.kind() == ControlKind::Radio ? c.parent() : nullptr;
  if (!option || option->kind() != ControlKind::Option) return false;
  const auto radios = option->radios();
  const long n = option->selected;
  if (n >= 1 && n <= static_cast<long>(radios.size()) && radios[static_cast<std::size_t>(n - 1)]->focusable())
    return radios[static_cast<std::size_t>(n - 1)] != &c;
  for (const Control* r : radios)
    if (r->focusable()) return r != &c;
  return false;
}

// Up or Left, Down or Right on a radio of an option group: the radio before or after it in
// the group that can take the focus is chosen, round the ends; true when the key was one of
// these on such a radio.
bool arrow_in_group(Window& w, Control& c, int code) {
  if (code != Key::Up && code != Key::Down && code != Key::Left && code != Key::Right) return false;
  Control* option = c.kind() == ControlKind::Radio ? c.parent() : nullptr;
  if (!option || option->kind() != ControlKind::Option) return false;
  const auto radios = option->radios();
  const long n = static_cast<long>(radios.size());
  const long at = static_cast<long>(std::find(radios.begin(), radios.end(), &c) - radios.begin());
  const long step = code == Key::Up || code == Key::Left ? n - 1 : 1;
  for (long i = (at + step) % n; i != at; i = (i + step) % n)
    if (radios[static_cast<std::size_t>(i)]->focusable()) {
      w.input_choose(*option, i + 1);
      break;
    }
  return true;
}
}  // namespace

Control* Window::next_focus(Control* from, bool backwards) const {
  const std::vector<Control*> order = tab_order();
  if (order.empty()) return nullptr;
  const int n = static_cast<int>(order.size());
  int i = backwards ? 0 : n - 1;
  if (from) i = static_cast<int>(std::find(order.begin(), order.end(), from) - order.begin());
  if (i >= n) i = backwards ? 0 : n - 1;
  // From a radio of an option group (put there by the program or a procedure), Tab leaves
  // the group.
  const Control* group = from && from->kind() == ControlKind::Radio && from->parent() &&
                                 from->parent()->kind() == ControlKind::Option
                             ? from->parent()
                             : nullptr;
  for (int step = 0; step < n; ++step) {
    i = backwards ? (i - 1 + n) % n : (i + 1) % n;
    Control* c = order[static_cast<std::size_t>(i)];
    if (group && c->parent() == group && c->kind() == ControlKind::Radio) continue;
    if (c->focusable() && !beside_entry(order, static_cast<std::size_t>(i)) && !passed_radio(*c)) return c;
  }
  return nullptr;
}

void Window::input_mouse(Control& c, int button, long row, int column) {
  keycode_ = button;
  // A control with its own procedure for presses takes them first (drag_out.hpp).
  if (detail::take_press(c, button, row, column)) return;
  if (alerted(&c, button)) {
    push({Event::PreAlertKey, &c, button, row, column});
    push({Event::AlertKey, &c, button, row, column});
    return;
  }
  mouse_default(c, button, row, column);
}

void Window::mouse_default(Control& c, int button, long row, int column) {
  const int b = Key::base(button);
  if (c.kind() == ControlKind::List) {
    if (row == 0 && (b == Key::MouseLeft)) {
      push({Event::HeaderPressed, &c, button, 0, column});
      return;
    }
    if (row >= 1 && row <= c.row_count()) {
      if (c.selected != row) {
        c.selected = row;
        push({Event::NewSelection, &c, button, row, column});
      }
      if (b == Key::MouseLeft2) push({Event::Accepted, &c, button, row, column});
    }
    return;
  }
  if (c.kind() == ControlKind::Button && (b == Key::MouseLeft || b == Key::MouseLeft2)) {
    push({Event::Accepted, &c, button});
    return;
  }
  if (b == Key::MouseLeft && c.focusable()) {
    input_focus(c);
    return;
  }
  push({b == Key::MouseRightUp ? Event::MouseUp : Event::MouseDown, &c, button, row, column});
}

void Window::input_drop(Control& c, std::string_view id, std::string_view text) {
  const auto accepts = [&](const std::vector<std::string>& ids) {
    return std::find(ids.begin(), ids.end(), std::string(id)) != ids.end();
  };
  if (!accepts(c.drop_ids) && !accepts(drop_ids)) return;
  Pending p{Event::Drop, &c};
  p.drop_id = std::string(id);
  p.drop_text = std::string(text);
  push(std::move(p));
}

bool Window::input_drag(Control& source, Control& target, long row, int code) {
  if (source.drag_id.empty()) return false;
  const auto accepts = [&](const std::vector<std::string>& ids) {
    return std::find(ids.begin(), ids.end(), source.drag_id) != ids.end();
  };
  if (!accepts(target.drop_ids) && !accepts(drop_ids)) return false;
  keycode_ = code;
  Pending drag{Event::Drag, &source, code};
  drag.drop_id = source.drag_id;
  push(std::move(drag));
  Pending drop{Event::Drop, &target, code, row};
  drop.drop_id = source.drag_id;
  push(std::move(drop));
  return true;
}

void Window::input_close() { push({Event::CloseWindow}); }

void Window::input_close_down() { push({Event::CloseDown}); }

void Window::input_resize(int width, int height) {
  place.width = width;
  place.height = height;
  push({Event::Resized});
}

void Window::input_move(int x, int y) {
  place.x = x;
  place.y = y;
  push({Event::Moved});
}

void Window::input_maximize(bool maximized) {
  place.maximized = maximized;
  push({maximized ? Event::Maximized : Event::Restored});
}

void Window::input_timer() { push({Event::Timer}); }

void Window::input_window_focus(bool gained) { push({gained ? Event::GainFocus : Event::LoseFocus}); }


} // namespace klv::ui
