// Scripts are UTF-8 while the program's texts are Windows-1252, and a window that keeps
// taking the focus away from an entry fails the step instead of fighting for ever.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/robot/runner.hpp"
#include "host/robot/script.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klv::robot {
namespace {

using ui::ControlKind;
using ui::Event;
using ui::Window;

TEST(RobotScriptText, ReadAsUtf8AndHeldAsWindows1252) {
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"type ?Name \"Caf\xC3\xA9\"", "Caf\xE9"},
      {"\xEF\xBB\xBFtype ?Name \"\xE2\x82\xAC 5\"", "\x80 5"},  // a byte order mark; the euro sign
      // Not in Windows-1252: kept as typed, so that the entry names what it cannot keep.
      {"type ?Name \"\xCE\xA9hm\"", "\xCE\xA9hm"},
      {"type ?Name \"Caf\xE9\"", "Caf\xE9"},                     // an older script in Windows-1252
  };
  for (const auto& c : cases) {
    const Script s = parse_script(c.script);
    ASSERT_EQ(s.size(), 1u) << c.script;
    EXPECT_EQ(s[0].text, c.text) << c.script;
    EXPECT_EQ(s[0].kind, ActionKind::Type) << c.script;
  }
}

TEST(RobotScriptText, TypedTextReachesTheVariableInWindows1252) {
  const RunResult r = run_script(parse_script("type ?Name \"Caf\xC3\xA9 Ren\xC3\xA9\"\npress ?OK\n"), [] {
    rt::Text<20> name;
    Window w("Vendor");
    w.add(ControlKind::Entry, "?Name").bind(rt::ref(name)).pict("@s20");
    w.add(ControlKind::Button, "?OK", "&OK");
    while (w.accept())
      if (w.event() == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
    return std::optional<std::string>(name.clipped());
  });
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.transcript.find("returned \"Caf\xE9 Ren\xE9\""), std::string::npos) << r.transcript;
}

// The locator hands the focus on to the list whenever it gets it, as a browse may.
std::optional<std::string> FightingWindow() {
  rt::Text<20> locator;
  Window w("Vendors");
  auto rows = std::make_shared<ui::RowsSource>();
  rows->rows = {{rt::Value("Acme Supply")}};
  w.add(ControlKind::List, "?Browse").list_format("80L(2)~Name~@s20@").rows(rows);
  w.add(ControlKind::Entry, "?Locator").bind(rt::ref(locator)).pict("@s20");
  w.add(ControlKind::Button, "?Close", "&Close");
  while (w.accept()) {
    if (w.event() == Event::Selected && w.field() == "?Locator") w.select("?Browse");
    if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
  }
  return std::nullopt;
}

TEST(RobotFocus, AWindowThatKeepsTakingTheFocusFailsTheStep) {
  const RunResult r = run_script(parse_script("type ?Locator \"x\"\npress ?Close\n"), FightingWindow);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot type into ?Locator of window \"Vendors\": the window moved the focus to ?Browse"),
            std::string::npos)
      << r.error;
  // The other steps of a script still reach a window that does not fight.
  EXPECT_TRUE(run_script(parse_script("press ?Close\n"), FightingWindow).ok);
}

}  // namespace
}  // namespace klv::robot
