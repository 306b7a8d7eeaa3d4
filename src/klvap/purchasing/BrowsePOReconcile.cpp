// The receiving browse: the orders of POM:KeySortPONumber (the fully reconciled ones are not
// in that key) with vendor, amounts and what remains, the locator on the sort number, and
// the packing slip window for the highlighted order.
#include "klvap/purchasing/BrowsePOReconcile.hpp"

#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/UpdatePOReconcile.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using klv::rt::Dec;

// The columns run in the order of the AddField calls in Init, so a column added, dropped or moved
// here needs the same change there and in the column numbers Init uses.
constexpr const char* kReconcileListFormat =
    "27R(2)|M~ID~L(1)@n_6@125L(2)|M~Vendor Name~@s35@54L(2)|M~PO Number~@s12@41R(2)|M~Issue Date~L(1)@d1b@"
    "44L(2)|M~Job~@s10@56R(2)|M~Amount~L(1)@n-14.2b@60R(2)|M~Remaining~L(1)@n-21.2b@";

// What remains of the order in the buffer: its amount and freight less what invoices
// reconciled.
klv::rt::Decimal<11, 2> Remaining() {
  // Works on whatever order POM holds, so the record has to be loaded first. An amount of 1,000.00
  // with 50.00 freight and 400.00 reconciled leaves 650.00; more reconciled than ordered gives a
  // negative figure.
  return Dec(POM.POAmount) + Dec(POM.FreightAmount) - Dec(POM.AmountReconciled);
}

// Init builds the list and its controls, TakeAccepted sends the button to Reconcile, and Reconcile
// opens the packing slip window and refills the list. Request, taken from GLOBALREQUEST at the
// start, decides whether reconciling is allowed at all.
struct ReceivingBrowse : klv::abc::BrowseWindow {
  ReceivingBrowse() : klv::abc::BrowseWindow(w) {}
  klv::ui::Window w{"Receive Purchase Orders"};
  klv::abc::BrowseClass brw{*this, "?List", POMASTER};
  KeyboardNavigator Navigator;
  klv::rt::Text<20> Locator;
  klv::rt::Text<20> RecordCountDisplay;
  klv::rt::Decimal<11, 2> LOC_Remaining;

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"BrowsePOReconcile", "html/PO_Reconcile_Purchase_Orders.htm", "Po.ico"});
    OpenRelated(JCCOST);
    OpenFile(PODETAIL);
    OpenFile(POMASTER);
    OpenFile(APVENDOR);

    w.add(ControlKind::String, "?RecordCount").bind(ref(RecordCountDisplay)).pict("@s20").place(6, 4, 90, 10).hidden =
        GLO::RecordCounts == 0;
    auto& list = w.add(ControlKind::List, "?List").list_format(kReconcileListFormat).place(6, 16, 400, 180);
    // The job column is closed rather than removed: its 44 units go to the vendor name, which
    // grows from 125 to 169. The job field is still added below, so the columns after it keep
    // their positions. These indexes count from 0.
    if (GENERIC) {
      auto& f = list.format;
      f.columns[1].width += f.columns[4].width;
      f.columns[4].width = 0;
    }
    w.add(ControlKind::Prompt, "?Locator:Prompt", "Locate PO Number:").place(6, 202, 64, 10);
    w.add(ControlKind::Entry, "?POLocator").bind(ref(Locator)).pict("@s20").place(72, 200, 80, 12);
    w.add(ControlKind::Button, "?Reconcile", "&Reconcile").place(220, 200, 60, 14).disabled = Request == ViewRecord;
    w.add(ControlKind::Button, "?Close", "Close").place(298, 200, 52, 14);
    w.add(ControlKind::Button, "?Help", "Help").place(354, 200, 52, 14);
    w.place.width = 412;
    w.place.height = 220;
    w.alert(Key::F10);

    brw.AddSortOrder(POMASTER.KeySortPONumber);
    // Fully reconciled orders have a blank sort number: the sort key leaves them out.
    brw.SetFilter("POM:SortPONumber <> ''");
    brw.AddLocator(LocatorKind::Incremental, "POM:SortPONumber", "?POLocator", ref(Locator));
    brw.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"POM:VendorID"});
    brw.AddField("POM:VendorID");
    brw.AddField("APV:VendorName");
    brw.AddField("POM:PONumber");
    brw.AddField("POM:IssueDate");
    brw.AddField("POM:DefaultJob");
    brw.AddField("POM:POAmount");
    // The remaining amount is not stored in the order, so it is worked out for each row from the
    // POM buffer.
    brw.AddField([this] {
      LOC_Remaining = Remaining();
      return klv::rt::Value(LOC_Remaining);
    });
    // Column 7 counts from 1 here: vendor ID, vendor name, PO number, issue date, job, amount,
    // remaining. With no field of its own to sort on, the column is given the same calculation
    // that fills it.
    brw.SetColumnOrder(7, [] { return klv::rt::Value(Remaining()); });
    brw.GreenBarColour = GLO::ListBoxGreenBar;
    brw.RecordCounts = GLO::RecordCounts == 1;
    brw.RecordCountDisplay = ref(RecordCountDisplay);
    brw.RecordCountPicture = "@n20";
    brw.CloseControl = "?Close";
    brw.Request = Request;
    AddBrowse(brw);
    // Paired with the Unregister in Kill, which has to run before this window object goes away.
    EasyAutoEntry().Register(w, "?POLocator", "BrowsePOReconcile");
    Open();
    Navigator.SetAlerts(0);
    w.select("?List");
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return BrowseWindow::Kill();
  }

  void Reconcile() {
    // The view check repeats the disabled state of the button, so the rule also holds if this is
    // called another way. An empty list or a row that cannot be taken ends here, before
    // GLOBALREQUEST is touched.
    if (Request == ViewRecord || brw.Selected() == 0 || !brw.TakeNewSelection()) return;
    // The request travels in a global, so it is set directly before the call.
    GLOBALREQUEST = ChangeRecord;
    UpdatePOReconcile();
    // Receiving can change what remains, or blank the sort number and so drop the order from the
    // filter; the rows are therefore read again.
    brw.ResetQueue(true);
  }

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    if (KeyPresses(w, Key::F10, "?Close")) return Level::Notify;
    // The locator entry hands the focus on to the list.
    if (w.event() == Event::Selected && std::string(w.field()) == "?POLocator") {
      w.select("?List");
      return Level::Notify;
    }
    return BrowseWindow::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Reconcile") {
      Reconcile();
      return Level::Notify;
    }
    if (f == "?Help") w.press_key(Key::F1);
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void BrowsePOReconcile() { RunForResponse<ReceivingBrowse>(); }

}  // namespace klvap
