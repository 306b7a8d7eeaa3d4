// The keyboard navigator: Enter and the arrow keys alerted per kind of control and turned
// into moves to the next or previous tab stop, with the controls left out and the tab
// chains a window adds of its own.
#include "klvap/frame/KeyboardNavigator.hpp"

namespace klvap {

namespace {

namespace Key = klv::ui::Key;
using klv::rt::by;

// Key 272: the Shift key itself with the Shift modifier.
constexpr int kShiftKey = 16 + Key::Shift;

// The keys TakeEvent may take over. Another key that the window has alerted for itself is not in
// this set and passes through to the window's own handling.
bool navigation_key(int key) {
  switch (key) {
    case Key::Enter:
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
    case Key::Tab:
    case Key::ShiftTab: return true;
    default: return false;
  }
}

}  // namespace

void KeyboardNavigator::Construct() {
  ExcludedControl.free();
  NextTabStopControlQ.free();
  Inited = 0;
}

// With window_ null, TakeEvent answers 0 even though Inited may still be 1.
void KeyboardNavigator::Destruct() {
  ExcludedControl.free();
  NextTabStopControlQ.free();
  window_ = nullptr;
}

// The search goes through the queue's own buffer, so each call overwrites ExcludedControl.buf. A
// get that answers 0 has found the row.
bool KeyboardNavigator::excluded(int control) {
  ExcludedControl.buf.CT = static_cast<klv::rt::Short>(control);
  return ExcludedControl.get(by(&ExcludedControlRow::CT)) == 0;
}

void KeyboardNavigator::ExcludeControl(int control) {
  if (excluded(control)) return;
  ExcludedControl.buf.CT = static_cast<klv::rt::Short>(control);
  ExcludedControl.add();
}

// Rows are added without a check for an existing one. SetAlerts reads the chain once to alert the
// keys, so rows belong in the queue before it runs.
void KeyboardNavigator::AddNextTabStop(int control, int next) {
  NextTabStopControlQ.buf.CT = control;
  NextTabStopControlQ.buf.NEXTCT = next;
  NextTabStopControlQ.add();
}

void KeyboardNavigator::SetEnterLeavesText(int control) { enter_leaves_.insert(control); }

// The pointer leads into the queue's single buffer: use the row before the next chain_from,
// chain_to or AddNextTabStop, which overwrite it.
const NextTabStopRow* KeyboardNavigator::chain_from(int control) {
  NextTabStopControlQ.buf.CT = control;
  return NextTabStopControlQ.get(by(&NextTabStopRow::CT)) == 0 ? &NextTabStopControlQ.buf : nullptr;
}

const NextTabStopRow* KeyboardNavigator::chain_to(int control) {
  NextTabStopControlQ.buf.NEXTCT = control;
  return NextTabStopControlQ.get(by(&NextTabStopRow::NEXTCT)) == 0 ? &NextTabStopControlQ.buf : nullptr;
}

// Control numbers count from 1 and the vector from 0. A number outside the window gives null,
// which focus ignores, so a chain to a control that does not exist moves nothing.
klv::ui::Control* KeyboardNavigator::by_number(int control) const {
  if (!window_ || control < 1 || control > static_cast<int>(window_->controls().size())) return nullptr;
  return window_->controls()[static_cast<std::size_t>(control - 1)].get();
}

// Walks the controls in window order, wrapping at both ends: of 5 controls, forwards from number 5
// starts at number 1. At most n steps are made, and the last one comes back to `from`, which is
// the answer when no other control can take the focus. Excluded controls are not skipped here;
// exclusion concerns the keys pressed on a control, not arriving at it.
klv::ui::Control* KeyboardNavigator::neighbour(klv::ui::Control* from, bool backwards) const {
  const auto& all = window_->controls();
  const int n = static_cast<int>(all.size());
  if (n == 0) return nullptr;
  // Without a starting control the index is set one step before the wanted end, so the first step
  // lands on the first control forwards or on the last one backwards.
  int i = from ? from->number() - 1 : (backwards ? 0 : n - 1);
  for (int step = 0; step < n; ++step) {
    i = backwards ? (i - 1 + n) % n : (i + 1) % n;
    klv::ui::Control* c = all[static_cast<std::size_t>(i)].get();
    if (c->focusable()) return c;
  }
  return nullptr;
}

void KeyboardNavigator::focus(klv::ui::Control* c) {
  if (c) window_->input_focus(*c);  // a typed-into control is completed first, as by Tab
}

// Needs the window to be active already, and exclusions, chains and SetEnterLeavesText calls made
// beforehand, since the alerts are set in one pass over the controls.
void KeyboardNavigator::SetAlerts(klv::rt::Byte keepListArrows) {
  window_ = klv::ui::active_window();
  if (window_) {
    for (const auto& ptr : window_->controls()) {
      klv::ui::Control& c = *ptr;
      const int n = c.number();
      if (!excluded(n)) {
        switch (klv::ui::type_code(c.kind())) {
          case 17:
          case 40:
            c.alert(Key::Enter);
            if (enter_leaves_.count(n)) c.alert(Key::Down).alert(Key::Up);
            break;
          case 16: c.alert(Key::Enter); break;
          case 8: c.alert(Key::Down).alert(Key::Enter).alert(Key::Up); break;
          case 15:
          case 34: c.alert(Key::Enter); break;
          case 14:
          case 33:
            c.alert(Key::Enter);
            // Up and Down are not alerted for these kinds, so they keep moving within the control
            // whatever keepListArrows says.
            if (keepListArrows == 0) c.alert(Key::Right).alert(Key::Left);
            break;
          case 9: c.alert(Key::Up).alert(Key::Down).alert(Key::Right).alert(Key::Left); break;
          case 21: c.alert(Key::Enter); break;
          case 12: c.alert(Key::Enter).alert(Key::Up).alert(Key::Down).alert(Key::Right).alert(Key::Left); break;
          default: break;
        }
      }
      // Shift+Tab is alerted on the successor, not on this control, because that is where the way
      // back starts.
      if (const NextTabStopRow* row = chain_from(n)) {
        c.alert(Key::Tab);
        if (klv::ui::Control* next = by_number(row->NEXTCT)) next->alert(Key::ShiftTab);
      }
    }
  }
  Inited = 1;
}

klv::rt::Byte KeyboardNavigator::TakeEvent() {
  // Answers only for the window SetAlerts found; while another window is active on the thread, the
  // event is left alone.
  if (Inited == 0 || !window_ || klv::ui::active_window() != window_) return 0;
  klv::ui::Control* c = window_->field_control();
  const klv::ui::Event e = window_->event();
  if (!c || (e != klv::ui::Event::AlertKey && e != klv::ui::Event::PreAlertKey)) return 0;
  if (excluded(c->number())) return 0;
  const int key = window_->keycode();
  if (!navigation_key(key)) return 0;
  // Nothing moves yet: the move is made on the AlertKey event, and making it here too would move
  // the focus twice.
  if (e == klv::ui::Event::PreAlertKey) {
    window_->cycle();  // the key's own action does not run
    return 1;
  }
  switch (key) {
    case Key::Enter:
      // For these kinds Enter becomes Shift+Enter. Neither that key nor kShiftKey is a navigation
      // key, so TakeEvent does not take them up again.
      if (klv::ui::type_code(c->kind()) == 17 || klv::ui::type_code(c->kind()) == 40) {
        if (enter_leaves_.count(c->number())) PressKey(Key::Tab);
        PressKey(Key::ShiftEnter);
        PressKey(kShiftKey);
      } else {
        PressKey(Key::Tab);
      }
      break;
    // The arrows become key presses instead of direct focus moves, so a Tab alerted for a chain
    // still leads along that chain.
    case Key::Up:
    case Key::Left: PressKey(Key::ShiftTab); break;
    case Key::Down:
    case Key::Right: PressKey(Key::Tab); break;
    case Key::ShiftTab:
      if (const NextTabStopRow* row = chain_to(c->number()))
        focus(by_number(row->CT));
      else
        focus(neighbour(c, true));
      break;
    case Key::Tab:
      // A chain row wins over window order; a Tab alerted without one goes to the next control
      // that can take the focus.
      if (const NextTabStopRow* row = chain_from(c->number()))
        focus(by_number(row->NEXTCT));
      else
        focus(neighbour(c, false));
      break;
    default: break;
  }
  return 1;
}

// Before SetAlerts has set window_, the key goes to the thread's active window, and with none it
// is dropped.
void KeyboardNavigator::PressKey(int key) {
  if (klv::ui::Window* w = window_ ? window_ : klv::ui::active_window()) w->press_key(key);
}

}  // namespace klvap
