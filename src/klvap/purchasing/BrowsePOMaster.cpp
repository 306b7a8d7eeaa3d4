// The purchase order browse "Purchase Orders": every purchase order and subcontract
// commitment with its reconciliation status and what remains open, tags kept in TAGQUE,
// the add and change rules around the order forms, the print questions, the user's list
// format and the "Repetitive Insert" setting. Opened to select, it is the purchase order
// picker of the invoice forms (REPORTFILTER "PO" or "Commitment").
#include "klvap/purchasing/BrowsePOMaster.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/purchasing/LimitPrintPOs.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/SelectPOType.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
namespace pm = purchasing;
using klv::abc::BrowseRow;

constexpr const char* kListFormat =
    "10L(2)|*J@s1@10L(12)|*J@n3@10L(12)|*J@n3b@80L(2)|M*~PO Number~L(1)@s15@27R(1)M*~ID~L(1)@n_6b@"
    "125L(2)|M*~Vendor Name~L(1)@s35@41R(2)|*~Issue Date~L(1)@d1b@54L(2)|M*~Job~L(1)@s10@"
    "52R(2)|*~Amount~L(1)@n-14.2@88R(2)|*~Remaining~L(1)@n-21.2@";

constexpr const char* kListName = "BrowsePOMaster";
constexpr const char* kShowCaptions[3] = {"Show All", "Showing Tagged", "Showing UnTagged"};

std::string SetupIni() { return clip(INIPATH) + "/KLSetup.ini"; }

// The status icon of column 2 for POM:Reconciled (icons numbered from 1 in the list's
// icon list): partial and full with an invoice, partial and full with a packing slip.
klv::rt::Long StatusIcon(klv::rt::Long reconciled) {
  switch (reconciled) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 6;
    case 4: return 5;
    default: return 3;
  }
}

struct POBrowse;

struct POList : klv::abc::BrowseClass {
  POList(POBrowse& o);
  POBrowse& owner;
  void SetQueueRecord(BrowseRow& row) override;
};

struct POBrowse : klv::abc::BrowseWindow {
  POBrowse() : klv::abc::BrowseWindow(win) {}
  klv::ui::Window win{"Purchase Orders"};
  POList brw{*this};
  klv::rt::Text<20> Locator{};
  klv::rt::Text<20> LOC_RecordCountDisplay{};
  klv::rt::Byte LookupFilter = 0;
  klv::rt::Byte LOC_Reconciled0 = 0;
  klv::rt::Byte LOC_Reconciled1 = 1;
  klv::rt::Byte ShowFullyReconciled = 0;
  klv::rt::Byte RemainingNegative = 0;
  klv::rt::Text<1> TagStr{};
  klv::rt::Decimal<11, 2> LOC_OpenAmount{};
  std::string DefaultListFormat;

  // What remains open on the order in the buffer: shown as 0 when reconciled beyond its
  // amount, unless the negative difference is asked for.
  klv::rt::Decimal<11, 2> OpenAmount() const {
    klv::rt::Decimal<11, 2> open = POM.POAmount;
    open -= POM.AmountReconciled;
    if (RemainingNegative == 0 && open.to_double() < 0) open = 0;
    return open;
  }

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    StartWindow(*this, win, {kListName, "html/PO_Enter_Purchase_Orders.htm", "Po.ico"});
    const bool selecting = Request == SelectRecord;
    if (selecting) {
      const std::string filter = clip(REPORTFILTER);
      LookupFilter = filter == "PO" ? 1 : filter == "Commitment" ? 2 : 0;
      // The caller reads this value as "nothing chosen" until a row is selected.
      DECIMALVARIABLE = std::string_view("99.99");
    }
    auto& names = klv::rt::Bindings::current();
    names.bind("LookupFilter", klv::rt::ref(LookupFilter));
    names.bind("LOC:Reconciled0", klv::rt::ref(LOC_Reconciled0));
    names.bind("LOC:Reconciled1", klv::rt::ref(LOC_Reconciled1));
    names.bind("TagStr", klv::rt::ref(TagStr));
    names.bind("LOC:OpenAmount", klv::rt::ref(LOC_OpenAmount));
    OpenFile(POMASTER);
    OpenFile(APVENDOR);
    OpenFile(APINVB);
    OpenFile(LBFMT);
    Layout(selecting);

