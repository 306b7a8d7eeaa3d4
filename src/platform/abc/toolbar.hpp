#pragma once
// The toolbar: the navigation and action buttons every browse and form window shares
// ("?Toolbar:Top" ... "?Toolbar:Help"), passed on to the window's own controls. A target
// is a list (navigation keys go to it) with the buttons that insert, change, delete and
// select its rows; a form's target names its OK and Cancel buttons instead. Buttons
// whose action has no usable control in the current target are disabled.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.hpp"

namespace klv::abc {

enum class ToolbarAction { Top, PageUp, Up, Down, PageDown, Bottom, Insert, Change, Delete, Select, Save, Cancel, Help };

// The equate of an action's toolbar button ("?Toolbar:Top").
std::string toolbar_equate(ToolbarAction a);

struct ToolbarTarget {
  std::string list;                        // navigation goes to this list (may be empty)
  std::map<ToolbarAction, std::string> buttons;  // Insert, Change, Delete, Select, Save, Cancel
};

class ToolbarClass {
 public:
  void Init(ui::Window& w) { window_ = &w; }
  // Adds a target (the first added is current); returns its number from 1.
  int AddTarget(ToolbarTarget t);
  // Makes the target of this list (or form button set) current.
  void SetTarget(std::string_view list);
  int Target() const { return current_; }
  // Enables and disables the window's toolbar buttons for the current target.
  void DisplayButtons();
  // A toolbar button was accepted: its action is carried out on the target; false when
  // `equate` is not a toolbar button of this window.
  bool TakeAccepted(std::string_view equate);
  // The control of an action in the current target, or nullptr when it has none usable.
  ui::Control* Control(ToolbarAction a) const;

 private:
  ui::Window* window_ = nullptr;
  std::vector<ToolbarTarget> targets_;
  int current_ = 0;
};

}  // namespace klv::abc
