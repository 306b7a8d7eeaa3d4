// F1 help and F7 spelling in every window; topics as files under the help folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/event.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;

// A window with a topic, an entry with its own topic, a plain entry and a Help button
// that presses F1 as the procedures' Help buttons do.
void run_window(std::string window_topic, std::vector<std::string>* seen = nullptr) {
  Window w("Helped");
  w.help = std::move(window_topic);
  w.add(ControlKind::Entry, "?Name");
  w.add(ControlKind::Entry, "?Memo").help = "html/AP_Vendors.htm#memo";
  w.add(ControlKind::Button, "?HELP", "&Help");
  w.add(ControlKind::Button, "?Close", "Close");
  w.open();
  while (w.accept()) {
    if (w.event() == Event::Accepted && w.field() == "?HELP") w.press_key(Key::F1);
    if (w.event() == Event::Accepted && w.field() == "?Close") w.close();
    if (seen && w.event() == Event::AlertKey) seen->push_back(std::string(w.field()));
  }
}

TEST(Help, F1ShowsTheFocusedControlsTopicElseTheWindows) {
  ScriptDriver script;
  script.focus("?Memo").key(Key::F1).focus("?Name").key(Key::F1).press("?HELP").press("?Close");
  run_window("html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen");
  script.verify_done();
  const std::vector<std::string> want = {"html/AP_Vendors.htm#memo",
                                         "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen",
                                         "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen"};
  EXPECT_EQ(script.help_shown(), want);
  EXPECT_NE(script.transcript_text().find("help \"html/AP_Vendors.htm#memo\""), std::string::npos);
}

TEST(Help, NoTopicShowsNothing) {
  ScriptDriver script;
  script.focus("?Name").key(Key::F1).press("?HELP").press("?Close");
  run_window("   ");
  script.verify_done();
  EXPECT_TRUE(script.help_shown().empty());
}

TEST(Help, TopicsAsFilesUnderTheHelpFolder) {
  struct Case {
    const char* folder;
    const char* topic;
    const char* path;
    const char* anchor;
  } cases[] = {
      {"/opt/klv/help", "html/AP_Vendors.htm#ap_terms", "/opt/klv/help/html/AP_Vendors.htm", "ap_terms"},
      {"/opt/klv/help/", "html/AP_Print_Lien_Waivers.htm", "/opt/klv/help/html/AP_Print_Lien_Waivers.htm", ""},
      {"/opt/klv/help", "UpdateAPHist", "/opt/klv/help/UpdateAPHist.htm", ""},
      {"C:\\klv\\help", "html\\PO_Enter.htm#x ", "C:/klv/help/html/PO_Enter.htm", "x"},
      {"/h", "html.d/Page#a", "/h/html.d/Page.htm", "a"},
  };
  for (const auto& c : cases) {
    const HelpFile f = help_file(c.folder, c.topic);
    EXPECT_EQ(f.path, c.path) << c.topic;
    EXPECT_EQ(f.anchor, c.anchor) << c.topic;
  }
}

TEST(Help, F7RunsTheSpellCheckerOnTheFocusedEntryOnly) {
  std::vector<std::string> checked;
  set_spell_checker([&](Window&, Control& c) { checked.push_back(c.equate()); });
  {
    ScriptDriver script;
    script.focus("?Memo").key(Key::F7).focus("?HELP").key(Key::F7).press("?Close");
    run_window("");
    script.verify_done();
  }
  set_spell_checker({});
  {
    ScriptDriver script;
    script.focus("?Memo").key(Key::F7).press("?Close");
    run_window("");
    script.verify_done();
  }
  EXPECT_EQ(checked, std::vector<std::string>{"?Memo"});
}

TEST(Help, AnAlertedF1IsTheWindowsOwn) {
  ScriptDriver script;
  std::vector<std::string> seen;
  Window w("Own help");
  w.help = "html/x.htm";
  w.add(ControlKind::Entry, "?Name");
  w.alert(Key::F1);
  script.focus("?Name").key(Key::F1).close_window();
  w.open();
  while (w.accept()) {
    if (w.event() == Event::PreAlertKey) w.cycle();
    if (w.event() == Event::AlertKey) seen.push_back("alert");
  }
  script.verify_done();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(script.help_shown().empty());
}

}  // namespace
