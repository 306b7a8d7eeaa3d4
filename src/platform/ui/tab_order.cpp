// The order Tab and Shift+Tab move the focus in: the reading order of the window's layout.
//
// A window laid out for itself reads in window order, container by container (what a
// group, option or tab holds follows it), with the controls standing under a list's columns
// right after that list. At given positions the window is read column by column inside each
// container: the controls that take the focus are cut into columns where nothing stands
// across a vertical gap, the columns into rows where nothing stands across a horizontal
// gap, and so on down; a field keeps the buttons right beside it (a lookup, a calendar) and
// what stands in its very place (an alternate entry) with it. Every driver moves the focus
// by this order, so the script driver and the Qt driver agree.
#include <algorithm>
#include <vector>

#include "platform/ui/window.hpp"

namespace klv::ui {
namespace {

// What a control's place covers, in dialog units.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

Rect rect_of(const Control& c) {
  return {c.x, c.y, c.x + std::max(c.width, 1), c.y + std::max(c.height, 1)};
}

bool container(ControlKind k) {
  return k == ControlKind::Group || k == ControlKind::Panel || k == ControlKind::Option || k == ControlKind::Sheet ||
         k == ControlKind::Tab;
}

// A control that can take the focus, whatever its state now (the order does not change as
// controls are shown, hidden, enabled or disabled).
bool takes_focus(const Control& c) {
  return c.is_input() || c.kind() == ControlKind::Button || c.kind() == ControlKind::Sheet;
}

// Whether the control, or something it holds, takes the focus: only such controls take
// part in reading the layout (prompts, strings and frames stand where they like).
bool holds_focus(const Control& c) {
  if (takes_focus(c)) return true;
  if (!container(c.kind())) return false;
  return std::any_of(c.children().begin(), c.children().end(), [](const Control* k) { return holds_focus(*k); });
}

bool field(ControlKind k) {
  return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::DropList ||
         k == ControlKind::DropCombo || k == ControlKind::Combo || k == ControlKind::Button;
}

// One piece of the reading: a control with what stands beside it as part of it.
struct Unit {
  std::vector<Control*> members;
  Rect r;
};

// A button right after a field on its line (at most a couple of characters away) belongs to
// it, as does a control standing in its very place.
constexpr int kBeside = 8;

std::vector<Unit> units_of(const std::vector<Control*>& kids) {
  std::vector<Unit> units;
  for (Control* c : kids) {
    const Rect r = rect_of(*c);
    if (!units.empty() && field(c->kind()) && field(units.back().members.back()->kind())) {
      Unit& u = units.back();
      const Rect p = rect_of(*u.members.back());
      const bool same_line = r.top < p.bottom && p.top < r.bottom;
      const bool overlaps = r.left < p.right && p.left < r.right;
      const bool beside = c->kind() == ControlKind::Button && r.left >= p.left && r.left <= p.right + kBeside;
      if (same_line && (overlaps || beside)) {
        u.members.push_back(c);
        u.r = {std::min(u.r.left, r.left), std::min(u.r.top, r.top), std::max(u.r.right, r.right),
               std::max(u.r.bottom, r.bottom)};
        continue;
      }
    }
    units.push_back({{c}, r});
  }
  return units;
}

// Splits the units where nothing stands across a gap along one axis; true when it split.
template <typename Start, typename End>
bool split(std::vector<Unit>& units, std::vector<std::vector<Unit>>& parts, Start start, End end) {
  std::stable_sort(units.begin(), units.end(), [&](const Unit& a, const Unit& b) { return start(a) < start(b); });
  parts.clear();
  int reach = 0;
  for (Unit& u : units) {
    // (a unit a dialog unit into the one before still stands after it)
    if (parts.empty() || start(u) + 1 >= reach) parts.emplace_back();
    reach = std::max(reach, end(u));
    parts.back().push_back(std::move(u));
  }
  if (parts.size() > 1) return true;
  if (!parts.empty()) units = std::move(parts.front());
  return false;
}

void read(std::vector<Unit> units, std::vector<Unit>& out) {
  if (units.size() <= 1) {
    for (Unit& u : units) out.push_back(std::move(u));
    return;
  }
  std::vector<std::vector<Unit>> parts;
  // Columns first (read down one before the next), then rows.
  if (split(units, parts, [](const Unit& u) { return u.r.left; }, [](const Unit& u) { return u.r.right; }) ||
      split(units, parts, [](const Unit& u) { return u.r.top; }, [](const Unit& u) { return u.r.bottom; })) {
    for (auto& p : parts) read(std::move(p), out);
    return;
  }
  // Controls laid over one another: from the top, each line from the left.
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
    return a.r.top != b.r.top ? a.r.top < b.r.top : a.r.left < b.r.left;
  });
  for (Unit& u : units) out.push_back(std::move(u));
}

class Reading {
 public:
  explicit Reading(bool placed) : placed_(placed) {}

  void add(const std::vector<Control*>& kids) {
    if (!placed_) {
      for (Control* c : kids) {
        if (footer(*c, kids)) continue;
        take(*c);
        if (c->kind() == ControlKind::List)
          for (Control* f : kids)
            if (f->under_list == c->equate()) take(*f);
      }
      return;
    }
    std::vector<Control*> reading, rest;
    for (Control* c : kids) (holds_focus(*c) && c->kind() != ControlKind::Tab ? reading : rest).push_back(c);
    std::vector<Unit> units;
    read(units_of(reading), units);
    for (Unit& u : units) {
      std::stable_sort(u.members.begin(), u.members.end(),
                       [](const Control* a, const Control* b) { return a->x < b->x; });
      for (Control* c : u.members) take(*c);
    }
    for (Control* c : rest) take(*c);
  }

  std::vector<Control*> order;

 private:
  // A control standing under the columns of a list of its own container follows that list.
  static bool footer(const Control& c, const std::vector<Control*>& kids) {
    if (c.under_list.empty()) return false;
    return std::any_of(kids.begin(), kids.end(), [&](const Control* k) {
      return k->kind() == ControlKind::List && k->equate() == c.under_list;
    });
  }

  void take(Control& c) {
    order.push_back(&c);
    if (c.kind() == ControlKind::Sheet) {
      // Its tabs in their order, each followed by what it holds.
      for (Control* t : c.children()) {
        order.push_back(t);
        add(t->children());
      }
      return;
    }
    if (container(c.kind())) add(c.children());
  }

  bool placed_;
};

}  // namespace

std::vector<Control*> Window::tab_order() const {
  const bool placed = std::any_of(controls_.begin(), controls_.end(),
                                  [](const auto& c) { return c->width > 0 || c->height > 0; });
  Reading reading(placed);
  std::vector<Control*> top;
  for (const auto& c : controls_)
    if (!c->parent()) top.push_back(c.get());
  reading.add(top);
  return std::move(reading.order);
}

}  // namespace klv::ui
