// The small form that changes or shows a lien waiver's cut-off date, amount and disputed
// amount; inserts and deletes are refused.
#include "klvap/liens/UpdateLienDateAmount.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvdata/files/APLIEN.hpp"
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

constexpr const char* kEntries[] = {"?APLW:CutoffDate", "?APLW:Amount", "?APLW:Disputed"};

class Form : public klv::abc::WindowManager {
 public:
  Form() : klv::abc::WindowManager(w) {}
  klv::ui::Window w;

  Level Init() override {
    Request = GLOBALREQUEST;
    ProcedureName = "UpdateLienDateAmount";
    InsertAllowed = false;
    DeleteAllowed = false;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    RestorePosition = true;  // always, whatever the user's preference
    OpenRelated(APLIEN);
    w.title = Request == ViewRecord ? "View Record" : "Changing Date/Amounts";
    w.help = "UpdateLienDateAmount";
    w.add(ControlKind::Prompt, "?APLW:CutoffDate:Prompt", "Cutoff Date").place(6, 8, 50, 10);
    w.add(ControlKind::Entry, "?APLW:CutoffDate").bind(klv::rt::ref(APLW.CutoffDate)).pict("@d01b").place(60, 6, 70, 12);
    w.add(ControlKind::Prompt, "?APLW:Amount:Prompt", "Amount").place(6, 24, 50, 10);
    w.add(ControlKind::Entry, "?APLW:Amount").bind(klv::rt::ref(APLW.Amount)).pict("@n-21.2").place(60, 22, 70, 12);
    w.add(ControlKind::Prompt, "?APLW:Disputed:Prompt", "Disputed").place(6, 40, 50, 10);
    w.add(ControlKind::Entry, "?APLW:Disputed").bind(klv::rt::ref(APLW.Disputed)).pict("@n-21.2").place(60, 38, 70, 12);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().tip_text("Accept data and close the window").place(34, 58, 46, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").tip_text("Cancel operation").place(84, 58, 46, 14);
    w.place.width = 140;
    w.place.height = 78;
    window = &w;
    AddUpdateFile(APLIEN);
    CancelControl = "?Cancel";
    if (Request == ViewRecord) {
      SetViewOnly();
    } else {
      OkControl = "?OK";
      ConfirmCancel = true;  // always asked here
    }
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    for (const char* e : kEntries) {
      w.control(e).alert(Key::MouseRight);
      if (Request == ViewRecord) w.control(e).read_only = true;
    }
    Open();
    w.select("?APLW:CutoffDate");
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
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

void UpdateLienDateAmount() {
  Form form;
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
