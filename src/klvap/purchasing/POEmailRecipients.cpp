// The e-mail recipients of a printed purchase order: the vendor's address first and its
// contacts after, gathered into POEmailQueue, and the window in which the user tags whom to
// send it to with the subject and message.
#include "klvap/purchasing/POEmailRecipients.hpp"

#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap {

using namespace klvap::window_names;
using namespace klvap::purchasing;

namespace {

// Builds the list of addresses in POEmailQueue and lets the user cut it down to the tagged rows.
// The first row put into an empty queue starts tagged and later ones do not, so the vendor's own
// address is preferred when it has one. GatherPOEmailRecipients fills the queue and opens
// RecipientWindow only when there is a choice to make. Toggle then flips rows and Proceed deletes
// the untagged ones. The outcome travels back through the shared queue and EMAILME, not through a
// return value.
void add_recipient(const std::string& name, const std::string& address) {
  const bool first = POEmailQueue.records() == 0;
  POEmailQueue.clear();
  POEmailQueue.buf.PEQTag = first ? 1 : 0;
  POEmailQueue.buf.PEQTagIcon = first ? 2 : 1;
  POEmailQueue.buf.PEQName = name;
  POEmailQueue.buf.PEQAddress = address;
  POEmailQueue.add();
}

}  // namespace

void GatherPOEmailRecipients() {
  POEmailQueue.free();
  {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(POEmailVendorID);
    // A vendor not found or without an address adds nothing, and the first contact with an address
    // then becomes the tagged row.
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0 && !APV.Email.blank())
      add_recipient(APV.Contact.blank() ? APV.VendorName.str() : APV.Contact.str(), APV.Email.str());
  }
  {
    const klv::abc::BufferGuard keep(CON);
    CONTACT.clear();
    CON.VendorID = static_cast<klv::rt::ULong>(POEmailVendorID);
    CONTACT.set(CONTACT.KeyVendorID, CONTACT.KeyVendorID);
    // Rows come in vendor key order from the position set above, so the first row of another
    // vendor, or a failed read, ends the loop.
    while (CONTACT.next() == 0 && CON.VendorID == static_cast<klv::rt::ULong>(POEmailVendorID)) {
      if (CON.Email.blank()) continue;
      add_recipient(clip(CON.FirstName) + " " + CON.LastName.str(), CON.Email.str());
    }
  }
  // The count is tested once, before the window opens. A queue the user empties there therefore
  // stays empty and gets no placeholder, and a single recipient is used without asking.
  if (POEmailQueue.records() > 1) {
    POEmailSelect();
  } else if (POEmailQueue.records() == 0) {
    add_recipient("add recipient here ...", "");
  }
}

void OfferPlaceholderRecipient() {
  POEmailQueue.free();
  add_recipient("add recipient here ...", "");
}

namespace {

using namespace klvap::window_names;

struct RecipientWindow : klv::ui::WindowController {
  klv::ui::Window w{"Select Email Recipient(s)"};
  KeyboardNavigator nav;
  // Running count of tagged rows, kept by Toggle. It starts at 1 to match add_recipient, which
  // tags just the first row; a queue opened with another number tagged would put Layout out of
  // step.
  int tagged = 1;
  // Set just before Toggle when the space bar caused it, and cleared there, so a mouse click does
  // not move the highlight.
  bool space_bar = false;

