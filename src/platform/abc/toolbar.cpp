// The toolbar: its buttons mapped to navigation keys or to the target's own controls, the
// current target, and the buttons shown as the target allows.
#include "platform/abc/toolbar.hpp"

#include "platform/ui/event.hpp"

namespace klv::abc {

namespace {
// DisplayButtons and TakeAccepted both walk this table, so a new action must be added here too, or
// its button is neither enabled nor recognised.
constexpr ToolbarAction kAll[] = {ToolbarAction::Top,    ToolbarAction::PageUp, ToolbarAction::Up,
                                  ToolbarAction::Down,   ToolbarAction::PageDown, ToolbarAction::Bottom,
                                  ToolbarAction::Insert, ToolbarAction::Change, ToolbarAction::Delete,
                                  ToolbarAction::Select, ToolbarAction::Save,   ToolbarAction::Cancel,
                                  ToolbarAction::Help};

// 0 means the action is not navigation; Control and TakeAccepted use that to choose between the
// target's list and its buttons.
int nav_key(ToolbarAction a) {
  switch (a) {
    case ToolbarAction::Top: return ui::Key::Home;
    case ToolbarAction::PageUp: return ui::Key::PgUp;
    case ToolbarAction::Up: return ui::Key::Up;
    case ToolbarAction::Down: return ui::Key::Down;
    case ToolbarAction::PageDown: return ui::Key::PgDn;
    case ToolbarAction::Bottom: return ui::Key::End;
    default: return 0;
  }
}

bool usable(const ui::Control* c) { return c && c->visible() && c->enabled(); }
}  // namespace

std::string toolbar_equate(ToolbarAction a) {
  switch (a) {
    case ToolbarAction::Top: return "?Toolbar:Top";
    case ToolbarAction::PageUp: return "?Toolbar:PageUp";
    case ToolbarAction::Up: return "?Toolbar:Up";
    case ToolbarAction::Down: return "?Toolbar:Down";
    case ToolbarAction::PageDown: return "?Toolbar:PageDown";
    case ToolbarAction::Bottom: return "?Toolbar:Bottom";
    case ToolbarAction::Insert: return "?Toolbar:Insert";
    case ToolbarAction::Change: return "?Toolbar:Change";
    case ToolbarAction::Delete: return "?Toolbar:Delete";
    case ToolbarAction::Select: return "?Toolbar:Select";
    case ToolbarAction::Save: return "?Toolbar:Save";
    case ToolbarAction::Cancel: return "?Toolbar:Cancel";
    case ToolbarAction::Help: return "?Toolbar:Help";
  }
  return {};
}

// Target numbers start at 1, and a `current_` of 0 means there is no target yet. The toolbar
// buttons are not refreshed here; SetTarget or DisplayButtons does that.
int ToolbarClass::AddTarget(ToolbarTarget t) {
  targets_.push_back(std::move(t));
  if (current_ == 0) current_ = 1;
  return static_cast<int>(targets_.size());
}

// An unknown name leaves the current target as it was, and if several targets share the name the
// last one wins. The buttons are refreshed either way.
void ToolbarClass::SetTarget(std::string_view list) {
  for (std::size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i].list == list) current_ = static_cast<int>(i) + 1;
  DisplayButtons();
}

// Navigation actions resolve to the target's list, the others to the button the target names for
// them. DisplayButtons and TakeAccepted both rely on this answer, so a button is enabled on the
// same test that lets it act.
ui::Control* ToolbarClass::Control(ToolbarAction a) const {
  if (!window_ || current_ == 0) return nullptr;
  const ToolbarTarget& t = targets_[static_cast<std::size_t>(current_ - 1)];
  ui::Control* c = nullptr;
  if (nav_key(a)) {
    c = t.list.empty() ? nullptr : window_->find(t.list);
    // A list without rows has nowhere to navigate, so its navigation buttons go disabled.
    if (c && c->row_count() == 0) return nullptr;
  } else if (a == ToolbarAction::Help) {
    // Help belongs to no target; both callers handle it before they ask for a control.
    return nullptr;
  } else if (auto it = t.buttons.find(a); it != t.buttons.end()) {
    c = window_->find(it->second);
  }
  return usable(c) ? c : nullptr;
}

void ToolbarClass::DisplayButtons() {
  if (!window_) return;
  for (ToolbarAction a : kAll) {
    ui::Control* b = window_->find(toolbar_equate(a));
    if (!b) continue;
    // Help stays enabled even when there is no target.
    const bool on = a == ToolbarAction::Help ? true : Control(a) != nullptr;
    // `disabled` equal to `on` means the button shows the opposite of what it should, so only
    // buttons whose state changes are redrawn.
    if (b->disabled == on) {
      b->disabled = !on;
      window_->display(b->equate());
    }
  }
}

// Turns the button into input for the target: a key for its list, or an Accepted event for its
// button, so the window's own handling of that control does the work.
bool ToolbarClass::TakeAccepted(std::string_view equate) {
  if (!window_) return false;
  for (ToolbarAction a : kAll) {
    if (toolbar_equate(a) != equate) continue;
    if (a == ToolbarAction::Help) {
      window_->press_key(ui::Key::F1);
      return true;
    }
    ui::Control* c = Control(a);
    // The equate was a toolbar button, so it counts as taken although there is nothing to act on;
    // false is kept for equates that are not the toolbar's.
    if (!c) return true;
    if (const int key = nav_key(a)) window_->input_key(*c, key);
    else window_->post(ui::Event::Accepted, *c);
    return true;
  }
  return false;
}

}  // namespace klv::abc
