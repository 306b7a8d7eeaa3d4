// The purchase order pick list: its window and four orders, the greyed fully reconciled
// rows, the change and delete rules around the purchase order form, and the giving back of
// what a deleted order holds.
#include "klvap/purchasing/PickPOMaster.hpp"

#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/purchasing/DeletePOMaster.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

namespace klvap {

namespace purchasing {

// Walks the order's lines by KeyPOID and stops at the first line that fails. Lines before it have
// already been released by then, so the caller must roll back on any text returned, as Delete
// does. An order without lines returns "" and changes nothing.
std::string GiveBackOpenAmounts(long poid) {
  for (const auto& line : klv::db::rows(klvdata::PODETAIL, klvdata::PODETAIL.KeyPOID, klv::rt::Long(poid)))
    if (std::string e = ReleaseOrderLine(line); !e.empty()) return e;
  return {};
}

}  // namespace purchasing

namespace {

using namespace klvap::window_names;
using klv::abc::BrowseRow;

// The columns stand in the order of the AddField calls in Init: vendor number and name under one
// "Vendor" heading, then order number, issue date, job and amount. Changing one order means
// changing the other.
constexpr const char* kPickListFormat =
    "[19R(2)|M*~ID~L(1)@n_6@140L(2)|M*~Name~@s35@](220)|M~Vendor~57L(2)|M*~PO Number~@s12@41R(2)|M*~Issue "
    "Date~L(1)@d1b@39L(2)|M*~Job~@s10@56R(2)|*~Amount~L(1)@n-14.2@";

constexpr klv::rt::Long kGrey = 0x808080;    // red, green and blue 128
constexpr klv::rt::Long kSilver = 0xC0C0C0;  // 192 each

void PickBeep() {
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
}

// Whether an invoice not yet posted reconciles the order.
bool InUnpostedInvoice(klv::rt::Long poid) {
  // The scan reads every invoice through the shared APIB buffer, so the guard holds that buffer
  // for the length of the function.
  const klv::abc::BufferGuard keep(APIB);
  // No key is used: the file is read from its start until an invoice carries this order's POID or
  // next() finds no more. The cost grows with the number of unposted invoices, which is why this
  // runs on a change or delete and not for each listed row.
  APINVB.clear();
  if (APINVB.set() != 0) return false;
  while (APINVB.next() == 0)
    if (static_cast<klv::rt::Long>(APIB.POID) == poid) return true;
  return false;
}

struct PickList;

struct PickPOList : klv::abc::BrowseClass {
  explicit PickPOList(klv::ui::WindowController& o) : BrowseClass(o, "?Browse:1", POMASTER) {}
  void SetQueueRecord(BrowseRow& row) override {
    // The base fills the row and its colours first; the override then replaces them, so the calls
    // cannot be swapped. Rows whose Reconciled is not 2 keep the base colours.
    BrowseClass::SetQueueRecord(row);
    if (POM.Reconciled != 2) return;
    // Entry 1 of each column's colours is kept, so the row background set by the base stays while
    // the other entries are replaced.
    for (auto& c : row.colours) c = {kGrey, c[1], kSilver, -1};
  }
};

struct PickList : klv::abc::BrowseWindow {
  PickList() : klv::abc::BrowseWindow(w) {}
  klv::ui::Window w{"Purchase Orders"};
  PickPOList brw{*this};
  klv::rt::Text<20> Locator;
  klv::rt::Byte ShowFullyReconciled = 0;

  Level Init() override {
    // Kept in a member because Form overwrites GLOBALREQUEST each time it opens the order form,
    // while Update and TakeEvent still need the caller's request.
    Request = GLOBALREQUEST;
    // Copied before the browse starts reading, since listing orders goes through the same POM
    // buffer and would replace the number the caller left there.
    const std::string preset = clip(POM.PONumber);
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"PickPOMaster", "html/PO_Enter_Purchase_Orders.htm", "Po.ico"});
    for (klv::db::File* f : std::initializer_list<klv::db::File*>{&POMASTER, &APVENDOR, &PODETAIL, &JCCOST, &INMASTER})
      OpenFile(*f);
    OpenRelated(APINVB);
    DECIMALVARIABLE = std::string_view("99.99");
    RebuildVendorQueue();

