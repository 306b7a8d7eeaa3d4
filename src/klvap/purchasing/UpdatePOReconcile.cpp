// The packing slip window: the order's header read-only, its lines with their four
// quantities, the line form, Fully Reconcile All, the vendor details, the status OK writes
// and the close step.
#include "klvap/purchasing/UpdatePOReconcile.hpp"

#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/ReconcilePODetail1.hpp"
#include "klvap/purchasing/Receiving.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
namespace receiving = purchasing::receiving;
using klv::rt::Dec;

constexpr const char* kLineFormat =
    "52L(2)|M~ID~@s15@160L(2)|M~Description~@s60@56R(2)|M~Qty. Ordered~L(1)@n-15.2@"
    "[56R(2)|M~Invoiced~L(1)@n-15.2@56R(2)|M~Prior Pack Slip~L(1)@n-15.2@56R(2)|M~This Pack Slip~L(1)@n-15.2@](168)|~Received~L(1)";

class Window : public klv::abc::BrowseWindow {
 public:
  Window() : klv::abc::BrowseWindow(w) {}

  klv::ui::Window w;
  klv::abc::BrowseClass Lines{*this, "?List", PODETAIL};
  KeyboardNavigator Navigator;
  klv::rt::Text<20> RecordCountDisplay;

  static std::string BrowseItemID() { return POD.TextFlag == 1 ? std::string("Text") : clip(POD.ItemID); }
  static std::string BrowseDescription() {
    return (POD.TextFlag == 1 ? POD.Text.str() : POD.Description.str()).substr(0, 60);
  }

  void Build() {
    auto add = [&](ControlKind k, const char* equate, const char* text = "",
                   klv::ui::Control* in = nullptr) -> klv::ui::Control& { return w.add(k, equate, text, in); };
    auto* v = &add(ControlKind::Group, "?VendorGroup", "Vendor");
    v->place(4, 2, 250, 58);
    add(ControlKind::String, "?POM:VendorID", "", v).bind(ref(POM.VendorID)).pict("@n_6").place(10, 14, 40, 10);
    add(ControlKind::String, "?APV:VendorName", "", v).bind(ref(APV.VendorName)).pict("@s35").place(54, 14, 160, 10);
    add(ControlKind::Button, "?More", "&More", v).place(216, 12, 34, 14);
    add(ControlKind::Prompt, "?APV:Phone:Prompt", "Phone:", v).place(10, 30, 30, 10);
    add(ControlKind::String, "?APV:Phone", "", v).bind(ref(APV.Phone)).place(44, 30, 80, 10);
    add(ControlKind::Prompt, "?APV:Fax:Prompt", "Fax:", v).place(130, 30, 20, 10);
    add(ControlKind::String, "?APV:Fax", "", v).bind(ref(APV.Fax)).place(154, 30, 80, 10);
    auto* m = &add(ControlKind::Group, "?MiscGroup", "Purchase Order");
    m->place(258, 2, 214, 84);
    struct Row {
      const char* prompt;
      const char* equate;
      const char* text;
      klv::rt::Ref value;
      const char* picture;
    } rows[] = {{"?POM:PONumber:Prompt", "?POM:PONumber", "PO Number", ref(POM.PONumber), "@s15"},
                {"?POM:IssueDate:Prompt", "?POM:IssueDate", "Issue Date", ref(POM.IssueDate), "@d1"},
                {"?POM:DeliverAfterDate:Prompt", "?POM:DeliverAfterDate", "Accept Date", ref(POM.DeliverAfterDate), "@d1b"},
                {"?POM:DeliveryDate:Prompt", "?POM:DeliveryDate", "Delivery Date", ref(POM.DeliveryDate), "@d1b"},
                {"?POM:DeadlineDate:Prompt", "?POM:DeadlineDate", "Deadline Date", ref(POM.DeadlineDate), "@d1b"},
                {"?POM:DefaultJob:Prompt", "?POM:DefaultJob", "Default Job", ref(POM.DefaultJob), "@s10"}};
    int y = 12;
    for (const auto& r : rows) {
      add(ControlKind::Prompt, r.prompt, r.text, m).place(264, y, 60, 10);
      add(ControlKind::String, r.equate, "", m).bind(r.value).pict(r.picture).place(330, y, 120, 10);
      y += 12;
    }
    add(ControlKind::String, "?RecordCount").bind(ref(RecordCountDisplay)).pict("@s20").place(4, 64, 90, 10).hidden =
        GLO::RecordCounts == 0;
    add(ControlKind::List, "?List").list_format(kLineFormat).place(4, 90, 468, 150);
    add(ControlKind::Button, "?Change", "&Change Quantity Received This Pack Slip on Highlighted Item")
        .place(4, 244, 226, 14);
    add(ControlKind::Button, "?ReconcileAll", "Fully Reconcile All Line Items").place(234, 244, 110, 14);
    add(ControlKind::Button, "?SendTo").tip_text("Send list contents to...").place(348, 244, 14, 14).icon =
        "sendto.ico";
    add(ControlKind::Prompt, "?POM:PreTaxAmount:Prompt", "Subtotal").place(330, 264, 50, 10);
    add(ControlKind::String, "?POM:PreTaxAmount").bind(ref(POM.PreTaxAmount)).pict("@n-14.2").place(384, 264, 88, 10);
    add(ControlKind::Prompt, "?POM:TaxAmount:Prompt", "Tax").place(330, 276, 50, 10);
    add(ControlKind::String, "?POM:TaxAmount").bind(ref(POM.TaxAmount)).pict("@n-14.2").place(384, 276, 88, 10);
    add(ControlKind::Prompt, "?POM:POAmount:Prompt", "Total").place(330, 288, 50, 10);
    add(ControlKind::String, "?POM:POAmount").bind(ref(POM.POAmount)).pict("@n-14.2").place(384, 288, 88, 10);
    add(ControlKind::Button, "?OK", "OK").make_default().place(330, 304, 46, 14);
    add(ControlKind::Button, "?Cancel", "Cancel").place(378, 304, 46, 14);
    add(ControlKind::Button, "?Help", "Help").place(426, 304, 46, 14);
    w.place.width = 476;
    w.place.height = 322;
    w.icon = "Po.ico";
    w.help = "html/PO_Reconcile_Purchase_Orders.htm#po_reconciling_a_purchase_order";
  }

