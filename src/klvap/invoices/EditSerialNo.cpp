// The serial number dialog: one entry kept in ModSerialNo from one call to the next,
// cleared by Cancel.
#include "klvap/invoices/EditSerialNo.hpp"

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The entry works directly on ModSerialNo, so the text needs no copying in or out. The buttons set
// Response and post the close, and EditSerialNo hands the result of Run to GLOBALRESPONSE.
class Dialog : public klv::ui::WindowController {
 public:
  Dialog() : klv::ui::WindowController(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  DialogKeys Keys{*this};

  Level Init() override {
    // Read before GLOBALREQUEST is set to 0 below, or the request would be lost.
    Request = GLOBALREQUEST;
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    // The dialog neither keeps nor takes back a place of its own.
    RestorePosition = false;
    SavePosition = false;
    w.title = "Inserting a Serial Number";
    w.help = "html/AP_POReconciliation.htm#serial_number";
    w.add(ControlKind::Prompt, "?MODSERIALNO:PROMPT", "Serial Number").place(6, 8, 56, 10);
    w.add(ControlKind::Entry, "?MODSERIALNO").bind(klv::rt::ref(invoices::ModSerialNo)).pict("@s40").place(64, 6, 166, 12);
    w.add(ControlKind::Button, "?OK", "OK").make_default().place(136, 26, 46, 14);
    w.add(ControlKind::Button, "?CANCEL", "Cancel").place(184, 26, 46, 14);
    w.place.width = 236;
    w.place.height = 46;
    window = &w;
    Keys.AlertF10();
    EasyAutoEntry().Register(w, "?MODSERIALNO", "EditSerialNo");
    Open();
    // The control is looked up by name, so this has to follow the adding of ?OK.
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    w.select("?MODSERIALNO");
    return Level::Benign;
  }

  Level Kill() override {
    // Undoes the Register made in Init, while the window still exists.
    EasyAutoEntry().Unregister(w);
    return WindowController::Kill();
  }

  Level TakeEvent() override {
    // The first of the two that takes the event ends its handling; the base class sees only what
    // both leave.
    if (Navigator.TakeEvent() || Keys.TakeEvent()) return Level::Notify;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?OK") {
      // Brings the entry's text into ModSerialNo before the window closes.
      w.update();
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
    } else if (f == "?CANCEL") {
      invoices::ModSerialNo = "";
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
    }
    // The close is only posted, so the base class still handles the accepted button first.
    return WindowController::TakeAccepted();
  }
};

}  // namespace

void EditSerialNo() {
  Dialog d;
  // Set after Run, because Init puts GLOBALRESPONSE to 0.
  GLOBALRESPONSE = d.Run();
}

}  // namespace klvap
