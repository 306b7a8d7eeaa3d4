// The "Commitment Type" window of the purchase order browse's Add: two buttons, one above
// the other, Up and Down moving between them, the choice left in purchasing::POType.
#include "klvap/purchasing/SelectPOType.hpp"

#include <string>

#include "klvap/linked.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;

constexpr const char* kButtons[] = {"?PurchaseOrder", "?SubcontractCommitment"};

struct CommitmentTypeWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Commitment Type"};

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    ProcedureName = "SelectPOType";
    w.help = "html/PO_Enter_Purchase_Orders.htm";
    w.add(ControlKind::Button, "?PurchaseOrder", "&Purchase Order").place(8, 8, 110, 16);
    w.add(ControlKind::Button, "?SubcontractCommitment", "&Subcontract Commitment").place(8, 28, 110, 16).disabled =
        !IsLinked("UpdatePOMasterCommitment");
    for (const char* b : kButtons) w.control(b).alert(Key::Up).alert(Key::Down).alert(Key::Esc);
    w.place.width = 126;
    w.place.height = 52;
    Open();
    w.select("?PurchaseOrder");
    return Level::Benign;
  }

  void Choose(const char* type) {
    purchasing::POType = type;
    Response = RequestCompleted;
    w.post(Event::CloseWindow);
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?PurchaseOrder") {
      Choose("P");
      return Level::Notify;
    }
    if (f == "?SubcontractCommitment") {
      Choose("S");
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const int key = w.keycode();
      if (key == Key::Esc) {
        purchasing::POType = "";
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      if (key == Key::Up || key == Key::Down) {
        const std::string f(w.field());
        const char* other = f == kButtons[0] ? kButtons[1] : kButtons[0];
        if (w.control(other).enabled()) w.select(other);
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void SelectPOType() {
  CommitmentTypeWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
