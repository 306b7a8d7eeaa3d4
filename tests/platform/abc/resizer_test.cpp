// The resizer places controls for the window's new size from the opening layout.
#include <gtest/gtest.h>

#include "platform/abc/resizer.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klv;
using namespace klv::ui;
using abc::Anchor;

// Resizes a scripted window and compares where five controls end up under each strategy. run opens
// a 200 by 100 window, sets up the resizer, and lets the script resize it, copy each control's x,
// y, width and height into a Layout, and close it. TakeResize runs in the accept loop, so the
// boxes are copied while the window is still open.
struct Layout {
  int list[4], ok[4], name[4], region[4], note[4];
};

Layout run(abc::AppStrategy strategy, int width, int height) {
  Layout out{};
  ScriptDriver script;
  script.resize(width, height).then([&](Window& w) {
    auto take = [&](const char* e, int* b) {
      const Control& c = w.control(e);
      b[0] = c.x, b[1] = c.y, b[2] = c.width, b[3] = c.height;
    };
    take("?List", out.list);
    take("?OK", out.ok);
    take("?Name", out.name);
    take("?Region", out.region);
    take("?Note", out.note);
  }).close_window();
  Window w("Sized");
  w.place = {0, 0, 200, 100};
  w.add(ControlKind::Entry, "?Name").place(10, 10, 60, 10);
  w.add(ControlKind::List, "?List").place(10, 30, 180, 40);
  w.add(ControlKind::Button, "?OK", "OK").place(160, 80, 30, 14);
  w.add(ControlKind::Region, "?Region").place(100, 10, 20, 10);
  w.add(ControlKind::Entry, "?Note").place(100, 80, 40, 10);
  w.open();
  abc::WindowResizeClass resizer;
  // Must run before the loop, while the controls still have their opening places, from which new
  // places are worked out.
  resizer.Init(w, strategy);
  resizer.RemoveControl("?Region");
  resizer.SetStrategy("?Note", {Anchor::Stretch, Anchor::End});
  while (w.accept()) resizer.TakeResize();
  script.verify_done();
  return out;
}

// Expands to four statements and uses b in each, so it needs braces under an if.
#define EXPECT_BOX(b, X, Y, W, H) \
  EXPECT_EQ((b)[0], X); EXPECT_EQ((b)[1], Y); EXPECT_EQ((b)[2], W); EXPECT_EQ((b)[3], H)

TEST(Resizer, ListsStretchButtonsKeepToTheCornerOwnStrategiesAndRemovedControlsHold) {
  // The window grows by 100 and 50. The list grows by both, to 280 by 90, and OK moves by both, to
  // 260, 130.
  const Layout l = run(abc::AppStrategy::Resize, 300, 150);
  EXPECT_BOX(l.list, 10, 30, 280, 90);
  EXPECT_BOX(l.ok, 260, 130, 30, 14);
  EXPECT_BOX(l.name, 10, 10, 60, 10);
  EXPECT_BOX(l.region, 100, 10, 20, 10);
  EXPECT_BOX(l.note, 100, 130, 140, 10);
}

TEST(Resizer, SurfaceScalesSpreadMovesAndNeverSmallerThanTheOpeningSize) {
  // Both sides double. Surface doubles places and sizes, while Spread moves OK to 320, 160 but
  // keeps it 30 by 14.
  Layout l = run(abc::AppStrategy::Surface, 400, 200);
  EXPECT_BOX(l.name, 20, 20, 120, 20);
  EXPECT_BOX(l.ok, 320, 160, 60, 28);
  l = run(abc::AppStrategy::Spread, 400, 200);
  EXPECT_BOX(l.ok, 320, 160, 30, 14);
  l = run(abc::AppStrategy::Resize, 100, 50);
  EXPECT_BOX(l.list, 10, 30, 180, 40);
  EXPECT_BOX(l.ok, 160, 80, 30, 14);
}

}  // namespace
