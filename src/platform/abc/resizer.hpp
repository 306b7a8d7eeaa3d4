#pragma once
// The window resizer: when the window changes size, controls move and grow with it from
// the layout the window opened with. The application strategy decides what each control
// does unless the procedure sets a control's own; controls taken out of the resizer
// (RemoveControl) keep their place, for the procedure to move itself.
//
// Front ends that lay windows out by themselves may ignore the positions; the model's
// positions are kept right for procedures that read or set them.
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/window.hpp"

namespace klv::abc {

// How a control follows the window along one direction.
enum class Anchor {
  Start,    // keeps its distance from the left (top) edge
  End,      // keeps its distance from the right (bottom) edge
  Stretch,  // keeps both distances: it grows with the window
  Scale,    // position and size scale with the window
};

struct ResizeStrategy {
  Anchor horizontal = Anchor::Start;
  Anchor vertical = Anchor::Start;
};

enum class AppStrategy {
  Resize,    // lists, text boxes, sheets and boxes stretch; buttons keep to the bottom
             // right when they stand in its quarter; the rest keeps its place
  Spread,    // positions scale, sizes are kept
  Surface,   // everything scales
  Fixed,     // nothing moves
};

class WindowResizeClass {
 public:
  virtual ~WindowResizeClass() = default;
  // Takes the window's layout as it is now; call after the window opened.
  void Init(ui::Window& w, AppStrategy strategy = AppStrategy::Resize);
  void SetStrategy(std::string_view equate, ResizeStrategy s);
  void RemoveControl(std::string_view equate);
  // The smallest size the window may take (in its units); 0: the opening size.
  void SetMinSize(int width, int height);
  // Places the controls for the window's current size. Procedures call it on Resized
  // (TakeResize does); derived resizers may place more afterwards.
  virtual void Resize();
  // Resized events: place the controls; false for other events.
  bool TakeResize();

  ResizeStrategy StrategyOf(const ui::Control& c) const;

 private:
  struct Box {
    int x, y, width, height;
  };
  ui::Window* window_ = nullptr;
  AppStrategy app_ = AppStrategy::Resize;
  int width0_ = 0, height0_ = 0, min_w_ = 0, min_h_ = 0;
  std::map<const ui::Control*, Box> original_;
  std::map<std::string, ResizeStrategy, std::less<>> own_;
  std::map<std::string, bool, std::less<>> removed_;
};

}  // namespace klv::abc
