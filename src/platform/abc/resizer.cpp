// The window resizer: the layout the window opened with, each control's strategy (the
// application's unless set), the minimum size, and the controls moved and grown when the
// window's size changes.
#include "platform/abc/resizer.hpp"

#include <algorithm>

#include "platform/ui/event.hpp"

namespace klv::abc {

namespace {
// Answers the new position and puts the new size in `new_size`, for one direction at a time. With
// a window going from 300 to 360, an End control at 200 moves to 260 and a Stretch control 100
// wide becomes 160.
int place_along(Anchor a, int pos, int size, int old_total, int new_total, int& new_size) {
  new_size = size;
  const int grow = new_total - old_total;
  switch (a) {
    case Anchor::Start:
      return pos;
    case Anchor::End:
      return pos + grow;
    case Anchor::Stretch:
      // A window that shrinks by more than the control's size would give a negative size, so it
      // stops at 0.
      new_size = std::max(0, size + grow);
      return pos;
    case Anchor::Scale:
      if (old_total <= 0) return pos;
      // Adding half the divisor rounds to the nearest unit: size 50 going from 300 to 400 gives
      // 20150 / 300 = 67. The product is taken in long long so that it cannot overflow an int.
      new_size = static_cast<int>((static_cast<long long>(size) * new_total + old_total / 2) / old_total);
      return static_cast<int>((static_cast<long long>(pos) * new_total + old_total / 2) / old_total);
  }
  return pos;
}
}  // namespace

// Takes the layout that every later Resize works from. A control added to the window afterwards
// has no entry and is left alone until Init is called again. Strategies, removed controls and the
// minimum size outlive a second Init.
void WindowResizeClass::Init(ui::Window& w, AppStrategy strategy) {
  window_ = &w;
  app_ = strategy;
  width0_ = w.place.width;
  height0_ = w.place.height;
  original_.clear();
  for (const auto& c : w.controls()) original_[c.get()] = {c->x, c->y, c->width, c->height};
}

void WindowResizeClass::SetStrategy(std::string_view equate, ResizeStrategy s) { own_[std::string(equate)] = s; }

void WindowResizeClass::RemoveControl(std::string_view equate) { removed_[std::string(equate)] = true; }

void WindowResizeClass::SetMinSize(int width, int height) {
  min_w_ = width;
  min_h_ = height;
}

// The control's own strategy wins, then the application's; only under Resize does the kind of
// control decide.
ResizeStrategy WindowResizeClass::StrategyOf(const ui::Control& c) const {
  if (auto it = own_.find(c.equate()); it != own_.end()) return it->second;
  switch (app_) {
    case AppStrategy::Fixed:
      return {};
    case AppStrategy::Surface:
      return {Anchor::Scale, Anchor::Scale};
    case AppStrategy::Spread:
      return {Anchor::Scale, Anchor::Scale};
    case AppStrategy::Resize:
      break;
  }
  using K = ui::ControlKind;
  switch (c.kind()) {
    case K::List:
    case K::Text:
    case K::Sheet:
    case K::Box:
    case K::Group:
    case K::Panel:
    case K::Region:
    case K::Image:
      return {Anchor::Stretch, Anchor::Stretch};
    case K::Button: {
      auto it = original_.find(&c);
      if (it == original_.end()) return {};
      // Each direction is judged alone, on the opening position. In a window 400 by 200, a button
      // at x 320, y 10 follows the right edge but keeps its distance from the top.
      const bool right = it->second.x * 4 >= width0_ * 3;
      const bool bottom = it->second.y * 4 >= height0_ * 3;
      return {right ? Anchor::End : Anchor::Start, bottom ? Anchor::End : Anchor::Start};
    }
    default:
      return {};
  }
}

void WindowResizeClass::Resize() {
  if (!window_) return;
  // A window smaller than the minimum is laid out as if it had the minimum size. With no minimum
  // set and an opening width of 400, a window narrowed to 300 still gets the layout for 400.
  const int w = std::max(window_->place.width, min_w_ ? min_w_ : width0_);
  const int h = std::max(window_->place.height, min_h_ ? min_h_ : height0_);
  for (const auto& cp : window_->controls()) {
    ui::Control& c = *cp;
    if (removed_.count(c.equate())) continue;
    auto it = original_.find(&c);
    if (it == original_.end()) continue;
    // Controls inside a container that scales follow their own strategy from the same
    // opening layout, so the container's contents stay together.
    ResizeStrategy s = StrategyOf(c);
    // Positions are worked out from the opening layout, not from where the control stands now, so
    // rounding does not add up over many resizes and the opening size brings back the opening
    // layout.
    const Box& b = it->second;
    int nw = b.width, nh = b.height;
    const int nx = place_along(s.horizontal, b.x, b.width, width0_, w, nw);
    const int ny = place_along(s.vertical, b.y, b.height, height0_, h, nh);
    // Spread shares the Scale anchors with Surface, so the scaled size is put back here. A control
    // with its own strategy keeps the size that strategy gave.
    if (app_ == AppStrategy::Spread && !own_.count(c.equate())) {
      nw = b.width;
      nh = b.height;
    }
    c.place(nx, ny, nw, nh);
  }
  window_->display();
}

bool WindowResizeClass::TakeResize() {
  if (!window_ || window_->event() != ui::Event::Resized) return false;
  Resize();
  return true;
}

}  // namespace klv::abc
