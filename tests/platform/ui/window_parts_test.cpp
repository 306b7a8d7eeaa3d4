// Parts of a window take their share of the field events through the window manager:
// before the procedure's TakeFieldEvent and after it, in the order they were added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/script_driver.hpp"
#include "platform/ui/window_manager.hpp"

namespace {

using namespace klv::ui;

struct PartsWindow : WindowController {
  Window w{"Parts"};
  std::vector<std::string> log;

  // A tab part that handles its own button and stops the event there.
  struct TabPart : WindowPart {
    PartsWindow& owner;
    explicit TabPart(PartsWindow& o) : owner(o) {}
    Level TakeFieldEvent() override {
      if (owner.w.event() != Event::Accepted) return Level::Benign;
      owner.log.push_back("tab " + std::string(owner.w.field()));
      return owner.w.field() == "?TabButton" ? Level::Notify : Level::Benign;
    }
  } tab{*this};

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &w;
    w.add(ControlKind::Button, "?TabButton", "Tab");
    w.add(ControlKind::Button, "?Other", "Other");
    w.add(ControlKind::Button, "?Close", "Close");
    AddPart(tab);
    AddPart({}, [this] {
      if (w.event() == Event::Accepted) log.push_back("list after " + std::string(w.field()));
      return w.field() == "?Close" ? Level::Fatal : Level::Benign;
    });
    Open();
    return Level::Benign;
  }
  Level TakeFieldEvent() override {
    if (w.event() == Event::Accepted) log.push_back("form " + std::string(w.field()));
    return WindowController::TakeFieldEvent();
  }
};

TEST(WindowParts, PartsTakeTheirEventsBeforeAndAfterTheProceduresOwnHandling) {
  PartsWindow parts;
  ScriptDriver script;
  script.press("?TabButton").press("?Other").press("?Close");
  parts.Run();
  script.verify_done();
  EXPECT_EQ(parts.log, (std::vector<std::string>{"tab ?TabButton",  // handled: nothing else runs
                                                 "tab ?Other", "form ?Other", "list after ?Other",
                                                 "tab ?Close", "form ?Close", "list after ?Close"}));
  EXPECT_TRUE(parts.Dead);  // Fatal from a part ended the loop
}

}  // namespace
