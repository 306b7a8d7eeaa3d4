// The window manager's life cycle and dispatch, driven through the script driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window_manager.hpp"

namespace {

using namespace klv::ui;
using klv::rt::Text;
using klv::rt::ref;

// A form with a name that must not be blank when OK is pressed.
struct NameForm : WindowController {
  Window w{"Vendor Name"};
  Text<20> name;
  std::vector<std::string> log;
  bool fail_init = false;
  bool veto_close = false;

  Level Init() override {
    log.push_back("init");
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    if (fail_init) return Level::Notify;
    window = &w;
    w.add(ControlKind::Entry, "?Name").bind(ref(name));
    w.add(ControlKind::Button, "?OK", "&OK");
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    w.add(ControlKind::Button, "?Lookup", "...");
    OkControl = "?OK";
    CancelControl = "?Cancel";
    Open();
    return Level::Benign;
  }
  Level TakeAccepted() override {
    if (window->field() == "?OK") {
      log.push_back("ok before");
      if (klv::rt::clip(name).empty()) {
        message("A name is required.", "Vendor Name", MessageIcon::Exclamation);
        window->select("?Name");
        return Level::Notify;  // nothing else runs: the form stays open
      }
    }
    if (window->field() == "?Lookup") {
      const int r = Run(1, SelectRecord);
      log.push_back("lookup answered " + std::to_string(r));
    }
    const Level l = WindowController::TakeAccepted();
    if (window->field() == "?OK") log.push_back("ok after, response " + std::to_string(Response));
    return l;
  }
  Level TakeWindowEvent() override {
    if (window->event() == Event::CloseWindow && veto_close) {
      veto_close = false;
      log.push_back("close refused");
      return Level::Notify;
    }
    return WindowController::TakeWindowEvent();
  }
  Level Kill() override {
    log.push_back("kill");
    return WindowController::Kill();
  }
};

TEST(WindowController, RunCompletesOnOkAfterARefusal) {
  ScriptDriver script;
  script.press("?OK").answer("&OK", "A name is required.").type("?Name", "Acme").press("?OK");
  NameForm f;
  EXPECT_EQ(f.Run(), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(f.name, "Acme");
  EXPECT_EQ(f.log, (std::vector<std::string>{"init", "ok before", "ok before", "ok after, response 1", "kill"}));
  EXPECT_FALSE(f.w.is_open());
  EXPECT_EQ(f.Kill(), Level::Notify);  // a second Kill does nothing
}

TEST(WindowController, CancelAndTheCloseBoxAnswerCancelled) {
  for (const bool close_box : {false, true}) {
    ScriptDriver script;
    if (close_box) script.close_window();
    else script.press("?Cancel");
    NameForm f;
    EXPECT_EQ(f.Run(), RequestCancelled);
    script.verify_done();
  }
}

TEST(WindowController, AFailedInitSkipsAskButKillRuns) {
  ScriptDriver script;  // no steps: the window must never wait
  NameForm f;
  f.fail_init = true;
  EXPECT_EQ(f.Run(), RequestCancelled);
  EXPECT_EQ(f.log, (std::vector<std::string>{"init", "kill"}));
  EXPECT_TRUE(script.transcript().empty());
}

TEST(WindowController, NotifyOnCloseKeepsTheWindowOpen) {
  ScriptDriver script;
  script.close_window().then([](Window& w) { EXPECT_EQ(w.title, "Vendor Name"); }).close_window();
  NameForm f;
  f.veto_close = true;
  f.Run();
  script.verify_done();
  EXPECT_EQ(f.log, (std::vector<std::string>{"init", "close refused", "kill"}));
}

TEST(WindowController, FatalEndsTheLoop) {
  struct Quits : NameForm {
    Level TakeFieldEvent() override { return window->event() == Event::AlertKey ? Level::Fatal : Level::Benign; }
  };
  ScriptDriver script;
  script.key("?Name", Key::F2);
  Quits q;
  q.w.alert(Key::F2);
  EXPECT_EQ(q.Run(), RequestCancelled);
  script.verify_done();
  EXPECT_FALSE(q.w.is_open());
}

TEST(WindowController, NumberedProceduresAnswerTheirResponse) {
  ScriptDriver script;
  script.press("?Lookup").press("?Cancel");
  NameForm f;
  int asked = 0;
  f.SetProcedure(1, [&](int request) {
    asked = request;
    return RequestCompleted;
  });
  f.Run();
  EXPECT_EQ(asked, SelectRecord);
  EXPECT_EQ(f.log[1], "lookup answered 1");
  EXPECT_EQ(f.Run(7, InsertRecord), RequestCancelled);  // nothing numbered 7
}

TEST(WindowController, ResetRunsItsHooksForcedWhenAsked) {
  NameForm f;
  std::vector<bool> calls;
  f.AddResetHook([&](bool force) { calls.push_back(force); });
  f.Reset();
  f.ForcedReset = 1;
  f.Reset();
  f.Reset(true);
  f.Reset();
  EXPECT_EQ(calls, (std::vector<bool>{false, true, true, false}));
}

struct MemoryPositions : PositionStore {
  std::map<std::string, Placement> saved;
  bool fetch(std::string_view p, Placement& place) override {
    const auto it = saved.find(std::string(p));
    if (it == saved.end()) return false;
    place = it->second;
    return true;
  }
  void store(std::string_view p, const Placement& place) override { saved[std::string(p)] = place; }
};

TEST(WindowController, WindowPlacesAreSavedAndRestoredByProcedureName) {
  MemoryPositions store;
  store.saved["UpdateVendorName"] = Placement{10, 20, 300, 200, false};
  for (const bool restore : {false, true}) {
    ScriptDriver script;
    int width_seen = 0;
    script.then([&](Window& w) { width_seen = w.place.width; }).resize(420, 250).press("?Cancel");
    NameForm f;
    f.ProcedureName = "UpdateVendorName";
    f.Positions = &store;
    f.RestorePosition = restore;
    f.w.place = Placement{0, 0, 100, 80, false};
    f.Run();
    EXPECT_EQ(width_seen, restore ? 300 : 100);
    EXPECT_EQ(store.saved["UpdateVendorName"].width, 420);
    store.saved["UpdateVendorName"] = Placement{10, 20, 300, 200, false};
  }
}

// The host's store and preserve flag: a window without a store of its own saves its place
// there, and restores it only while the flag is on; a store of its own wins.
TEST(WindowController, TheProcessDefaultStoreKeepsPlacesAndRestoresOnlyWhenPreserved) {
  MemoryPositions host;
  set_default_positions(&host);
  struct Reset {
    ~Reset() {
      set_default_positions(nullptr);
      set_preserve_window_locations(false);
    }
  } reset;
  struct Case {
    bool preserve;
    int width_seen;
  };
  for (const Case c : {Case{false, 100}, Case{true, 300}, Case{false, 100}}) {
    host.saved["UpdateVendorName"] = Placement{10, 20, 300, 200, false};
    set_preserve_window_locations(c.preserve);
    NameForm f;
    f.ProcedureName = "UpdateVendorName";
    ScriptDriver script;
    int width_seen = 0;
    script.then([&](Window& w) { width_seen = w.place.width; }).resize(420, 250).press("?Cancel");
    f.w.place = Placement{0, 0, 100, 80, false};
    f.Run();
    EXPECT_EQ(width_seen, c.width_seen) << "preserve " << c.preserve;
    EXPECT_EQ(host.saved["UpdateVendorName"].width, 420) << "saved whatever the flag";
    EXPECT_EQ(f.Positions, &host);
  }

  // A window with a store of its own keeps to it and to its own restore setting.
  set_preserve_window_locations(true);
  MemoryPositions own;
  own.saved["UpdateVendorName"] = Placement{1, 2, 250, 150, false};
  host.saved.clear();
  NameForm g;
  g.ProcedureName = "UpdateVendorName";
  g.Positions = &own;
  ScriptDriver script;
  int width_seen = 0;
  script.then([&](Window& w) { width_seen = w.place.width; }).press("?Cancel");
  g.w.place = Placement{0, 0, 100, 80, false};
  g.Run();
  EXPECT_EQ(width_seen, 100);
  EXPECT_TRUE(host.saved.empty());
  EXPECT_EQ(own.saved["UpdateVendorName"].width, 100);

  // No default store: nothing is kept, as before.
  set_default_positions(nullptr);
  NameForm h;
  h.ProcedureName = "UpdateVendorName";
  ScriptDriver again;
  again.press("?Cancel");
  h.Run();
  EXPECT_EQ(h.Positions, nullptr);
  EXPECT_FALSE(h.RestorePosition);
}

TEST(WindowController, IniPositionsGoToTheProceduresSection) {
  const auto dir = std::filesystem::temp_directory_path() / ("klv_ui_wm_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "places.ini").string();
  {
    klv::rt::IniManager ini(file);
    IniPositionStore store(ini);
    store.store("BrowseErrQue", Placement{5, 6, 700, 400, true});
    Placement p;
    ASSERT_TRUE(store.fetch("BrowseErrQue", p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.height, 400);
    EXPECT_TRUE(p.maximized);
    EXPECT_FALSE(store.fetch("Nowhere", p));
    EXPECT_EQ(ini.Fetch("BrowseErrQue", "Width"), "700");
  }
  std::filesystem::remove_all(dir);
}

} // namespace