  klv::ui::Control& List() { return w.control("?LIST1"); }

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"POEmailSelect", "POEmailSelect", "po.ico"});
    w.place.width = 285;
    w.place.height = 100;
    auto& list = w.add(ControlKind::List, "?LIST1")
                     .list_format("12L(35)|J@n3@78L(2)|M~Name~L(1)@s50@200L(2)|M~Email~L(1)@s60@")
                     .rows(klv::ui::queue_source(POEmailQueue))
                     .place(41, 9, 234, 64);
    // PEQTagIcon picks from this list counting from 1: 1 is the unchecked box and 2 the checked
    // one, so the order must match the values add_recipient and Toggle store.
    list.icons = {"~Checkoff.ico", "~Checkon.ico"};
    list.alert(Key::Space);
    list.alert(Key::MouseLeft);
    w.add(ControlKind::Button, "?PROCEED", "&Proceed").place(191, 80, 41, 14);
    // This and the other hidden controls start out of sight because one row is tagged at first;
    // Layout shows them later.
    w.add(ControlKind::Prompt, "?ESUBJECT:PROMPT", "Subject").place(9, 110, 30, 10).hidden = true;
    w.add(ControlKind::Entry, "?ESUBJECT").bind(klv::rt::ref(eSubject)).pict("@s70").place(41, 110, 234, 10).hidden =
        true;
    w.add(ControlKind::Text, "?MOD:SIGNATUREBLOCK").bind(klv::rt::ref(MOD::SignatureBlock)).place(9, 125, 266, 81).hidden =
        true;
    w.add(ControlKind::Prompt, "?PROMPT1", "To").place(9, 9, 20, 10);
    w.add(ControlKind::Prompt, "?MESSAGEPROMPT",
          "Because you have selected to send the Purchase Order to multiple email addresses, you may wish to "
          "modify the Subject line and/or Outgoing Message just once in this window.")
        .place(10, 81, 236, 26)
        .hidden = true;
    w.add(ControlKind::Button, "?CANCEL", "&Cancel").place(235, 80, 41, 14).cancels = true;
    for (auto& c : w.controls()) c->font_name = "Segoe UI";
    EasyAutoEntry().Register(w, "?ESUBJECT", "POEmailSelect");
    Open();
    nav.ExcludeControl(w.control("?PROCEED").number());
    nav.SetAlerts(0);
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowController::Kill();
  }

  // The subject, the message and the explanation show while more than one is tagged.
  void Layout(bool expanded) {
    for (const char* e : {"?ESUBJECT:PROMPT", "?ESUBJECT", "?MOD:SIGNATUREBLOCK", "?MESSAGEPROMPT"})
      w.control(e).hidden = !expanded;
    // The buttons move below the message box, which ends at 125 + 81 = 206, and free the space at
    // 81 for the explanation.
    w.control("?PROCEED").y = expanded ? 210 : 80;
    w.control("?CANCEL").y = expanded ? 210 : 80;
    w.place.height = expanded ? 230 : 100;
    w.display();
  }

  void Toggle() {
    const long row = List().selected;
    // Rows count from 1, and the selection is 0 when the list is empty, so nothing is flipped
    // then.
    if (row >= 1 && row <= POEmailQueue.records()) {
      auto& r = POEmailQueue.at(row);
      const int before = tagged;
      if (r.PEQTag == 1) {
        r.PEQTag = 0;
        r.PEQTagIcon = 1;
        --tagged;
      } else {
        r.PEQTag = 1;
        r.PEQTagIcon = 2;
        ++tagged;
      }
      // The window changes shape only when the count crosses between 1 and 2. Going from 3 to 2,
      // or from 1 to 0, just redraws the list.
      if (before == 1 && tagged == 2) Layout(true);
      else if (before == 2 && tagged == 1) Layout(false);
      else w.display("?LIST1");
    }
    if (space_bar) {
      space_bar = false;
      w.select("?LIST1");
      // Moves to the next row, so repeated presses of the space bar walk down the list, flipping
      // each row in turn.
      w.press_key(Key::Down);
    }
  }

  void Proceed() {
    Update();
    long count = 0;
    for (long i = 1; i <= POEmailQueue.records(); ++i) count += POEmailQueue.at(i).PEQTag == 1;
    if (count > 0) {
      // Runs from the last row to the first because a deletion shifts the rows after it; going
      // forwards would skip the row that moves into the gap.
      for (long i = POEmailQueue.records(); i >= 1; --i) {
        if (POEmailQueue.at(i).PEQTag == 1) continue;
        POEmailQueue.get(i);
        POEmailQueue.del();
      }
      EndWindow(*this, RequestCompleted);
      return;
    }
    // Answering No falls through with the window still open and the queue untouched. Yes still
    // ends as completed, so the cleared EMAILME and the empty queue are what tell the caller not
    // to send.
    if (klv::ui::message("If no contacts are tagged, the invoice will|not be emailed. Are you sure you wish to "
                         "|proceed without emailing?",
                         "Continue Without Emailing?", klv::ui::MessageIcon::Question, "&Yes|&No") == 1) {
      POEmailQueue.free();
      EMAILME = 0;
      EndWindow(*this, RequestCompleted);
    }
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?PROCEED") {
      Proceed();
    } else if (f == "?CANCEL") {
      Update();
      // The rows and their tags stay in the queue after a cancel, so a caller has to look at
      // EMAILME before using them.
      EMAILME = 0;
      EndWindow(*this, RequestCancelled);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  Level TakeWindowEvent() override {
    if (w.event() == Event::OpenWindow) {
      List().selected = POEmailQueue.records() > 0 ? 1 : 0;
      w.select("?PROCEED");
      w.display();
    }
    return WindowController::TakeWindowEvent();
  }

  Level TakeFieldEvent() override {
    const std::string f(w.field());
    const Event e = w.event();
    // The space bar arrives here first and again as AlertKey. The row is flipped only on the
    // second, so one press flips it once.
    if (f == "?LIST1" && e == Event::PreAlertKey && w.keycode() == Key::Space) {
      w.cycle();
      return Level::Notify;
    }
    if (f == "?LIST1" && e == Event::AlertKey) {
      if (w.keycode() == Key::Space) {
        space_bar = true;
        // Toggle reads space_bar, so it has to be set before this call.
        Toggle();
      } else if (w.keycode() == Key::MouseLeft && w.mouse_column() == 1 && w.mouse_row() >= 1) {
        // Toggle works on the selected row, so the clicked row is selected first. Clicks outside
        // the first column, or above row 1, flip nothing.
        List().selected = w.mouse_row();
        Toggle();
      }
      return Level::Benign;
    }
    return WindowController::TakeFieldEvent();
  }

  Level TakeEvent() override {
    // Keyboard navigation sees each event first, and one it takes never reaches the handlers
    // above.
    if (nav.TakeEvent()) return Level::Benign;
    return WindowController::TakeEvent();
  }
};

}  // namespace

// The window's response is not passed on, so Proceed and Cancel differ for callers only in what
// they leave in EMAILME and the queue.
void POEmailSelect() { RunForResponse<RecipientWindow>(); }

}  // namespace klvap
