// The small windows of payment selection: "Assign Co-Payee" (the caller's vendor buffer
// kept), the payment hold, the pre-notification notice and the icon legend, each answering
// through the module values.
#include "klvap/payments/PaymentDialogs.hpp"

#include <string>

#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/HoldReasonWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The name of a vendor read through the second vendor buffer; blank when there is none.
std::string alias_name(klv::rt::Long id) {
  // Vendor number 0 means that no vendor is set, so the name is blank and the alias buffer is left
  // untouched.
  if (id == 0) return {};
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(id);
  // A get result of 0 means the record was found. The name is clipped of its padding and then cut
  // to 30 characters; a number without a vendor gives an empty string, not an error.
  return APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 ? clip(APVA.VendorName).substr(0, 30) : std::string();
}

// The entry and the name line are bound straight to CoPayee and SelectedVendorName in the payment
// module, so there is no local copy to hand over at the end. Vendors are read through
// APVENDORALIAS here, which leaves APV, the invoice's own vendor, undisturbed while the clerk
// tries numbers.
struct CoPayeeWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Assign Co-Payee"};
  klv::rt::Long primary = 0;

  Level Init() override {
    // The request is taken over before the globals are zeroed, since pick() tests Request later
    // and uses GLOBALREQUEST and GLOBALRESPONSE for its own call to the browse.
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "GetCoPayee";
    auto& m = PaySelectModule();
    w.help = "html/AP_Select_Invoices.htm#ap_assign_co_payee";
    w.add(ControlKind::String, "?Instructions", "Please select a co-payee from the Vendor file.");
    w.add(ControlKind::Prompt, "?CoPayee:Prompt", "Co-Payee");
    auto& entry = w.add(ControlKind::Entry, "?CoPayee").bind(klv::rt::ref(m.CoPayee)).pict("@n7b");
    entry.alert(Key::F2);
    auto& lookup = w.add(ControlKind::Button, "?LookupCoPayee");
    lookup.icon = "Lookup.ico";
    lookup.tip = "Select a Vendor";
    w.add(ControlKind::String, "?SelectedVendorName").bind(klv::rt::ref(m.SelectedVendorName));
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    static constexpr form_controls::Spot kPlaces[] = {
        {"?Instructions", 8, 6, 200, 10},   {"?CoPayee:Prompt", 8, 23, 36, 10},        {"?CoPayee", 46, 22, 40, 12},
        {"?LookupCoPayee", 88, 21, 16, 14}, {"?SelectedVendorName", 108, 23, 120, 10}, {"?OK", 176, 44, 52, 15}};
    form_controls::Place(w, kPlaces);
    window = &w;
    OpenRelated(APVENDORALIAS);
    // The vendor being paid is noted once, before the window opens; OK compares the co-payee with
    // this number.
    primary = static_cast<klv::rt::Long>(APV.VendorID);
    Open();
    return Level::Benign;
  }

  // The picker over the second vendor buffer; true when a vendor was chosen.
  bool pick() {
    // A window opened just to view never starts the picker, and false tells the caller that
    // nothing was chosen.
    if (Request == ViewRecord) return false;
    APVENDORALIAS.clear();
    APVA.VendorID = static_cast<klv::rt::ULong>(PaySelectModule().CoPayee);
    GLOBALREQUEST = SelectRecord;
    BrowseAPVendorAlias();
    // Any answer but RequestCompleted leaves CoPayee as it was. On completion the chosen vendor is
    // taken from APVA, the buffer shared with the browse.
    if (GLOBALRESPONSE != RequestCompleted) return false;
    PaySelectModule().CoPayee = static_cast<klv::rt::Long>(APVA.VendorID);
    return true;
  }

  // Reads the name again from the present CoPayee, so number and name agree on the window; 0 or an
  // unknown number blanks the name.
  void show_name() {
    auto& m = PaySelectModule();
    m.SelectedVendorName = alias_name(m.CoPayee);
    w.display();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    auto& m = PaySelectModule();
    if (f == "?CoPayee") {
      // Zero stands for no co-payee and needs no lookup. During the AcceptAll pass the lookup is
      // skipped too, so the picker cannot pop up in the middle of it.
      if (AcceptAll || m.CoPayee == 0) return WindowManager::TakeAccepted();
      APVENDORALIAS.clear();
      APVA.VendorID = static_cast<klv::rt::ULong>(m.CoPayee);
      // The picker opens only when the typed number is not on file, because && stops at a found
      // vendor. If 4711 is unknown and the clerk picks 25, CoPayee becomes 25 and its name is
      // shown; if the clerk backs out, the cursor returns to the entry.
      if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) != 0 && !pick()) {
        w.select("?CoPayee");
        return Level::Notify;
      }
      show_name();
      return Level::Benign;
    }
    if (f == "?LookupCoPayee") {
      // Brings a number still being typed into CoPayee first, as pick() starts from that value.
      // The result of pick() can be ignored: after a cancel, show_name() reads the name of the
      // unchanged number.
      Update();
      pick();
      show_name();
      return Level::Benign;
    }
    if (f == "?OK") {
      Update();
      // The test for zero comes first so that an empty entry passes as no co-payee without the
      // question. With vendor 12 being paid, entering 12 asks; Yes (button 1) goes back to the
      // entry, No goes on with the co-payee cleared.
      if (m.CoPayee != 0 && m.CoPayee == primary) {
        if (klv::ui::message("You have selected the primary vendor as the co-payee.  Do you wish to assign a co-payee "
                             "for this invoice?",
                             "Invalid Co-Payee", MessageIcon::Question, "&Yes|&No") == 1) {
          w.select("?CoPayee");
          return Level::Notify;
        }
        m.CoPayee = 0;
        m.SelectedVendorName = "";
      }
      // The response is set before the close is posted, so that a finished dialog can be told from
      // one that was merely closed.
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    // F2 in the entry is turned into a press of the lookup button, so key and mouse run the same
    // code. The key arrives here because Init alerts it on the entry.
    if (w.field() == "?CoPayee" && w.event() == Event::AlertKey && w.keycode() == Key::F2) {
      w.post(Event::Accepted, "?LookupCoPayee");
      return Level::Notify;
    }
    return WindowManager::TakeFieldEvent();
  }
};

