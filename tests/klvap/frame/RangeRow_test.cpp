// The From/To range row part driven in a small window: its controls in reading order, the
// All / Range / List choice enabling them, a typed value handed to the window's rule (a
// refusal keeps the focus), F2 and the lookup buttons, the list button and the edit menu.
#include "klvap/shared/RangeRow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/window.hpp"

namespace {
using frame_test::BoxDriver;
using klv::ui::ControlKind;
using klv::ui::Level;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// A minimal window around one row. Each hook writes a line to log, so the test can check at the
// end which hooks ran, in what order and for which entry.
struct RowWindow : klv::abc::WindowManager {
  Window w{"Limits"};
  klv::rt::Long From = 0, To = 0;
  klv::rt::Byte Choice = 0;
  std::vector<std::string> log;
  // The two names are the stems of the control names: the test finds ?VendorFrom:Prompt and
  // ?LookupVendorFrom from the first, and ?L:VendorFrom from the second.
  klvap::RangeRow Row{w, klvap::RangeRow::Named("Vendor", "?L:Vendor")};

  RowWindow() : klv::abc::WindowManager(w) {
    Row.Take = [this](const std::string& e, bool to) {
      log.push_back("take " + e + (to ? " to" : " from"));
      // From already holds the typed value when this hook runs, so 13 can be judged here. Notify
      // refuses it and keeps the focus on the entry; the To side takes any value.
      return From == 13 && !to ? Level::Notify : Level::Benign;  // 13 is refused
    };
    Row.Lookup = [this](const std::string& e, bool to) {
      log.push_back("lookup " + e);
      (to ? To : From) = to ? 200 : 100;
      // The lookup sets the variable directly, so the window has to be redrawn for the entry to
      // show 100 or 200.
      w.display();
    };
    Row.Chosen = [this] {
      log.push_back("chosen");
      // Choice already holds the new value: 1 enables the entries and their lookups, 2 the list
      // button.
      Row.Enable(Choice);
    };
    Row.EditList = [this] { log.push_back("list"); };
  }
  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    // The group is added before the row is built because Build receives it as the parent of the
    // row's controls.
    auto& g = w.add(ControlKind::Group, "?Group", "Vendors");
    const klvap::RangeRow::Choice choice{"?L:Selected", klv::rt::ref(Choice),
                                         {{"All", "0"}, {"Range", "1"}, {"List", "2"}}, "?EditList", "Edit Vendor List"};
    Row.Build(&g, {.from = klv::rt::ref(From), .to = klv::rt::ref(To), .picture = "@n_6b", .lookup_tip = "Vendor Lookup"},
              &choice);
    w.add(ControlKind::Button, "?Close", "Close");
    AddPart(Row);
    // Choice starts at 0 (All), so the row is put into its disabled state before the window opens;
    // the first step of the script checks this.
    Row.Enable(Choice);
    Open();
    return Level::Benign;
  }
  Level TakeAccepted() override {
    if (w.field() == "?Close") {
      w.post(klv::ui::Event::CloseWindow);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

TEST(RangeRow, ChoiceEntriesLookupsListAndEditMenu) {
  RowWindow win;
  BoxDriver s;
  // The steps are only queued here and run inside win.Run(), so their checks see the window while
  // it is live.
  s.then([](Window& w) {
     std::vector<std::string> kids;
     for (const auto* k : w.control("?Group").children()) kids.push_back(k->equate());
     EXPECT_EQ(kids, (std::vector<std::string>{"?L:Selected", "?VendorFrom:Prompt", "?L:VendorFrom", "?LookupVendorFrom",
                                               "?VendorTo:Prompt", "?L:VendorTo", "?LookupVendorTo", "?EditList"}));
     EXPECT_EQ(w.control("?LookupVendorTo").tip, "Vendor Lookup");
     EXPECT_FALSE(w.control("?L:VendorFrom").enabled());
     EXPECT_FALSE(w.control("?EditList").enabled());
   })
      .choose("?L:Selected", "Range")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?L:VendorFrom").enabled());
        EXPECT_TRUE(w.control("?LookupVendorTo").enabled());
      })
      .type("?L:VendorFrom", "13")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?L:VendorFrom"); })  // refused: the focus stays
      .type("?L:VendorFrom", "7")
      .key("?L:VendorTo", Key::F2)
      .then([&](Window& w) {
        // F2 on the To entry goes through the same hook as its lookup button, which stores 200 in
        // To.
        EXPECT_EQ(win.To, 200);
        EXPECT_EQ(klv::rt::clip(klv::rt::left(w.control("?L:VendorTo").shown())), "200");
      })
      .press("?LookupVendorFrom")
      .then([&](Window&) { EXPECT_EQ(win.From, 100); })
      .focus("?L:VendorFrom")
      .then([](Window& w) {
        auto& e = w.control("?L:VendorFrom");
        // Copy needs a selection, so everything from the first character to the last is marked
        // before the right click.
        e.sel_start = 1;
        e.sel_end = static_cast<int>(e.screen.size());
      })
      .click("?L:VendorFrom", Key::MouseRight)
      .menu("&Copy")
      .choose("?L:Selected", "List")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?L:VendorFrom").enabled());
        EXPECT_TRUE(w.control("?EditList").enabled());
      })
      .press("?EditList")
      .press("?Close");
  win.Run();
  s.verify_done();
  // "take" appears twice for the From entry, once for the refused 13 and once for 7. The values
  // set by the two lookups add no "take" line, and "chosen" appears once for Range and once for
  // List.
  EXPECT_EQ(win.log, (std::vector<std::string>{"chosen", "take ?L:VendorFrom from", "take ?L:VendorFrom from",
                                               "lookup ?L:VendorTo", "lookup ?L:VendorFrom", "chosen", "list"}));
}

}  // namespace
