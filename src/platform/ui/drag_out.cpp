// Drags out of the application: a control's own procedure for the presses on it, its extras
// kept in a table under a lock, and the press handed on to the window system's handling.
#include "platform/ui/drag_out.hpp"

#include <mutex>

namespace klv::ui {

namespace {

std::mutex& table_lock() {
  static std::mutex m;
  return m;
}
std::map<const Control*, ControlExtras>& table() {
  static std::map<const Control*, ControlExtras> t;
  return t;
}

// The control whose press call_control_proc() hands to the window system's own handling.
thread_local const Control* t_default_for = nullptr;

}  // namespace

ControlExtras& extras(Control& c) {
  std::lock_guard g(table_lock());
  return table()[&c];
}

const ControlExtras* find_extras(const Control& c) {
  std::lock_guard g(table_lock());
  const auto it = table().find(&c);
  return it == table().end() ? nullptr : &it->second;
}

std::string cursor_of(const Control& c) {
  std::lock_guard g(table_lock());
  const auto it = table().find(&c);
  return it == table().end() ? std::string() : it->second.cursor;
}

std::string drag_cursor_of(const Control& c) {
  std::lock_guard g(table_lock());
  const auto it = table().find(&c);
  return it == table().end() ? std::string() : it->second.drag_cursor;
}

namespace detail {

void forget_extras(const Window& w) {
  std::lock_guard g(table_lock());
  if (table().empty()) return;
  for (const auto& c : w.controls()) table().erase(c.get());
}

// The press goes to the control's own procedure (true), unless it is being handed on to
// the window system's handling.
bool take_press(Control& c, int button, long row, int column) {
  if (t_default_for == &c) return false;
  ControlProc proc;
  {
    std::lock_guard g(table_lock());
    const auto it = table().find(&c);
    if (it == table().end() || !it->second.proc) return false;
    proc = it->second.proc;  // the procedure may replace itself
  }
  proc(c, ControlMessage{button, row, column});
  return true;
}

}  // namespace detail

ControlProc subclass(Control& c, ControlProc proc) {
  ControlExtras& x = extras(c);
  ControlProc previous = std::move(x.proc);
  x.proc = std::move(proc);
  return previous;
}

long call_control_proc(const ControlProc& previous, Control& c, const ControlMessage& m) {
  if (previous) return previous(c, m);
  const Control* before = t_default_for;
  t_default_for = &c;
  try {
    c.window().input_mouse(c, m.button, m.row, m.column);
  } catch (...) {
    t_default_for = before;
    throw;
  }
  t_default_for = before;
  return 0;
}

bool drag_detect(Control& control) {
  auto* d = dynamic_cast<DragOutDriver*>(installed_driver());
  return d && d->drag_detect(control.window(), control);
}

DragResult drag_out(Control& control, const OutgoingDrag& data, DropSource& source) {
  auto* d = dynamic_cast<DragOutDriver*>(installed_driver());
  return d ? d->drag_out(control.window(), control, data, source) : DragResult::Cancelled;
}

}  // namespace klv::ui
