// The text of a text-only purchase order line, changed or shown in its own small form.
#include "klvap/invoices/UpdatePODetailText.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/event.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;

class Form : public klv::abc::WindowManager {
 public:
  Form() : klv::abc::WindowManager(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;

  Level Init() override {
    Request = GLOBALREQUEST;
    ProcedureName = "UpdatePODetailText";
    InsertAllowed = false;
    DeleteAllowed = false;
    ConfirmDelete = false;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    RestorePosition = true;  // whether or not window locations are preserved
    OpenRelated(PODETAIL);
    w.title = Request == ViewRecord ? "View" : "Changing a Puchase Order Text Detail";
    w.help = "html/AP_POReconciliation.htm#po_text_line";
    w.add(ControlKind::Text, "?POD:TEXT").bind(klv::rt::ref(POD.Text)).place(4, 4, 292, 120);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(200, 130, 46, 14);
    w.add(ControlKind::Button, "?CANCEL", "&Cancel").place(250, 130, 46, 14);
    w.place.width = 300;
    w.place.height = 148;
    window = &w;
    AddUpdateFile(PODETAIL);
    CancelControl = "?CANCEL";
    if (Request == ViewRecord) {
      SetViewOnly();
    } else {
      OkControl = "?OK";
      ConfirmCancel = true;
    }
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    w.control("?POD:TEXT").alert(Key::MouseRight);
    w.alert(Key::F10);
    if (Request == ViewRecord) w.control("?POD:TEXT").read_only = true;
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    w.select("?POD:TEXT");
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
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    if (Request == ViewRecord && w.field() == "?OK") {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void UpdatePODetailText() {
  Form form;
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
