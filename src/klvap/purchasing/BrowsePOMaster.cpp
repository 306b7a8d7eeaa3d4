// The purchase order picker: purchase orders or subcontract commitments by REPORTFILTER,
// the chosen one left in the buffer when the caller selects.
#include "klvap/purchasing/BrowsePOMaster.hpp"

#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::ui::ControlKind;
using klv::ui::Level;

struct POPicker : klv::abc::BrowseWindow {
  POPicker() : klv::abc::BrowseWindow(win) {}
  klv::ui::Window win;
  klv::abc::BrowseClass brw{*this, "?List", POMASTER};
  klv::rt::Text<15> Locator;
  bool Commitments = false;

  Level Init() override {
    Request = GLOBALREQUEST;
    Commitments = klv::rt::clip(REPORTFILTER) != "PO";
    if (auto l = BrowseWindow::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    OpenFile(POMASTER);
    OpenFile(APVENDOR);
    win.title = Commitments ? "Select a Subcontract Commitment" : "Select a Purchase Order";
    win.help = "html/AP_POReconciliation.htm#select_purchase_order";
    const bool selecting = Request == SelectRecord;
    win.add(ControlKind::Prompt, "?Locator:Prompt", Commitments ? "Commitment" : "PO Number").place(4, 6, 50, 10);
    win.add(ControlKind::Entry, "?Locator").bind(klv::rt::ref(Locator)).pict("@s15").place(56, 4, 80, 12);
    win.add(ControlKind::List, "?List")
        .list_format("70L(2)|M~Number~@s15@124L(2)|M~Vendor~@s50@50R(2)|M~Date~C(0)@d1b@50L(2)|M~Job~@s10@"
                     "64R(2)|M~Amount~@n-15.2@40C|M~Reconciled~@s3@")
        .place(4, 20, 440, 180);
    if (selecting) win.add(ControlKind::Button, "?Select", "&Select").place(344, 206, 48, 14);
    win.add(ControlKind::Button, "?Close", "Close").place(396, 206, 48, 14);
    win.place.width = 448;
    win.place.height = 226;
    brw.AddSortOrder(POMASTER.KeyPONumber);
    brw.SetFilter(Commitments ? "(POM:SubCommitment)" : "(~POM:SubCommitment)");
    brw.AddLocator(klv::abc::LocatorKind::Incremental, "POM:PONumber", "?Locator", klv::rt::ref(Locator));
    brw.AddField("POM:PONumber");
    brw.AddField([] {
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
      return klv::rt::Value(APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? klv::rt::clip(APV.VendorName)
                                                                   : std::to_string(POM.VendorID));
    });
    brw.AddField("POM:IssueDate");
    brw.AddField("POM:DefaultJob");
    brw.AddField("POM:POAmount");
    brw.AddField([] { return klv::rt::Value(POM.Reconciled == 2 ? "Yes" : ""); });
    if (selecting) brw.SelectControl = "?Select";
    brw.CloseControl = "?Close";
    AddBrowse(brw);
    window = &win;
    Open();
    return Level::Benign;
  }
};

}  // namespace

void BrowsePOMaster() {
  DECIMALVARIABLE = std::string_view("99.99");
  POPicker picker;
  GLOBALRESPONSE = picker.Run();
  if (GLOBALRESPONSE == RequestCompleted) DECIMALVARIABLE = POM.POID;
}

}  // namespace klvap
