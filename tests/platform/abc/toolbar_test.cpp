// The toolbar passes its buttons on to the current target's list and buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/abc/toolbar.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klv;
using namespace klv::ui;
using klv::abc::ToolbarAction;
using klv::abc::toolbar_equate;

// Builds a small browse window with a list, its buttons and a toolbar, and records what toolbar
// presses lead to. run ties the toolbar to the list and buttons as one target, notes which toolbar
// buttons start out disabled, then logs events until Close. Tests lay down a script, call run and
// compare the two records.
struct Browse {
  std::vector<std::string> seen;
  std::string shown_disabled;

  void run(bool with_delete) {
    Window w("Vendors");
    w.help = "html/AP_Vendors.htm";
    auto rows = std::make_shared<RowsSource>();
    for (int i = 1; i <= 30; ++i) rows->rows.push_back({rt::Value("Vendor " + std::to_string(i))});
    w.add(ControlKind::List, "?List").list_format("80L|M~Name~@s20@").rows(rows);
    w.add(ControlKind::Button, "?Insert", "&Insert");
    w.add(ControlKind::Button, "?Change", "&Change");
    // Present but disabled, unlike the run without it, where the target names a control that does
    // not exist. The toolbar must show both alike.
    if (with_delete) w.add(ControlKind::Button, "?Delete", "&Delete").disabled = true;
    w.add(ControlKind::Button, "?Close", "Close");
    for (auto a : {ToolbarAction::Top, ToolbarAction::PageDown, ToolbarAction::Down, ToolbarAction::Bottom,
                   ToolbarAction::Insert, ToolbarAction::Change, ToolbarAction::Delete, ToolbarAction::Help})
      w.add(ControlKind::Button, toolbar_equate(a));
    abc::ToolbarClass toolbar;
    toolbar.Init(w);
    toolbar.AddTarget({"?List",
                       {{ToolbarAction::Insert, "?Insert"},
                        {ToolbarAction::Change, "?Change"},
                        {ToolbarAction::Delete, "?Delete"}}});
    w.open();
    w.select("?List", 1);
    // Called once the window is open and a row is selected; it matches the toolbar's buttons to
    // the target's.
    toolbar.DisplayButtons();
    for (auto a : {ToolbarAction::Delete, ToolbarAction::Insert, ToolbarAction::Help})
      if (w.control(toolbar_equate(a)).disabled) shown_disabled += toolbar_equate(a) + " ";
    while (w.accept()) {
      // True means the toolbar dealt with its own button. What it passes on comes back as a
      // separate event, so the log shows "?Change", not the toolbar's name.
      if (w.event() == Event::Accepted && toolbar.TakeAccepted(w.field())) continue;
      if (w.event() == Event::Accepted && w.field() == "?Close") w.close();
      else if (w.event() == Event::Accepted) seen.push_back(std::string(w.field()));
      else if (w.event() == Event::NewSelection && w.field() == "?List")
        seen.push_back("row " + std::to_string(w.control("?List").selected));
    }
  }
};

TEST(Toolbar, NavigationGoesToTheListAndActionsToTheTargetsButtons) {
  ScriptDriver script;
  script.press("?Toolbar:PageDown").press("?Toolbar:Down").press("?Toolbar:Bottom").press("?Toolbar:Top")
      .press("?Toolbar:Change").press("?Toolbar:Insert").press("?Toolbar:Help").press("?Close");
  Browse b;
  b.run(true);
  script.verify_done();
  // The first "row 1" comes from the select() in run. PageDown then moves ten rows, Down one,
  // Bottom goes to row 30 and Top back to 1.
  const std::vector<std::string> want = {"row 1", "row 11", "row 12", "row 30", "row 1", "?Change", "?Insert"};
  EXPECT_EQ(b.seen, want);
  // The target's Delete button is disabled: so is the toolbar's; Help always works.
  EXPECT_EQ(b.shown_disabled, "?Toolbar:Delete ");
  // Help is handled by the toolbar itself and shows the window's help page, so it leaves no entry
  // in seen.
  EXPECT_EQ(script.help_shown(), std::vector<std::string>{"html/AP_Vendors.htm"});
}

TEST(Toolbar, AnActionWithoutAControlIsDisabled) {
  ScriptDriver script;
  script.press("?Close");
  Browse b;
  b.run(false);
  script.verify_done();
  EXPECT_EQ(b.shown_disabled, "?Toolbar:Delete ");
}

}  // namespace