  // The subtotal counts every line (text lines too); the total adds the tax.
  static void Totals() {
    Dec sum(0);
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long(POM.POID))) sum += Dec(l.TotalAmount);
    POM.PreTaxAmount = sum;
    POM.POAmount = Dec(POM.PreTaxAmount) + Dec(POM.TaxAmount);
  }

  void ReadVendor() {
    APVENDOR.clear();
    APV.VendorID = POM.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
  }

  int ChangeLine(int request) {
    if (Request == ViewRecord) return RequestCancelled;
    if (POD.TextFlag == 1) {
      klv::ui::message("Cannot reconcile a text line item.", "Text Line Item", MessageIcon::Information);
      return RequestCancelled;
    }
    GLOBALREQUEST = request;
    ReconcilePODetail1();
    const int response = GLOBALRESPONSE;
    Totals();
    w.display();
    return response;
  }

  Level Init() override {
    Request = GLOBALREQUEST;
    ProcedureName = "UpdatePOReconcile";
    InsertAllowed = false;
    DeleteAllowed = false;
    ConfirmDelete = false;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    for (klv::db::File* f : std::initializer_list<klv::db::File*>{&APVENDOR, &PODETAIL, &SYSTEMS}) OpenFile(*f);
    OpenRelated(POMASTER);
    Build();
    window = &w;
    w.title = Request == ViewRecord     ? "View Record"
              : Request == InsertRecord ? "Adding a Purchase Order"
                                        : "Reconciling a PO with a Packing Slip";
    AddUpdateFile(POMASTER);
    CancelControl = "?Cancel";
    ConfirmCancel = GLO::ConfirmCancel != 0;

    Lines.AddSortOrder(PODETAIL.KeyPOID);
    Lines.AddRange("POD:POID", ref(POM.POID));
    Lines.AddField([] { return klv::rt::Value(BrowseItemID()); });
    Lines.AddField([] { return klv::rt::Value(BrowseDescription()); });
    Lines.AddField("POD:QtyOrdered");
    Lines.AddField("POD:QtyInvoiced");
    Lines.AddField("POD:QtyRcvdNotInvoiced");
    Lines.AddField("POD:QtyThisPackSlip");
    Lines.GreenBarColour = GLO::ListBoxGreenBar;
    Lines.RecordCounts = true;
    Lines.RecordCountDisplay = ref(RecordCountDisplay);
    Lines.RecordCountPicture = "@n20";
    Lines.ChangeControl = "?Change";
    Lines.SendToControl = "?SendTo";
    Lines.SendToProcedure = [this] { SendList(); };
    Lines.UpdateProcedure = [this](int request) { return ChangeLine(request); };
    if (Request == ViewRecord) Lines.Request = ViewRecord;
    AddBrowse(Lines);

    if (Request == ViewRecord) SetViewOnly();
    else OkControl = "?OK";
    if (PrimeUpdate() != Level::Benign) return Level::Notify;

    SYSTEMS.clear();
    if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
    const struct {
      const char* prompt;
      const char* value;
      bool shown;
    } optional[] = {{"?POM:DeliverAfterDate:Prompt", "?POM:DeliverAfterDate", SYS.ShowAcceptDate != 0},
                    {"?POM:DeliveryDate:Prompt", "?POM:DeliveryDate", SYS.ShowDeliveryDate != 0},
                    {"?POM:DeadlineDate:Prompt", "?POM:DeadlineDate", SYS.ShowDeadlineDate != 0},
                    {"?POM:DefaultJob:Prompt", "?POM:DefaultJob", GENERIC == 0}};
    for (const auto& o : optional)
      for (const char* c : {o.prompt, o.value}) w.control(c).hidden = !o.shown;
    ReadVendor();
    Totals();
    if (Request == ViewRecord) w.control("?ReconcileAll").disabled = true;
    w.alert(Key::F10);
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    w.display();
    w.select("?List");
    return Level::Benign;
  }

  // Every close moves this packing slip into the earlier ones, whatever ended the window.
  Level Kill() override {
    if (POM.POID != 0)
      if (std::string e = receiving::ClosePackSlip(POM.POID); !e.empty()) klv::ui::message(e);
    return WindowManager::Kill();
  }

  void SendList() {
    if (Lines.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &w.control("?List");
    p.Rows = [this] { return Lines.ExportRows(true); };
    p.HeaderText = "Reconciliation Information for Purchase Order " + clip(POM.PONumber) + " from Vendor (" +
                   std::to_string(static_cast<long>(POM.VendorID)) + ") " + clip(APV.VendorName);
    p.Module = "KLVAP";
    p.SettingsFolder = "\\Brintacor\\Purchase Order Reconciliation Line Items";
    klvdata_lib::SENDTO_WINDOW(p);
  }

  void More() {
    std::string t = clip(APV.VendorName) + "|" + clip(APV.Address) + "|";
    if (!clip(APV.Address2).empty()) t += clip(APV.Address2) + "|";
    t += clip(APV.City) + ", " + clip(APV.State) + "  " + clip(APV.Zip) + "||";
    if (!clip(APV.Phone).empty()) t += "Phone: " + clip(APV.Phone) + "|";
    if (!clip(APV.Fax).empty()) t += "Fax:      " + clip(APV.Fax);
    if (!clip(APV.Contact).empty()) t += "||Contact: " + clip(APV.Contact);
    klv::ui::message(t, "Additional Vendor Info", MessageIcon::None);
  }

  void ReconcileAll() {
    if (klv::ui::message("This process will mark all line items|as fully received by pack slip.|Do you wish to proceed?",
                         "Confirm Reconcile All Items", MessageIcon::Question, "&Yes|&No") != 1)
      return;
    for (const auto& failure : receiving::ReceiveAllLines(POM.POID)) klv::ui::message(failure);
    Lines.ResetQueue(true);
    Totals();
    w.display();
  }

  // The order's status from its lines; the save writes it alone.
  void TakeStatus() {
    POM.Reconciled = static_cast<klv::rt::Byte>(receiving::PackSlipStatus(
        POM.Reconciled, POM.SubCommitment != 0, klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long(POM.POID))));
  }

  Level SaveRecord() override {
    const POMASTER_Record shown = POM;
    // Under the order's lock, inside the save's transaction: a delete at another station
    // either committed before (the order is gone, and said so) or waits for this save.
    if (const int rc = klvmisc::HoldPurchaseOrderLock(static_cast<long>(shown.POID));
        rc != 0 && rc != klv::db::NoTransaction) {
      // Kept out by another station's work on the order, in the data layer's sentence where
      // it has one, never its code.
      const std::string why = klv::db::error_sentence();
      const std::string e = "The packing slip of purchase order " + klv::rt::clip(shown.PONumber) +
                            " was not saved: " +
                            (why.empty() ? std::string("another station is working on the order.") : why) +
                            "|Press OK again when it has finished.";
      ReportAfterSave([e] { klv::ui::message(e, "Packing Slip Not Saved", MessageIcon::Exclamation); });
      return Level::Notify;
    }
    POMASTER.clear();
    POM.POID = shown.POID;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) {
      if (POMASTER.errorcode() == klv::db::RecordNotFound) {
        // Its lines went with it, and the delete took back the stock they had received
        // (this slip's with the rest): nothing is left for the slip to save.
        const std::string number = klv::rt::clip(shown.PONumber);
        ReportAfterSave([this, number] {
          klv::ui::message("Purchase order " + number +
                               " was deleted at another station while its packing slip was open here.|What this "
                               "packing slip received went with the order's lines, and the delete took back the stock "
                               "it had brought in.  Nothing of this packing slip was saved.",
                           "Purchase Order Deleted", MessageIcon::Exclamation);
          Response = RequestCancelled;
          w.post(Event::CloseWindow);
        });
      } else {
        const std::string e = klv::db::error() + " Saving POMaster";
        ReportAfterSave([e] { klv::ui::message(e); });
      }
      POM = shown;
      return Level::Notify;
    }
    POM.Reconciled = shown.Reconciled;
    const int rc = POMASTER.put();
    const std::string e = rc != 0 ? klv::db::error() + " Saving POMaster" : std::string();
    POM = shown;
    if (rc != 0) {
      ReportAfterSave([e] { klv::ui::message(e); });
      return Level::Notify;
    }
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    if (w.event() == Event::AlertKey) {
      if (w.keycode() == Key::F10) {
        w.post(Event::Accepted, "?OK");
        return Level::Notify;
      }
      if (w.keycode() == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
    }
    return BrowseWindow::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") {
      if (Request == ViewRecord) {
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      TakeStatus();
    } else if (f == "?More") {
      More();
    } else if (f == "?ReconcileAll" && Request != ViewRecord) {
      ReconcileAll();
    } else if (f == "?Help") {
      w.press_key(Key::F1);
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void UpdatePOReconcile() { RunForResponse<Window>(); }

}  // namespace klvap