struct HoldWindow : HoldReasonWindow {
  HoldWindow()
      : HoldReasonWindow({"PlacePaymentHold", "html/AP_Select_Invoices.htm#ap_payment_hold", PaySelectModule().HoldReason}) {}

  bool MayOpen() override {
    // Cleared before the window opens, so a 1 left by an earlier hold cannot be taken for this
    // one; Placed() sets it again.
    PaySelectModule().HoldPlaced = 0;
    return true;
  }

  void Placed() override { PaySelectModule().HoldPlaced = 1; }
};

struct PreNoteWindow : klv::ui::WindowController {
  klv::ui::Window w{"Pre Notification Message"};

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "VendorPreNotification";
    w.help = "html/AP_Select_Invoices.htm#ap_pre_notification";
    w.add(ControlKind::String, "?Text1",
          "This vendor has been set up for EFT payments, but a Pre-Notification has not yet been sent to the bank to "
          "test the EFT settings.");
    w.add(ControlKind::String, "?Text2",
          "You can have the system generate this Pre-Notification ACH record and print a check to the vendor for this "
          "invoice, or turn Pre-Notification off and have the system generate a live ACH record for this transfer.");
    w.add(ControlKind::Button, "?PrintCheck", "Print a Check and Generate a Pre-Notification ACH Record");
    w.add(ControlKind::Button, "?GoLive", "Turn Off Pre-Notification and Generate a Live ACH Record");
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    // The texts wrap in their boxes; the two long buttons stand one above the other.
    static constexpr form_controls::Spot kPlaces[] = {{"?Text1", 8, 6, 284, 18},      {"?Text2", 8, 28, 284, 26},
                                                      {"?PrintCheck", 40, 60, 220, 15}, {"?GoLive", 40, 79, 220, 15},
                                                      {"?Cancel", 120, 100, 60, 15}};
    form_controls::Place(w, kPlaces);
    window = &w;
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    auto& choice = PaySelectModule().PreNoteChoice;
    if (f == "?PrintCheck" || f == "?GoLive" || f == "?Cancel") {
      // The answer is 1 for the check with a pre-notification, 2 for going live and 0 for Cancel.
      choice = f == "?PrintCheck" ? 1 : f == "?GoLive" ? 2 : 0;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowController::TakeAccepted();
  }
};

