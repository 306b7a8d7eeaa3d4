// The window model: its controls added and found, opening and closing (the windows open on
// this thread), Display, Update, Select and Post, the event queue and the accept loop
// (entries completed when left), and the text describing a window. Its controls are in
// window_control.cpp, what the person does in window_input.cpp.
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

namespace {

thread_local std::vector<Window*> t_open_windows;

bool container(ControlKind k) {
  return k == ControlKind::Group || k == ControlKind::Panel || k == ControlKind::Sheet ||
         k == ControlKind::Tab || k == ControlKind::Option;
}

} // namespace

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
  opening_focus_ = nullptr;
  waited_ = false;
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
      if (!waited_) {
        waited_ = true;
        opening_focus_ = focus_;
      }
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

namespace {
// The procedure answering a key by pressing a captioned button (F10 for OK, Enter for
// Select): the key presses it as a click does. A lookup or calendar button (an icon, or
// "...") that F2 presses is left out: it starts from the text being typed, which its
// procedure reads itself.
bool key_presses_button(Event current, Event e, const Control* c) {
  if (e != Event::Accepted || !c || c->kind() != ControlKind::Button) return false;
  if (current != Event::PreAlertKey && current != Event::AlertKey) return false;
  const std::string caption = trim(c->caption());
  return !caption.empty() && caption != "...";
}
}  // namespace

// A key that presses a button takes the entry typed into and not yet left first, so what
// was typed is in its variable when the button acts; a refused text keeps the button from
// acting, with the entry's message shown.
void Window::post(Event e, std::string_view equate) {
  Control* c = equate.empty() ? nullptr : &control(equate);
  if (key_presses_button(current_.event, e, c) && !complete_focus(*c)) return;
  push({e, c});
}

void Window::post(Event e, Control& c) {
  if (key_presses_button(current_.event, e, &c) && !complete_focus(c)) return;
  push({e, &c});
}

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
