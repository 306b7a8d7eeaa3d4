// The keyboard navigator through the script driver: Enter and the arrows move like Tab,
// typed text taken as Enter moves on, text controls and excluded controls keep their keys,
// tab chains, and an unarmed navigator doing nothing.
#include "klvap/frame/KeyboardNavigator.hpp"

#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace {
using frame_test::BoxDriver;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// Control numbers: 1 ?A, 2 ?B, 3 ?List, 4 ?OK (default button), 5 ?Check, 6 ?Memo,
// 7 ?Note (a single-line text), 8 ?X (excluded), 9 ?Close.
struct NavWindow {
  klv::rt::Text<20> A, B, X, Memo, Note;
  klv::rt::Byte Check = 0;
  Window w{"Navigator"};
  klvap::KeyboardNavigator nav;
  std::vector<std::string> accepted;
  std::vector<int> keys_seen;     // keys that reached the window's own handling
  bool arm = true;
  NavWindow() {
    w.add(ControlKind::Entry, "?A").bind(klv::rt::ref(A)).pict("@s20");
    w.add(ControlKind::Entry, "?B").bind(klv::rt::ref(B)).pict("@s20");
    auto rows = std::make_shared<klv::ui::RowsSource>();
    w.add(ControlKind::List, "?List").list_format("20L~Name~@s20@").rows(rows);
    rows->rows = {{klv::rt::Value("one")}, {klv::rt::Value("two")}, {klv::rt::Value("three")}};
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    w.add(ControlKind::Check, "?Check", "Check").bind(klv::rt::ref(Check));
    w.add(ControlKind::Text, "?Memo").bind(klv::rt::ref(Memo));
    w.add(ControlKind::Text, "?Note").bind(klv::rt::ref(Note));
    w.add(ControlKind::Entry, "?X").bind(klv::rt::ref(X)).pict("@s20");
    w.add(ControlKind::Button, "?Close", "Close");
  }
  void run() {
    while (w.accept()) {
      if (w.event() == Event::OpenWindow && arm) {
        nav.ExcludeControl(8);
        nav.SetEnterLeavesText(7);
        nav.SetAlerts(0);
      }
      if (nav.TakeEvent()) continue;
      if (w.event() == Event::AlertKey) keys_seen.push_back(w.keycode());
      if (w.event() == Event::Accepted) accepted.push_back(std::string(w.field()));
      if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
    }
  }
};

std::function<void(Window&)> focus_is(const char* equate) {
  return [equate](Window& w) {
    ASSERT_NE(w.focus(), nullptr);
    EXPECT_EQ(w.focus()->equate(), equate);
  };
}

TEST(KeyboardNavigator, EnterAndArrowsMoveLikeTab) {
  NavWindow n;
  BoxDriver script;
  script.focus("?A")
      .key(Key::Enter).then(focus_is("?B"))        // Enter moves on; OK is not pressed
      .key(Key::Up).then(focus_is("?A"))
      .key(Key::Down).then(focus_is("?B"))
      .key(Key::Enter).then(focus_is("?List"))
      .key(Key::Down).then(focus_is("?List"))      // the list keeps Up and Down
      .then([](Window& w) { EXPECT_EQ(w.control("?List").selected, 1); })
      .key(Key::Right).then(focus_is("?OK"))       // Left and Right leave a list
      .key(Key::Left).then(focus_is("?List"))
      .key(Key::Right).then(focus_is("?OK"))
      .key(Key::Down).then(focus_is("?Check"))     // arrows on a button move
      .key(Key::Up).then(focus_is("?OK"))
      .key(Key::Enter)                             // Enter on a button presses it
      .focus("?Check")
      .key(Key::Enter).then(focus_is("?Memo"))
      .press("?Close");
  n.run();
  script.verify_done();
  EXPECT_EQ(n.accepted, (std::vector<std::string>{"?OK", "?Close"}));
}

TEST(KeyboardNavigator, TypedTextIsTakenWhenEnterMovesOn) {
  NavWindow n;
  BoxDriver script;
  script.focus("?A")
      .then([](Window& w) { w.input_text(w.control("?A"), "Acme"); })
      .key(Key::Enter)
      .then(focus_is("?B"))
      .press("?Close");
  n.run();
  script.verify_done();
  EXPECT_EQ(n.A, "Acme");
  EXPECT_EQ(n.accepted.front(), "?A");
}

TEST(KeyboardNavigator, TextControlsAndExcludedControls) {
  NavWindow n;
  n.w.control("?X").alert(Key::Enter);  // alerted by the window itself
  BoxDriver script;
  script.focus("?Memo")
      .key(Key::Enter).then(focus_is("?Memo"))   // a memo keeps the focus and gets Shift+Enter
      .then([](Window& w) { EXPECT_EQ(w.keycode(), 272); })
      .key(Key::Down).then(focus_is("?Memo"))
      .focus("?Note")
      .key(Key::Up).then(focus_is("?Memo"))      // a single-line text gives up its arrows
      .focus("?Note")
      .key(Key::Enter).then(focus_is("?X"))      // ... and Enter moves on first
      .key(Key::Enter)                           // excluded: its own handling, then Enter's default
      .press("?Close");
  n.run();
  script.verify_done();
  EXPECT_EQ(n.keys_seen, (std::vector<int>{Key::Enter}));
  EXPECT_EQ(n.accepted, (std::vector<std::string>{"?OK", "?Close"}));  // the default button
}

TEST(KeyboardNavigator, TabStopChain) {
  NavWindow n;
  n.nav.AddNextTabStop(1, 5);  // ?A -> ?Check
  BoxDriver script;
  script.focus("?A")
      .key(Key::Tab).then(focus_is("?Check"))
      .key(Key::ShiftTab).then(focus_is("?A"))
      .key(Key::Enter).then(focus_is("?Check"))  // Enter goes the way of Tab
      .key(Key::Up).then(focus_is("?A"))
      .focus("?B")
      .key(Key::Tab).then(focus_is("?List"))     // without a row: the window's order
      .key(Key::ShiftTab).then(focus_is("?B"))
      .press("?Close");
  n.run();
  script.verify_done();
  EXPECT_EQ(n.nav.ExcludedControl.records(), 1);
  n.nav.ExcludeControl(8);
  EXPECT_EQ(n.nav.ExcludedControl.records(), 1);
}

TEST(KeyboardNavigator, UnarmedNavigatorDoesNothing) {
  NavWindow n;
  n.arm = false;
  n.w.control("?A").alert(Key::Enter);
  BoxDriver script;
  script.focus("?A").key(Key::Enter).press("?Close");
  n.run();
  script.verify_done();
  EXPECT_EQ(n.nav.Inited, 0);
  EXPECT_EQ(n.keys_seen, (std::vector<int>{Key::Enter}));
  EXPECT_EQ(n.accepted.front(), "?OK");  // Enter kept its default action
}
}  // namespace
