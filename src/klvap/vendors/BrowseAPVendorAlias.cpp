// The second-vendor picker over the APVENDORALIAS buffer, with the list export on its
// button and pop-up menu.
#include "klvap/vendors/BrowseAPVendorAlias.hpp"

#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

struct AliasBrowse : BrowseWindow {
  klv::ui::Window win{"Select a Vendor"};
  BrowseClass BRW1{*this, "?BROWSE:1", APVENDORALIAS};

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "html/AP_Vendors.htm";
    win.add(ControlKind::List, "?BROWSE:1")
        .list_format("39R(2)|M*~Vendor ID~C(0)@n_6@80L(2)|M*~Vendor Name~@s50@")
        .alert(Key::MouseRight);
    win.add(ControlKind::Button, "?SELECT:2", "&Select");
    win.add(ControlKind::Button, "?SENDTO", "Send List Contents To...");
    win.add(ControlKind::Button, "?CLOSE", "Close").hot_key(Key::F10);
    win.add(ControlKind::Button, "?HELP", "Help");

    BRW1.AddSortOrder(APVENDORALIAS.KeyVendorName);
    BRW1.AddLocator(LocatorKind::Step, "APVA:VendorName");
    BRW1.AddField("APVA:VendorID");
    BRW1.AddField("APVA:VendorName");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.SelectControl = "?SELECT:2";
    BRW1.SendToControl = "?SENDTO";
    BRW1.SendToProcedure = [this] { SendList(); };
    BRW1.CloseControl = "?CLOSE";
    AddBrowse(BRW1);

    ProcedureName = "BrowseAPVendorAlias";
    Open();
    return Level::Benign;
  }

  // The suite's list export; the user's last choice is kept in the picker's own folder.
  void SendList() {
    if (BRW1.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &win.control("?BROWSE:1");
    p.Rows = [this] { return BRW1.ExportRows(true); };
    p.HeaderText = "Accounts Payable Vendors";
    p.Module = "KLVAP";
    p.SortOrder = BRW1.CurrentOrder();
    p.SettingsFolder = "\\Brintacor\\AP Vendor Select";
    klvdata_lib::SENDTO_WINDOW(p);
  }

  // The list's pop-up menu exports the list too.
  Level TakeEvent() override {
    const std::string f(win.field());
    if (win.event() == Event::AlertKey && f == "?BROWSE:1" && win.keycode() == Key::MouseRight) {
      const std::string item = BRW1.Records() == 0 ? "~Send List Contents To..." : "Send List Contents To...";
      if (klv::ui::popup(item) == 1) SendList();
      return Level::Notify;
    }
    return BrowseWindow::TakeEvent();
  }

  Level TakeAccepted() override {
    if (window->field() == "?HELP") {
      window->press_key(Key::F1);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void BrowseAPVendorAlias() {
  AliasBrowse thisWindow;
  thisWindow.Request = GLOBALREQUEST;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