    const bool selecting = Request == SelectRecord;
    // The tabs choose the order; the list and its buttons lie over them.
    auto& sheet = w.add(ControlKind::Sheet, "?CurrentTab").place(4, 4, 428, 214);
    w.add(ControlKind::Tab, "?Tab:2", "by PO Number", &sheet);
    w.add(ControlKind::Tab, "?Tab:3", "by Vendor ID", &sheet);
    w.add(ControlKind::Entry, "?POLocator").bind(ref(Locator)).pict("@s20").place(8, 20, 80, 12);
    auto& list = w.add(ControlKind::List, "?Browse:1").list_format(kPickListFormat).place(8, 36, 420, 160);
    // The alerted Insert key reaches TakeEvent, which turns it into a press of the Add button.
    list.alert(Key::Insert);
    w.add(ControlKind::Button, "?Select:2", "&Select").place(186, 200, 46, 14).hidden = !selecting;
    w.add(ControlKind::Button, "?Insert:3", "&Add").place(236, 200, 46, 14);
    w.add(ControlKind::Button, "?Change:3", "&Change").tip_text("Change Highlighted PO").place(286, 200, 46, 14);
    w.add(ControlKind::Button, "?Delete:3", "&Delete").place(336, 200, 46, 14);
    w.add(ControlKind::Button, "?Close", "Close").place(336, 222, 46, 14);
    w.add(ControlKind::Button, "?Help", "Help").place(386, 222, 46, 14);
    w.add(ControlKind::Check, "?ShowFullyReconciled", "Show Fully Reconciled Purchase Orders")
        .bind(ref(ShowFullyReconciled))
        .place(8, 224, 160, 10);
    w.place.width = 436;
    w.place.height = 240;
    w.alert(Key::F10);

