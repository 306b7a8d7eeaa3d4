#include "siblings/picker.hpp"

#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"

namespace siblings {

namespace {

using klv::ui::ControlKind;
using klv::ui::Level;

struct PickerWindow : klv::abc::BrowseWindow {
  explicit PickerWindow(const Picker& p) : picker(p), win(p.title), brw(*this, "?List", *p.file) {}
  const Picker& picker;
  klv::ui::Window win;
  klv::abc::BrowseClass brw;
  klv::rt::Text<40> Locator;

  Level Init() override {
    Request = klvdata::GLOBALREQUEST;
    if (auto l = BrowseWindow::Init(); l != Level::Benign) return l;
    klvdata::GLOBALREQUEST = 0;
    klvdata::GLOBALRESPONSE = 0;
    window = &win;
    std::string format;
    for (const auto& c : picker.columns)
      format += std::to_string(c.width) + (c.right ? "R(2)" : "L(2)") + "|M~" + c.header + "~L(1)" + c.picture + "@";
    win.add(ControlKind::Entry, "?Locator").bind(klv::rt::ref(Locator)).pict("@s40");
    win.add(ControlKind::List, "?List").list_format(format);
    win.add(ControlKind::Button, "?Select", "&Select");
    win.add(ControlKind::Button, "?Close", "Close");
    brw.AddSortOrder(*picker.key);
    if (!picker.locatorField.empty())
      brw.AddLocator(klv::abc::LocatorKind::Incremental, picker.locatorField, "?Locator", klv::rt::ref(Locator));
    for (const auto& c : picker.columns) brw.AddField(c.field);
    brw.SelectControl = "?Select";
    brw.CloseControl = "?Close";
    AddBrowse(brw);
    Open();
    return Level::Benign;
  }
};

}  // namespace

void RunPicker(const Picker& picker) {
  PickerWindow w(picker);
  klvdata::GLOBALRESPONSE = w.Run();
}

}  // namespace siblings
