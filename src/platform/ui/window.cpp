// The window model: controls with their texts, values, choices and lists, Display, Update,
// Select and Post, the event queue and the accept loop (entries completed when left),
// alerted keys, and the window's place.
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

namespace klv::ui {

using klv::rt::trim;

namespace {

thread_local std::vector<Window*> t_open_windows;

// Splits "a|b|#v|c" into texts and values: "#v" gives the item before it the value v.
struct Choice {
  std::string text;
  std::optional<std::string> value;
};
std::vector<Choice> split_from(std::string_view from) {
  std::vector<Choice> out;
  if (from.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = from.find('|', start);
    const std::string_view item = from.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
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

bool container(ControlKind k) {
  return k == ControlKind::Group || k == ControlKind::Panel || k == ControlKind::Sheet ||
         k == ControlKind::Tab || k == ControlKind::Option;
}

std::string clip_text(const rt::Value& v) { return rt::clip(v.as_text()); }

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

std::string number_text(const rt::Dec& d, int places) {
  return trim(rt::format(rt::Value(d), "@n-60." + std::to_string(places)));
}

// What an entry's text stores in its variable: the checked reading through the picture,
// within what the variable holds. No value when it is refused; `refusal` says why and
// what the entry takes.
struct EntryReading {
  std::optional<rt::Value> value;
  std::string refusal;
};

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

bool Control::visible() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->hidden) return false;
  // A control on a tab shows only while its tab is the sheet's current one.
  for (const Control* c = this; c && c->parent_; c = c->parent_) {
    if (c->kind_ == ControlKind::Tab && c->parent_->kind_ == ControlKind::Sheet) {
      const auto tabs = c->parent_->tabs();
      const auto it = std::find(tabs.begin(), tabs.end(), c);
      const long n = static_cast<long>(it - tabs.begin()) + 1;
      if (c != this && c->parent_->front_tab() != n) return false;
    }
  }
  return true;
}

int Control::max_length() const {
  if (!takes_text(*this) || (use && use->is_number())) return 0;  // a number's picture says what it takes
  int n = 0;
  if (use && use->is_text()) n = static_cast<int>(use->type == rt::Ref::Type::CText ? use->size - 1 : use->size);
  const rt::Picture::Parsed p = rt::Picture::parse(picture);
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

bool Control::focusable() const {
  if (!visible() || !enabled()) return false;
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

std::vector<Control*> Control::radios() const {
  std::vector<Control*> out;
  for (Control* c : children_)
    if (c->kind_ == ControlKind::Radio) out.push_back(c);
  return out;
}

std::vector<Control*> Control::tabs() const {
  std::vector<Control*> out;
  for (Control* c : children_)
    if (c->kind_ == ControlKind::Tab) out.push_back(c);
  return out;
}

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

long Control::choice_count() const {
  if (kind_ == ControlKind::Option) return static_cast<long>(radios().size());
  if (source) return source->records();
  return static_cast<long>(split_from(from).size());
}

std::string Control::choice_text(long n) const {
  if (n < 1 || n > choice_count()) return {};
  if (kind_ == ControlKind::Option) return radios()[static_cast<std::size_t>(n - 1)]->caption();
  if (source) return format.columns.empty() ? trim(source->field(n, 1).as_text()) : trim(cell(n, 1));
  return split_from(from)[static_cast<std::size_t>(n - 1)].text;
}

rt::Value Control::choice_value(long n) const {
  if (n < 1 || n > choice_count()) return {};
  if (kind_ == ControlKind::Option) {
    const Control* r = radios()[static_cast<std::size_t>(n - 1)];
    return r->value ? *r->value : rt::Value(r->caption());
  }
  if (source) return source->field(n, 1);
  const auto ch = split_from(from)[static_cast<std::size_t>(n - 1)];
  return rt::Value(ch.value ? *ch.value : ch.text);
}

long Control::row_count() const { return source ? source->records() : 0; }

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
  return static_cast<rt::Long>(source->field(row, col.colour_field + which).as_int());
}

std::string Control::cell_icon(long row, int column) const {
  if (!source || column < 1 || column > column_count()) return {};
  const ListColumn& col = format.columns[static_cast<std::size_t>(column - 1)];
  if (col.icon_field == 0) return {};
  const auto n = source->field(row, col.icon_field).as_int();
  if (n < 1 || n > static_cast<long>(icons.size())) return {};
  return icons[static_cast<std::size_t>(n - 1)];
}

rt::Long Control::cell_style(long row, int column) const {
  if (!source || column < 1 || column > column_count()) return 0;
  const ListColumn& col = format.columns[static_cast<std::size_t>(column - 1)];
  if (col.style_field == 0) return 0;
  return static_cast<rt::Long>(source->field(row, col.style_field).as_int());
}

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

// ---- Window --------------------------------------------------------------------------

Window::Window(std::string t) : title(std::move(t)) {}

Window::~Window() {
  if (open_) {
    try {
      close();
    } catch (...) {  // a driver failing while the window is torn down is not reported twice
    }
  }
  detail::forget_extras(*this);
}

Control& Window::add(ControlKind kind, std::string_view equate, std::string_view text, Control* parent) {
  if (!equate.empty() && find(equate)) throw std::invalid_argument("control " + std::string(equate) + " is already in the window");
  if (parent && &parent->window() != this) throw std::invalid_argument("the parent control belongs to another window");
  if (parent && !container(parent->kind_)) throw std::invalid_argument(parent->equate() + " cannot hold controls");
  auto c = std::make_unique<Control>(*this, kind, std::string(equate));
  c->text = std::string(text);
  c->parent_ = parent;
  c->number_ = static_cast<int>(controls_.size()) + 1;
  if (parent) parent->children_.push_back(c.get());
  if (kind == ControlKind::Sheet) c->selected = 0;
  Control& ref = *c;
  controls_.push_back(std::move(c));
  // A sheet shows its first tab when it gets one.
  if (kind == ControlKind::Tab && parent && parent->kind_ == ControlKind::Sheet && parent->selected == 0) parent->selected = 1;
  return ref;
}

Control* Window::find(std::string_view equate) const {
  if (equate.empty()) return nullptr;
  for (const auto& c : controls_)
    if (c->equate_.size() == equate.size() &&
        std::equal(equate.begin(), equate.end(), c->equate_.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return c.get();
  return nullptr;
}

Control& Window::control(std::string_view equate) const {
  Control* c = find(equate);
  if (!c) throw std::out_of_range("window \"" + title + "\" has no control " + std::string(equate));
  return *c;
}

std::string_view Window::field() const {
  return current_.control ? std::string_view(current_.control->equate()) : std::string_view();
}

void Window::open() {
  if (open_) return;
  driver_ = &current_driver();
  open_ = true;
  ever_opened_ = true;
  t_open_windows.push_back(this);
  queue_.clear();
  current_ = {};
  cycled_ = false;
  focus_ = nullptr;
  for (const auto& c : controls_)
    if (c->focusable()) { focus_ = c.get(); break; }
  display();
  if (focus_) select_whole(*focus_);
  queue_.push_back({Event::OpenWindow});
  driver_->opened(*this);
}

void Window::close() {
  if (!open_) return;
  open_ = false;
  queue_.clear();
  current_ = {};
  drop_window_keys(*this);
  auto& v = t_open_windows;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (Driver* d = live_driver()) d->closed(*this);
}

void Window::finish_current() {
  const Pending done = current_;
  const bool cycled = cycled_;
  current_ = {};
  cycled_ = false;
  if (cycled) return;
  switch (done.event) {
    case Event::CloseWindow:
    case Event::CloseDown:
      close();
      break;
    case Event::PreAlertKey:
      if (Key::is_mouse(done.key) && done.control) mouse_default(*done.control, done.key, done.row, done.column);
      else default_key(done.control, done.key);
      break;
    default:
      break;
  }
}

bool Window::accept() {
  if (!open_) {
    if (ever_opened_) return false;
    open();
  }
  finish_current();
  for (;;) {
    if (!open_) return false;
    while (queue_.empty()) {
      driver_->wait(*this);
      if (!open_) return false;
      if (queue_.empty()) throw std::logic_error("the driver returned from waiting without an event for \"" + title + "\"");
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // The event of a key or button reads that key, also when the person pressed more
    // before the procedure took it: each of several characters typed on a list ahead of
    // it goes to the locator as itself, not as the last one typed ("TllllllGGGGG").
    if (current_.key != 0) keycode_ = current_.key;
    if (current_.event != Event::None) return true;
    // The turn of F1 help or F7 spelling left by a key: it runs here, on the
    // procedure's side, and the window goes on waiting.
    current_ = {};
    run_window_keys(*this);
  }
}

void Window::post(Event e, std::string_view equate) {
  Control* c = equate.empty() ? nullptr : &control(equate);
  push({e, c});
}

void Window::post(Event e, Control& c) { push({e, &c}); }

namespace {
// Selecting a tab, or a control on a tab, brings that tab (and the tabs holding its sheet)
// to the front, so the control selected is the one the person sees and types into.
void bring_forward(Control& c) {
  for (Control* p = &c; p->parent(); p = p->parent()) {
    Control* sheet = p->parent();
    if (p->kind() != ControlKind::Tab || sheet->kind() != ControlKind::Sheet) continue;
    const auto tabs = sheet->tabs();
    sheet->selected = static_cast<long>(std::find(tabs.begin(), tabs.end(), p) - tabs.begin()) + 1;
  }
}
}  // namespace

void Window::select(std::string_view equate) {
  Control& c = control(equate);
  focus_ = &c;
  bring_forward(c);
  select_whole(c);
  push({Event::Selected, &c});
}

void Window::select(std::string_view equate, long n) {
  Control& c = control(equate);
  if (c.kind() == ControlKind::Tab) {
    select(equate);
    return;
  }
  focus_ = &c;
  bring_forward(c);
  const bool moved = c.selected != n;
  c.selected = n;
  if (c.kind() == ControlKind::DropList || c.kind() == ControlKind::Option) update(c);
  push({Event::Selected, &c});
  if (moved && (c.kind() == ControlKind::List || c.kind() == ControlKind::Sheet)) push({Event::NewSelection, &c, 0, n});
}

void Window::display() {
  for (const auto& c : controls_) display(*c);
  if (Driver* d = open_ ? live_driver() : nullptr) d->refresh(*this, nullptr);
}

void Window::display(std::string_view equate) {
  Control& c = control(equate);
  display(c);
  if (Driver* d = open_ ? live_driver() : nullptr) d->refresh(*this, &c);
}

void Window::display(Control& c) {
  if (!c.use) return;
  const rt::Value v = c.use->get();
  auto shown = [&] { return shown_value(c, v); };
  switch (c.kind()) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin:
    case ControlKind::Combo: case ControlKind::DropCombo:
      c.screen = shown();
      break;
    case ControlKind::String: {
      // A string shows data (a vendor's name "Fuel & Lube"), never an access key: its
      // '&' is kept as the text's literal "&&".
      const std::string data = shown();
      c.text.clear();
      for (const char ch : data) {
        if (ch == '&') c.text += '&';
        c.text += ch;
      }
      break;
    }
    case ControlKind::Prompt: case ControlKind::Button: case ControlKind::Link:
      c.text = shown();
      break;
    case ControlKind::Check:
      c.checked = rt::compare(v, c.true_value) == 0;
      break;
    case ControlKind::Option: case ControlKind::DropList: {
      c.selected = 0;
      for (long n = 1; n <= c.choice_count(); ++n)
        if (rt::compare(v, c.choice_value(n)) == 0) { c.selected = n; break; }
      break;
    }
    case ControlKind::Sheet: {
      // A number that names no tab leaves the current tab in front.
      const long n = static_cast<long>(v.as_int());
      if (n >= 1 && n <= static_cast<long>(c.tabs().size())) c.selected = n;
      break;
    }
    case ControlKind::Progress:
      c.progress = static_cast<long>(v.as_int());
      break;
    default:
      break;
  }
}

void Window::update() {
  // A control the user cannot change (disabled, itself or in a disabled group, panel or
  // tab) raises no events, so its variable is never taken from it: its screen shows the
  // variable as last displayed, and taking it back would undo what the procedure set since.
  for (const auto& c : controls_)
    if (c->enabled()) update(*c);
}

void Window::update(std::string_view equate) { update(control(equate)); }

void Window::update(Control& c) {
  if (!c.use) return;
  switch (c.kind()) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin:
    case ControlKind::Combo: case ControlKind::DropCombo: {
      if (shows_its_variable(c) || holds_unstorable(c)) break;
      // A text the entry refuses leaves the variable as it is (input_complete says why).
      EntryReading r = read_entry(c);
      if (r.value) c.use->set(*r.value);
      break;
    }
    case ControlKind::Check:
      c.use->set(c.checked ? c.true_value : c.false_value);
      break;
    case ControlKind::Option: case ControlKind::DropList:
      if (c.selected > 0) c.use->set(c.choice_value(c.selected));
      break;
    case ControlKind::Sheet:
      c.use->set(rt::Value(static_cast<std::int64_t>(c.selected)));
      break;
    default:
      break;
  }
}

void Window::set_text(std::string_view equate, std::string_view text) {
  Control& c = control(equate);
  switch (c.kind()) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin:
    case ControlKind::Combo: case ControlKind::DropCombo:
      c.screen = std::string(text);
      update(c);
      display(c);
      break;
    default:
      c.text = std::string(text);
      if (c.use) c.use->set(rt::Value(std::string(text)));
      break;
  }
  if (Driver* d = open_ ? live_driver() : nullptr) d->refresh(*this, &c);
}

void Window::press_key(int code) { input_key(code); }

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
      if (inside && k->focusable() && k->kind() != ControlKind::Button && !beside_entry(order, static_cast<std::size_t>(i - order.begin()))) {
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
// entry in the reading order (its unit at given positions): F2 or the mouse reach it, Tab goes on to the next entry.
bool beside_entry(const std::vector<Control*>& order, std::size_t i) {
  const Control& c = *order[i];
  if (c.kind() != ControlKind::Button || i == 0) return false;
  const std::string caption = trim(c.caption());
  if (caption != "..." && !caption.empty()) return false;
  const Control& before = *order[i - 1];
  if (before.parent() != c.parent()) return false;
  switch (before.kind()) {
    case ControlKind::Entry: case ControlKind::Spin: case ControlKind::DropList:
    case ControlKind::DropCombo: case ControlKind::Combo:
      return true;
    default:
      return false;
  }
}
}  // namespace

Control* Window::next_focus(Control* from, bool backwards) const {
  const std::vector<Control*> order = tab_order();
  if (order.empty()) return nullptr;
  const int n = static_cast<int>(order.size());
  int i = backwards ? 0 : n - 1;
  if (from) i = static_cast<int>(std::find(order.begin(), order.end(), from) - order.begin());
  if (i >= n) i = backwards ? 0 : n - 1;
  for (int step = 0; step < n; ++step) {
    i = backwards ? (i - 1 + n) % n : (i + 1) % n;
    Control* c = order[static_cast<std::size_t>(i)];
    if (c->focusable() && !beside_entry(order, static_cast<std::size_t>(i))) return c;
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

std::string describe(const Window& w) {
  std::string out = "window \"" + w.title + "\"\n";
  for (const auto& c : w.controls()) {
    if (!c->visible()) continue;
    switch (c->kind()) {
      case ControlKind::Box: case ControlKind::Line: case ControlKind::Region: case ControlKind::Image:
      case ControlKind::Panel:
        continue;
      default:
        break;
    }
    out += "  " + (c->equate().empty() ? std::string("(unnamed)") : c->equate()) + " " + kind_name(c->kind());
    const std::string caption = c->caption();
    if (!caption.empty()) out += " \"" + caption + "\"";
    if (c->kind() == ControlKind::Check) out += c->checked ? " [x]" : " [ ]";
    else if (c->is_input() || c->kind() == ControlKind::Sheet || c->kind() == ControlKind::Progress) {
      const std::string shown = c->shown();
      if (!shown.empty()) out += " = \"" + shown + "\"";
    }
    if (c->kind() == ControlKind::List) out += " (" + std::to_string(c->row_count()) + " rows)";
    if (!c->enabled()) out += " disabled";
    if (c->read_only) out += " read-only";
    if (w.focus() == c.get()) out += " focus";
    out += "\n";
  }
  return out;
}

const std::vector<Window*>& open_windows() { return t_open_windows; }
Window* active_window() { return t_open_windows.empty() ? nullptr : t_open_windows.back(); }

} // namespace klv::ui