    // By number and by vendor, each without and with the fully reconciled orders (whose
    // sort number is blank and sort vendor 0).
    brw.AddSortOrder(POMASTER.KeySortPONumber);
    brw.SetFilter("POM:SortPONumber <> ''");
    brw.AddLocator(LocatorKind::Incremental, "POM:SortPONumber", "?POLocator", ref(Locator));
    brw.AddSortOrder(POMASTER.KeyPONumber);
    brw.AddLocator(LocatorKind::Step, "POM:PONumber");
    brw.AddSortOrder(POMASTER.KeySortVendorID);
    brw.SetFilter("POM:SortVendorID <> 0");
    brw.AddLocator(LocatorKind::Incremental, "POM:SortVendorID", "?POLocator", ref(Locator));
    brw.AddSortOrder(POMASTER.KeyVendorID);
    brw.AddLocator(LocatorKind::Step, "POM:VendorID");
    brw.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"POM:VendorID"});
    for (const char* f : {"POM:VendorID", "APV:VendorName", "POM:PONumber", "POM:IssueDate", "POM:DefaultJob",
                          "POM:POAmount"})
      brw.AddField(f);
    brw.GreenBarColour = GLO::ListBoxGreenBar;
    brw.SelectControl = "?Select:2";
    brw.CloseControl = "?Close";
    brw.Request = Request;
    if (Request != ViewRecord) {
      // In view mode the three buttons are not tied to the browse, and Update refuses every
      // request as well.
      brw.InsertControl = "?Insert:3";
      brw.ChangeControl = "?Change:3";
      brw.DeleteControl = "?Delete:3";
    }
    brw.UpdateProcedure = [this](int request) { return Update(request); };
    AddBrowse(brw);
    if (GENERIC) {
      auto& f = list.format;
      if (f.columns.size() > 5) f.columns[5].header = "";
    }
    EasyAutoEntry().Register(w, "?POLocator", "PickPOMaster");
    Open();
    // The tab and check box decide the order from the start: with the first tab in front and the
    // box empty this gives order 1.
    ChooseOrder();
    // A caller that picks starts the list at the number it holds.
    if (selecting && !preset.empty()) brw.Locate(klv::rt::Value(preset));
    w.select("?Browse:1");
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    DECIMALVARIABLE = 0;
    return BrowseWindow::Kill();
  }

  // Adds 0 or 2 for the tab to 1 or 2 for the check box. By number with the box empty is 0 + 1 =
  // 1, the filtered number order; by vendor with the box ticked is 2 + 2 = 4, every order by
  // vendor.
  void ChooseOrder() {
    const long tab = w.control("?CurrentTab").front_tab();
    brw.SetSort((tab == 2 ? 2 : 0) + (ShowFullyReconciled ? 2 : 1), true);
  }

  // The purchase order form, through the link table.
  static int Form(int request) {
    GLOBALREQUEST = request;
    // Set before the call, so a form that leaves no response of its own counts as cancelled.
    // Delete relies on this to roll back.
    GLOBALRESPONSE = RequestCancelled;
    OpenLinked("UpdatePOMaster", "The purchase order form");
    return GLOBALRESPONSE;
  }

  int Update(int request) {
    if (Request == ViewRecord) return RequestCancelled;
    if (request == ChangeRecord) {
      // The unposted invoice is tested first, then the reconciled state. Only a partly reconciled
      // order (1) may still be edited, and only after a Yes; an insert passes none of these tests.
      if (InUnpostedInvoice(POM.POID)) {
        PickBeep();
        klv::ui::message("This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase "
                         "Order cannot be edited until the A/P Invoice is either posted or deleted.",
                         "Purchase Order Being Reconciled", MessageIcon::Exclamation);
        return RequestCancelled;
      }
      if (POM.Reconciled == 2) {
        PickBeep();
        klv::ui::message("This purchase order has been fully reconciled and cannot be edited at this time.",
                         "Cannot Edit Reconciled Purchase Order", MessageIcon::Exclamation);
        return RequestCancelled;
      }
      if (POM.Reconciled == 1 &&
          klv::ui::message("This purchase order has been partially reconciled.  Are you sure you wish to edit the "
                           "purchase order at this time?",
                           "Purchase Order Partially Reconciled", MessageIcon::Question, "&Yes|&No") != 1)
        return RequestCancelled;
    }
    if (request == DeleteRecord) return Delete();
    return Form(request);
  }

  // The question, the unposted invoice, then giving back and the deletion as one step.
  int Delete() {
    if (klv::ui::message("Are you sure you want to delete the highlighted Purchase Order?", "Confirm Delete",
                         MessageIcon::Question, "&Yes|&No") != 1)
      return RequestCancelled;
    // Tested after the question and before the transaction begins, so a refusal here has nothing
    // to undo.
    if (InUnpostedInvoice(POM.POID)) {
      PickBeep();
      klv::ui::message("This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase "
                       "Order cannot be deleted until the A/P Invoice is either posted or deleted.",
                       "Purchase Order Being Reconciled", MessageIcon::Exclamation);
      return RequestCancelled;
    }
    klv::db::Transaction tx;
    // A transaction already running is accepted as a start; any other failure ends the delete
    // before anything has been changed.
    if (int rc = tx.begin_all(5); rc != 0 && rc != klv::db::TransactionActive) {
      klv::ui::message(klv::db::error() + " Deleting POMaster");
      return RequestCancelled;
    }
    // The order's lock first, as every delete of an order takes it; under it the
    // attachments that go with the order, whose stored files are removed once it has gone.
    std::vector<klv::rt::ULong> files;
    if (std::string e = purchasing::HoldOrderAndItsAttachments(POM.POID, files); !e.empty()) {
      tx.rollback();
      klv::ui::message(e);
      return RequestCancelled;
    }
    // Must come before the form deletes the order, because the amounts are worked out from its
    // lines, which are found through the POID.
    if (std::string e = purchasing::GiveBackOpenAmounts(POM.POID); !e.empty()) {
      tx.rollback();
      klv::ui::message(e);
      return RequestCancelled;
    }
    // The form runs inside the transaction. Cancelling it rolls back the amounts just given back,
    // so an order that stays keeps its commitments.
    if (Form(DeleteRecord) != RequestCompleted) {
      tx.rollback();
      return RequestCancelled;
    }
    if (tx.commit() != 0) {
      klv::ui::message(klv::db::error() + " Deleting POMaster");
      return RequestCancelled;
    }
    // Removing a stored file cannot be rolled back, so it waits for the commit; each earlier
    // return leaves the files in place.
    purchasing::RemoveAttachmentFiles(files);
    return RequestCompleted;
  }

  Level TakeEvent() override {
    const Event e = w.event();
    // Event and field are read before the base handler runs because they are tested again after
    // it.
    const std::string f(w.field());
    if (KeyPresses(w, Key::F10, "?Close")) return Level::Notify;
    if (e == Event::AlertKey && f == "?Browse:1" && w.keycode() == Key::Insert && Request != ViewRecord) {
      w.post(Event::Accepted, "?Insert:3");
      return Level::Notify;
    }
    // The locator box never keeps the focus: selecting it passes control back to the list.
    if (e == Event::Selected && f == "?POLocator") {
      w.select("?Browse:1");
      return Level::Notify;
    }
    const Level l = BrowseWindow::TakeEvent();
    if ((e == Event::Accepted || e == Event::NewSelection) && (f == "?ShowFullyReconciled" || f == "?CurrentTab")) {
      // Brings the control's new state into its variable first; ChooseOrder reads
      // ShowFullyReconciled and would otherwise use the previous setting.
      w.update(f);
      ChooseOrder();
      if (f == "?CurrentTab") w.select("?Browse:1");
      w.display();
    }
    return l;
  }

  Level TakeAccepted() override {
    // The Help button works as F1, so both reach the same help.
    if (std::string(w.field()) == "?Help") w.press_key(Key::F1);
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void PickPOMaster() { RunForResponse<PickList>(); }

}  // namespace klvap