struct LegendRow {
  klv::rt::Text<1> LQTag{};
  klv::rt::Text<100> LQDescription{};
  int icon = 1;  // the icon of the tag column
  // Just these two fields are list columns, matching the two in the list format. The icon number
  // stays outside and reaches the tag column through the SetColumnIcon callback.
  KLV_QUEUE_FIELDS(&LegendRow::LQTag, &LegendRow::LQDescription)
};

struct LegendWindow : klv::ui::WindowController {
  klv::ui::Window w{"Legend of Payment Type Icons"};
  klv::rt::Queue<LegendRow> Legend;
  // Must stay declared after Legend, which it is built from, since members are initialised in the
  // order of declaration.
  klv::abc::QueueList<LegendRow> LegendList{Legend};
  klv::rt::Long x, y, height;

  LegendWindow(klv::rt::Long px, klv::rt::Long py, klv::rt::Long h) : x(px), y(py), height(h) {}

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "ViewPaymentIconLegend";
    w.help = "html/AP_Select_Invoices.htm#ap_payment_icons";
    auto& list = w.add(ControlKind::List, "?List").list_format("16C|*J@s1@340L(2)|*~Icon Description~@s100@");
    // The order matters: a row's icon number is the position in this list, counted from 1, so 6 is
    // multiple.ico. A new icon belongs at the end, or the numbers in the rows below must change
    // with it.
    list.icons = {"~Full.ico", "~fulleft.ico", "~Partial.ico", "~check.ico", "~cc.ico", "~multiple.ico"};
    LegendList.Attach(list);
    LegendList.SetColumnIcon(1, [](const LegendRow& r) { return r.icon; });
    LegendList.SetRowColours([](const LegendRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    w.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10);
    const struct {
      int icon;
      const char* text;
    } rows[] = {
        {1, "Check will be printed for full amount of invoice"},
        {2, "Invoice will be paid by EFT (voucher will be printed and ACH file will be generated)"},
        {3, "Check will be printed for part of invoice amount"},
        {6, "Multiple partial payments will be made"},
        {4, "Invoice has been marked as Paid by Handwritten Check (payment will be posted)"},
        {5, "Invoice has been marked as Paid by Credit Card (payment will be posted)"},
    };
    for (const auto& r : rows) {
      // Resets the row buffer, so the tag text stays blank behind its icon and nothing carries
      // over from the row before.
      Legend.clear();
      Legend.buf.LQDescription = r.text;
      Legend.buf.icon = r.icon;
      Legend.add();
    }
    list.selected = 1;
    // The lower left corner of the calling window.
    w.place.x = static_cast<int>(x + 2);
    // With y 20 and height 300 the top is at 150. The sum depends on the caller passing its own
    // position and height in the same units.
    w.place.y = static_cast<int>(y + height - 170);
    // Both are switched off before Open, so a remembered position does not replace the one just
    // worked out, and this one is not remembered either.
    RestorePosition = false;
    SavePosition = false;
    window = &w;
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    if (w.field() == "?Close") {
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowController::TakeAccepted();
  }
};

}  // namespace

void GetCoPayee() {
  // The caller's vendor stays in its buffer, whatever the dialog reads.
  const klv::abc::BufferGuard keep(APV);
  const klv::abc::BufferGuard keepAlias(APVA);
  // Declared after the two guards, so the window is destroyed first and the buffers are restored
  // last. The chosen vendor therefore comes back in CoPayee, not in APVA.
  CoPayeeWindow win;
  GLOBALRESPONSE = win.Run();
}

void PlacePaymentHold() {
  HoldWindow win;
  GLOBALRESPONSE = win.Run();
}

void VendorPreNotification() {
  PreNoteWindow win;
  GLOBALRESPONSE = win.Run();
}

void ViewPaymentIconLegend(klv::rt::Long x, klv::rt::Long y, klv::rt::Long height) {
  LegendWindow win(x, y, height);
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
