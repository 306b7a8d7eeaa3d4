// The clipboard and mouse position through the thread's driver.
#include <gtest/gtest.h>

#include "platform/ui/clipboard.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;

TEST(Clipboard, ReadsAndSetsTheDriversClipboard) {
  ScriptDriver script;
  script.clipboard = "from the desktop";
  EXPECT_EQ(clipboard_text(), "from the desktop");
  set_clipboard_text("copied");
  EXPECT_EQ(script.clipboard, "copied");
  EXPECT_EQ(clipboard_text(), "copied");
}

TEST(Clipboard, WithoutADriverReadsEmptyAndKnowsNoMouse) {
  ASSERT_EQ(installed_driver(), nullptr);
  set_clipboard_text("lost");
  EXPECT_EQ(clipboard_text(), "");
  Window w("Any");
  EXPECT_FALSE(mouse_position(w).has_value());
}

TEST(Clipboard, MousePositionIsTheDriversWhenKnown) {
  ScriptDriver script;
  Window w("Any");
  EXPECT_FALSE(mouse_position(w).has_value());
  script.mouse = WindowPoint{40, 12};
  auto p = mouse_position(w);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->x, 40);
  EXPECT_EQ(p->y, 12);
}

}  // namespace
