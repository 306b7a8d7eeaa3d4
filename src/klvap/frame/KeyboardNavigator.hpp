#pragma once
// Makes Enter and the arrow keys move between the controls of a data-entry window as
// Tab and Shift+Tab do, per kind of control, so that each control keeps the keys it needs
// itself (a list its Up and Down, a combo box its arrows, a text field Shift+Enter). A
// window can exclude controls and can name, for single controls, which control Tab and
// Shift+Tab lead to.
//
// In a window procedure: one navigator per window; ExcludeControl and SetAlerts(0) at the
// end of Init (the window is open then); TakeEvent first in the window's TakeEvent, and
// when it answers 1 the window ends its handling of the event.
//
// Alerted keys: the window layer does a key's default action after its PreAlertKey event
// unless that event is cycled. The navigator cycles the PreAlertKey of the keys it takes
// over and acts on their AlertKey, so Enter in an entry moves on instead of pressing the
// default button.
#include <set>

#include "platform/rt/queue.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

struct ExcludedControlRow {
  klv::rt::Short CT = 0;
};
struct NextTabStopRow {
  klv::rt::Long CT = 0;
  klv::rt::Long NEXTCT = 0;
};

class KeyboardNavigator {
 public:
  KeyboardNavigator() { Construct(); }
  virtual ~KeyboardNavigator() { Destruct(); }
  KeyboardNavigator(const KeyboardNavigator&) = delete;
  KeyboardNavigator& operator=(const KeyboardNavigator&) = delete;

  // Controls the navigator leaves alone, by control number (window order from 1).
  klv::rt::Queue<ExcludedControlRow> ExcludedControl;
  // Explicit Tab successors: from CT Tab goes to NEXTCT, from NEXTCT Shift+Tab back to CT.
  klv::rt::Queue<NextTabStopRow> NextTabStopControlQ;
  // 0 until SetAlerts has run; TakeEvent does nothing before.
  klv::rt::Byte Inited = 0;

  void Construct();
  void Destruct();
  // Adds a control to the excluded ones unless it is there already.
  void ExcludeControl(int control);
  // Adds a row to the chain: Tab on `control` goes to `next`.
  void AddNextTabStop(int control, int next);
  // Text controls that Enter leaves (Tab first) and whose Up and Down move the focus, as
  // the window system's single-line flag of a text control says; other text controls
  // receive Shift+Enter for Enter and keep their arrows.
  void SetEnterLeavesText(int control);

  // Arms the navigator for the thread's active window: alerts the keys by kind of
  // control (Left and Right stay with lists when keepListArrows is non-zero) and Tab and
  // Shift+Tab along the chain.
  virtual void SetAlerts(klv::rt::Byte keepListArrows);
  // 1 when it handled the active window's current event.
  virtual klv::rt::Byte TakeEvent();
  // Emulates one key press on the focused control (Shift+Tab moves the focus back as a
  // real Shift+Tab does).
  void PressKey(int key);

 private:
  bool excluded(int control);
  const NextTabStopRow* chain_from(int control);
  const NextTabStopRow* chain_to(int control);
  klv::ui::Control* by_number(int control) const;
  klv::ui::Control* neighbour(klv::ui::Control* from, bool backwards) const;
  void focus(klv::ui::Control* c);
  klv::ui::Window* window_ = nullptr;
  std::set<int> enter_leaves_;
};

}  // namespace klvap