    const char* filter =
        "(LookupFilter=0 OR (LookupFilter=1 and POM:SubCommitment NOT=1) OR (LookupFilter=2 and "
        "POM:SubCommitment=1))";
    brw.AddSortOrder(POMASTER.KeyPONumber);
    brw.SetFilter(filter);
    brw.AddLocator(LocatorKind::Incremental, "POM:PONumber", "?POLocator", klv::rt::ref(Locator));
    brw.AddResetField(klv::rt::ref(ShowFullyReconciled));
    brw.AddSortOrder(POMASTER.KeyRecTFPONum);
    brw.AddRange("POM:RecTF", klv::rt::ref(LOC_Reconciled0));
    brw.SetFilter(filter);
    brw.AddLocator(LocatorKind::Incremental, "POM:PONumber", "?POLocator", klv::rt::ref(Locator));
    brw.AddResetField(klv::rt::ref(ShowFullyReconciled));
    brw.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"POM:VendorID"});
    brw.AddField([this] {
      TagStr = brw.IsTagged(klv::rt::Value(POM.POID)) ? "*" : "";
      return klv::rt::Value(TagStr.clipped());
    });
    brw.AddField("POM:Reconciled");
    brw.AddField("POM:Attachments");
    brw.AddField("POM:PONumber");
    brw.AddField("POM:VendorID");
    brw.AddField("APV:VendorName");
    brw.AddField("POM:IssueDate");
    brw.AddField("POM:DefaultJob");
    brw.AddField("POM:POAmount");
    brw.AddField([this] {
      LOC_OpenAmount = OpenAmount();
      return klv::rt::Value(LOC_OpenAmount);
    });
    brw.SetColumnOrder(1, "");
    brw.SetColumnOrder(10, [this] { return klv::rt::Value(OpenAmount()); });
    brw.SetTagging("POM:POID", POMASTER.KeyPOID, 1, 4, 3);
    brw.SetTagQueue(TAGQUE, &TagRow::TAGID);
    brw.GreenBarColour = GLO::ListBoxGreenBar;
    brw.RecordCounts = GLO::RecordCounts != 0;
    brw.RecordCountDisplay = klv::rt::ref(LOC_RecordCountDisplay);
    brw.RecordCountPicture = "@n20";
    brw.SelectControl = "?Select:2";
    brw.CloseControl = "?Close";
    brw.SendToControl = "?SendTo";
    brw.SendToProcedure = [this] { SendList(); };
    brw.UpdateProcedure = [this](int request) { return Dispatch(request); };
    brw.Request = Request;
    AddBrowse(brw);

    MOD_Reinsert() = klv::rt::IniFile(SetupIni()).get("Brintacor Kelvora", "MOD:Reinsert", "1") == "0" ? 0 : 1;
    LoadListFormat();
    if (GENERIC) {
      auto& f = win.control("?Browse:1").format;
      if (f.columns.size() > 7) f.columns[7].width = 0;
    }
    LoadVendorQueue();
    TAGQUE.free();
    brw.TagDisplay = 0;
    Open();
    // The window starts without the fully reconciled orders.
    brw.SetSort(2, true);
    win.select("?Browse:1");
    return Level::Benign;
  }

  static klv::rt::Byte& MOD_Reinsert() { return pm::MOD::Reinsert; }

  void Layout(bool selecting) {
    win.add(ControlKind::String, "?LOC:RecordCountDisplay")
        .bind(klv::rt::ref(LOC_RecordCountDisplay))
        .pict("@s20")
        .place(6, 4, 90, 10)
        .hidden = GLO::RecordCounts == 0;
    auto& list = win.add(ControlKind::List, "?Browse:1").list_format(kListFormat).place(6, 16, 548, 190);
    list.icons = {"~FULL.ICO", "~PARTIAL.ICO", "~checkoff.ico", "~checkon.ico", "~fullg.ico", "~partialg.ico"};
    list.alert(Key::Space);
    list.alert(Key::Insert);
    list.alert(Key::MouseRight);
    win.add(ControlKind::Prompt, "?POLocator:Prompt", "Locate PO Number:").place(6, 212, 64, 10);
    win.add(ControlKind::Entry, "?POLocator").bind(klv::rt::ref(Locator)).pict("@s20").place(72, 210, 80, 12);
    auto& reset = win.add(ControlKind::Button, "?ResetList").tip_text("Reset column widths").place(156, 209, 14, 14);
    reset.icon = "ResetList.ico";
    auto& search = win.add(ControlKind::Button, "?Search").tip_text("Search").place(172, 209, 14, 14);
    search.icon = "Lookup.ico";
    search.disabled = !IsLinked("SearchPOMaster");
    win.add(ControlKind::Check, "?ShowFullyReconciled", "Show Fully Reconciled POs")
        .bind(klv::rt::ref(ShowFullyReconciled))
        .place(194, 208, 110, 10);
    win.add(ControlKind::Check, "?RemainingNegative", "Overreconciled POs Show Negative Remaining")
        .bind(klv::rt::ref(RemainingNegative))
        .place(194, 219, 170, 10);
    win.add(ControlKind::Button, "?DASREVTAG", "&Rev tags").place(390, 210, 50, 14);
    win.add(ControlKind::Button, "?DASSHOWTAG", "sho&W tags").place(444, 210, 60, 14);
    win.add(ControlKind::Button, "?SendTo").tip_text("Send List Contents To...").place(508, 210, 46, 14).icon =
        "sendto.ico";
    win.add(ControlKind::Button, "?DASTAG", "&Tag").place(6, 234, 40, 14);
    win.add(ControlKind::Button, "?DASTAGALL", "Tag &all").place(48, 234, 40, 14);
    win.add(ControlKind::Button, "?DASUNTAGALL", "&Untag all").place(90, 234, 44, 14);
    win.add(ControlKind::Button, "?Duplicate", "&Duplicate").place(136, 234, 46, 14).disabled =
        !IsLinked("DuplicatePO");
    win.add(ControlKind::Check, "?MOD:Reinsert", "Repetitive Insert")
        .bind(klv::rt::ref(pm::MOD::Reinsert))
        .place(190, 236, 80, 10);
    auto& select = win.add(ControlKind::Button, "?Select:2", "&Select").place(300, 234, 46, 14);
    select.hidden = !selecting;
    win.add(ControlKind::Button, "?Insert:3", "&Add").hot_key(Key::AltI).place(350, 234, 46, 14);
    win.add(ControlKind::Button, "?Change:3", "&Change").place(400, 234, 46, 14);
    win.add(ControlKind::Button, "?Delete:3", "&Delete").place(450, 234, 46, 14).disabled =
        !IsLinked("DeletePOMaster");
    win.add(ControlKind::Button, "?Print", "&Generate POs").alert(Key::MouseRight).place(6, 252, 62, 14);
    win.add(ControlKind::Button, "?PrintBlankPO", "Print &Blank PO").place(70, 252, 62, 14).disabled =
        !IsLinked("ConfirmBlankPO");
    win.add(ControlKind::Button, "?Import", "I&mport ").place(134, 252, 44, 14).disabled = !IsLinked("ImportPOMaster");
    win.add(ControlKind::Button, "?Export", "E&xport Tagged").place(180, 252, 58, 14).disabled = !IsLinked("ExportPO");
    win.add(ControlKind::Button, "?Reconcile", "Reconcile/Unreconcile").place(240, 252, 84, 14).disabled =
        !IsLinked("ReconcilePOMaster");
    win.add(ControlKind::Button, "?Training").tip_text("Play training video").place(450, 252, 14, 14).icon =
        "training.ico";
    win.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10).place(466, 252, 44, 14);
    win.add(ControlKind::Button, "?Help", "Help").place(512, 252, 42, 14);
    // The legend of the status icons.
    win.add(ControlKind::Prompt, "?LegendTitle", "Reconciliation").place(6, 272, 56, 9);
    win.add(ControlKind::Prompt, "?LegendTitle2", "Status Icons:").place(6, 281, 56, 9);
    win.add(ControlKind::Image, "?IconPartialSlip").place(66, 272, 10, 10).icon = "partialg.ico";
    win.add(ControlKind::Image, "?IconFullSlip").place(78, 272, 10, 10).icon = "fullg.ico";
    win.add(ControlKind::Prompt, "?LegendSlip", "Partial with Packing Slip").place(92, 272, 90, 9);
    win.add(ControlKind::Prompt, "?LegendSlip2", "Full with Packing Slip").place(92, 281, 90, 9);
    win.add(ControlKind::Image, "?IconPartialInvoice").place(188, 272, 10, 10).icon = "partial.ico";
    win.add(ControlKind::Image, "?IconFullInvoice").place(200, 272, 10, 10).icon = "full.ico";
    win.add(ControlKind::Prompt, "?LegendInvoice", "Partial with Invoice").place(214, 272, 90, 9);
    win.add(ControlKind::Prompt, "?LegendInvoice2", "Full with Invoice").place(214, 281, 90, 9);
    win.alert(Key::F2);
    win.place.width = 560;
    win.place.height = 294;
  }

  // The update dispatch: the purchase order form or, for a subcontract commitment, the
  // commitment form.
  int Dispatch(int request) {
    if (Request == ViewRecord) return RequestCancelled;
    GLOBALREQUEST = request;
    if (clip(pm::POType) == "P") {
      UpdatePOMaster();
      return GLOBALRESPONSE;
    }
    GLOBALRESPONSE = RequestCancelled;
    OpenLinked("UpdatePOMasterCommitment", "The subcontract commitment form");
    return GLOBALRESPONSE;
  }

  // Add: a record left with POID 0 goes first; then the kind of commitment.
  void Add() {
    if (Request == ViewRecord) return;
    {
      klv::abc::BufferGuard keep(POM);
      POMASTER.clear();
      POM.POID = 0;
      if (POMASTER.get(POMASTER.KeyPOID) == 0 && POM.POID == 0 && POMASTER.remove() == 0) brw.ResetQueue(true);
    }
    if (GENERIC) {
      pm::POType = "P";
    } else {
      pm::POType = "";
      SelectPOType();
      if (clip(pm::POType).empty()) return;
    }
    brw.Ask(InsertRecord);
  }

  // Whether an invoice not yet posted reconciles the order.
  static bool InUnpostedInvoice(klv::rt::Long poid) {
    klv::abc::BufferGuard keep(APIB);
    APINVB.clear();
    if (APINVB.set() != 0) return false;
    while (APINVB.next() == 0)
      if (static_cast<klv::rt::Long>(APIB.POID) == poid) return true;
    return false;
  }

  // Change: the order may be only viewed while an unposted invoice reconciles it; a
  // reconciled order asks first.
  void Change() {
    if (brw.Selected() == 0 || !brw.TakeNewSelection()) return;
    pm::MOD::ViewOnly = 0;
    if (InUnpostedInvoice(POM.POID)) {
      if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
      klv::ui::message(
          "This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase Order can be "
          "viewed, but it cannot be edited until the A/P Invoice is either posted or deleted.",
          "Purchase Order Being Reconciled", MessageIcon::Information);
      pm::MOD::ViewOnly = 1;
    } else if (POM.Reconciled == 2) {
      if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
      const int choice = klv::ui::message(
          "This purchase order has been fully reconciled.  Are you sure you wish to edit the purchase order at this "
          "time?",
          "Purchase Order Fully Reconciled", MessageIcon::Question, "&View Only|&Edit|&Cancel");
      if (choice == 1) pm::MOD::ViewOnly = 1;
      if (choice != 1 && choice != 2) return;
    } else if (POM.Reconciled == 1) {
      const int choice = klv::ui::message(
          "This purchase order has been partially reconciled.  Are you sure you wish to edit the purchase order at "
          "this time?",
          "Purchase Order Partially Reconciled", MessageIcon::Question, "&Yes|&No");
      if (choice != 1) return;
    }
    pm::POType = POM.SubCommitment == 1 ? "S" : "P";
    brw.Ask(ChangeRecord);
  }

  // The search window; the order taken there becomes the highlighted row.
  void Search() {
    pm::MOD::SearchPOID = 0;
    pm::MOD::SearchShowReconciled = ShowFullyReconciled;
    OpenLinked("SearchPOMaster", "The purchase order search");
    if (pm::MOD::SearchPOID == 0) return;
    POMASTER.clear();
    POM.POID = pm::MOD::SearchPOID;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) return;
    brw.ResetFromFile();
    win.display();
  }

  void PrintOne(klv::rt::Long poid) {
    DECIMALVARIABLE = poid;
    PrintPurchaseOrderServer();
  }

  // Generate POs: the tagged orders, the highlighted one or the limit screen.
  void GeneratePOs() {
    if (brw.Selected() != 0) brw.TakeNewSelection();
    if (TAGQUE.records() != 0) {
      const int choice = klv::ui::message(
          "Would you like to print the tagged Purchase Orders,|or print Purchase Orders using a Limit Screen?",
          "Select Printing Preference", MessageIcon::Question, "&Tagged|&Limit Screen|&Cancel");
      if (choice == 1) {
        std::vector<klv::rt::Long> ids;
        for (const TagRow* r : TAGQUE.rows()) ids.push_back(r->TAGID);
        for (klv::rt::Long id : ids) {
          POMASTER.clear();
          POM.POID = id;
          if (POMASTER.get(POMASTER.KeyPOID) == 0) PrintOne(POM.POID);
        }
      } else if (choice == 2) {
        LimitPrintPOs();
      }
    } else {
      const int choice = klv::ui::message(
          "Would you like to print the highlighted Purchase Order,|or print Purchase Orders using a Limit Screen?",
          "Select Printing Preference", MessageIcon::Question, "&Highlighted|&Limit Screen|&Cancel");
      if (choice == 1 && brw.Selected() != 0)
        PrintOne(POM.POID);
      else if (choice == 2)
        LimitPrintPOs();
    }
    if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
    brw.ResetQueue(true);
    win.display();
  }

  // Tag all and Rev tags work on every record of the view, whatever rows are shown.
  template <class F>
  void OverWholeView(F&& f) {
    const int mode = brw.TagDisplay;
    brw.TagDisplay = 0;
    brw.ResetQueue(true);
    f();
    brw.TagDisplay = mode;
    brw.ResetQueue(true);
  }

  void ReverseTags() {
    OverWholeView([this] {
      std::vector<klv::rt::Value> before = brw.Tagged();
      brw.ReverseTags();
      // Tags of records outside the view go.
      for (const auto& id : before)
        if (brw.Tags().Has(id)) brw.Tags().Remove(id);
    });
  }

  void ToggleHighlighted() {
    if (brw.Selected() == 0 || !brw.TakeNewSelection()) return;
    brw.ToggleTag();
    brw.ResetQueue(true);
  }

  void CycleShowTags() {
    brw.TagDisplay = (brw.TagDisplay + 1) % 3;
    auto& b = win.control("?DASSHOWTAG");
    b.text = kShowCaptions[brw.TagDisplay];
    b.tip = kShowCaptions[brw.TagDisplay];
    brw.ResetQueue(true);
  }

  void LoadListFormat() {
    auto& list = win.control("?Browse:1");
    DefaultListFormat = list.format_text();
    if (!PRESERVEWINDOWLOCATIONS) {
      win.control("?ResetList").hidden = true;
      return;
    }
    LBFMT.clear();
    LBF.UserID = USERID;
    LBF.ListBox = kListName;
    if (LBFMT.get(LBFMT.KeyUserListBox) == 0 && clip(LBF.Format) != DefaultListFormat) list.set_format(clip(LBF.Format));
  }

  void SaveListFormat() {
    if (!PRESERVEWINDOWLOCATIONS) return;
    LBFMT.clear();
    LBF.UserID = USERID;
    LBF.ListBox = kListName;
    const bool found = LBFMT.get(LBFMT.KeyUserListBox) == 0;
    LBF.Format = win.control("?Browse:1").format_text();
    if (found ? LBFMT.put() != 0 : LBFMT.add() != 0)
      klv::ui::message(LBFMT.error() + (found ? " Saving LBFmt" : " Inserting LBFmt"));
  }

  void SendList() {
    if (brw.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &win.control("?Browse:1");
    p.Rows = [this] { return brw.ExportRows(true); };
    p.HeaderText = "Purchase Orders";
    p.Module = "KLVAP";
    p.SortOrder = brw.CurrentOrder();
    p.SettingsFolder = "\\Brintacor\\Purchase Order Browse";  // under APPDATAFOLDER
    klvdata_lib::SENDTO_WINDOW(p);
  }

  Level TakeEvent() override {
    const Event e = win.event();
    const std::string f(win.field());
    if ((e == Event::AlertKey || e == Event::PreAlertKey) && f == "?Browse:1" && win.keycode() == Key::Insert) {
      if (e == Event::AlertKey) win.post(Event::Accepted, "?Insert:3");
      return Level::Notify;
    }
    // Space tags the highlighted row; it never reaches the list's locator.
    if ((e == Event::AlertKey || e == Event::PreAlertKey) && f == "?Browse:1" && win.keycode() == Key::Space) {
      if (e == Event::AlertKey) ToggleHighlighted();
      win.cycle();
      return Level::Notify;
    }
    if (e == Event::AlertKey && f == "?Browse:1" && win.keycode() == Key::MouseRight) {
      if (klv::ui::popup(brw.Records() == 0 ? "~Send List Contents To..." : "Send List Contents To...") == 1) SendList();
      return Level::Notify;
    }
    if (e == Event::AlertKey && win.keycode() == Key::F2) {
      if (!win.control("?Search").disabled) win.post(Event::Accepted, "?Search");
      return Level::Notify;
    }
    if (e == Event::AlertKey && f == "?Print" && win.keycode() == Key::MouseRight) {
      const int choice =
          klv::ui::popup("&Preview the Report to Screen|Print Report Directly to Default Printer|Cancel");
      if (choice == 2) GLO::PrintPreview = 0;
      if (choice == 1 || choice == 2) GeneratePOs();
      return Level::Notify;
    }
    // A double click on a row changes it, through the same rules as the button.
    if (e == Event::Accepted && f == "?Browse:1" && Request != SelectRecord) {
      Change();
      return Level::Notify;
    }
    if (e == Event::CloseWindow || e == Event::CloseDown) {
      (void)klv::rt::IniFile(SetupIni()).put("Brintacor Kelvora", "MOD:Reinsert", std::to_string(pm::MOD::Reinsert));
      if (e == Event::CloseWindow) SaveListFormat();
    }
    const Level l = BrowseWindow::TakeEvent();
    if ((e == Event::Accepted || e == Event::NewSelection) && f == "?ShowFullyReconciled") {
      win.update(f);
      brw.SetSort(ShowFullyReconciled == 1 ? 1 : 2, true);
      win.display();
    }
    if ((e == Event::Accepted || e == Event::NewSelection) && f == "?RemainingNegative") {
      win.update(f);
      brw.ResetQueue(true);
      win.display();
    }
    return l;
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Insert:3") {
      Add();
      return Level::Notify;
    }
    if (f == "?Change:3") {
      if (Request != ViewRecord) Change();
      return Level::Notify;
    }
    if (f == "?DASTAG") {
      ToggleHighlighted();
      win.select("?Browse:1");
      return Level::Notify;
    }
    if (f == "?DASTAGALL") {
      OverWholeView([this] {
        brw.UntagAll();
        brw.TagAll();
      });
      win.select("?Browse:1");
      return Level::Notify;
    }
    if (f == "?DASUNTAGALL") {
      brw.UntagAll();
      brw.ResetQueue(true);
      win.select("?Browse:1");
      return Level::Notify;
    }
    if (f == "?DASREVTAG") {
      ReverseTags();
      win.select("?Browse:1");
      return Level::Notify;
    }
    if (f == "?DASSHOWTAG") {
      CycleShowTags();
      win.select("?Browse:1");
      return Level::Notify;
    }
    if (f == "?ResetList") {
      if (!DefaultListFormat.empty()) win.control("?Browse:1").set_format(DefaultListFormat);
      win.display();
      return Level::Notify;
    }
    if (f == "?Print") {
      GeneratePOs();
      return Level::Notify;
    }
    if (f == "?Export") {
      if (TAGQUE.records() == 0) {
        klv::ui::message("No purchase orders are tagged for export.", "No Tagged POs", MessageIcon::Exclamation);
        return Level::Notify;
      }
      OpenLinked("ExportPO", "The purchase order export");
      brw.ResetQueue(true);
      return Level::Notify;
    }
    if (f == "?PrintBlankPO") {
      pm::MOD::AssignPONumber = 0;
      pm::MOD::AssignedPONumber = "";
      OpenLinked("ConfirmBlankPO", "The blank purchase order");
      return Level::Notify;
    }
    struct Linked {
      const char* equate;
      const char* name;
      const char* what;
    };
    if (f == "?Search") {
      Search();
      return Level::Notify;
    }
    for (const Linked& l : {Linked{"?Import", "ImportPOMaster", "The purchase order import"},
                            Linked{"?Duplicate", "DuplicatePO", "The duplication of purchase orders"},
                            Linked{"?Delete:3", "DeletePOMaster", "The deletion of purchase orders"},
                            Linked{"?Reconcile", "ReconcilePOMaster", "The reconciliation of purchase orders"}}) {
      if (f == l.equate) {
        if (Request != ViewRecord) {
          // The actions work on the highlighted order in the buffer (none: POID 0).
          if (brw.Records() == 0 || brw.Selected() == 0 || !brw.TakeNewSelection()) {
            POMASTER.clear();
            POM.POID = 0;
          }
          pm::MOD::DuplicateConfirmed = 0;
          OpenLinked(l.name, l.what);
        }
        // A copy made is in the buffer: the list moves to it.
        if (f == "?Duplicate" && pm::MOD::DuplicateConfirmed == 1)
          brw.ResetFromFile();
        else
          brw.ResetQueue(true);
        win.display();
        return Level::Notify;
      }
    }
    if (f == "?Training") {
      klvmisc::PLAYTRAINING("POEnt");
      return Level::Notify;
    }
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }

  Level Kill() override {
    TAGQUE.free();
    return BrowseWindow::Kill();
  }
};

POList::POList(POBrowse& o) : BrowseClass(o, "?Browse:1", POMASTER), owner(o) {}

// The status icon, and a fully reconciled order in grey (silver when highlighted).
void POList::SetQueueRecord(BrowseRow& row) {
  BrowseClass::SetQueueRecord(row);
  if (row.icons.size() > 1) row.icons[1] = StatusIcon(POM.Reconciled);
  if (row.icons.size() > 2) row.icons[2] = 0;
  if (POM.Reconciled == 2)
    for (auto& c : row.colours) {
      c[0] = 0x808080;
      c[2] = 0xC0C0C0;
    }
}

}  // namespace

void BrowsePOMaster() {
  POBrowse thisWindow;
  const bool selecting = GLOBALREQUEST == SelectRecord;
  GLOBALRESPONSE = thisWindow.Run();
  if (selecting && GLOBALRESPONSE == RequestCompleted) DECIMALVARIABLE = POM.POID;
}

}  // namespace klvap
