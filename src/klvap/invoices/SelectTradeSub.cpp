// The "Invoice Type" window: Trade, Subcontract or Retention Payment Invoice, the choice
// left in MOD:InvoiceType.
#include "klvap/invoices/SelectTradeSub.hpp"

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/linked.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;
namespace MOD = invoices::MOD;

constexpr const char* kButtons[] = {"?TRADE", "?SUBCONTRACT", "?RETENTION"};

struct InvoiceTypeWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Invoice Type"};

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    ProcedureName = "SelectTradeSub";
    w.help = "html/Accounts_Payable_Invoices.htm";
    w.add(ControlKind::Button, "?TRADE", "&Trade Invoice");
    w.add(ControlKind::Button, "?SUBCONTRACT", "&Subcontract Invoice").disabled =
        !IsLinked("UpdateAPSubInvoice") && !IsLinked("UpdateAPSubInvoiceCommitment");
    w.add(ControlKind::Button, "?RETENTION", "&Retention Payment Invoice").disabled = !IsLinked("UpdateAPRetInvoice");
    for (const char* b : kButtons) w.control(b).alert(Key::Up).alert(Key::Down);
    MOD::InvoiceType = "";
    Open();
    const std::string wanted = klv::rt::clip(MOD::BatchInvoiceType);
    const char* first = wanted == "S" ? "?SUBCONTRACT" : wanted == "R" ? "?RETENTION" : "?TRADE";
    w.select(w.control(first).enabled() ? first : "?TRADE");
    return Level::Benign;
  }

  void Choose(const char* type) {
    MOD::InvoiceType = type;
    Response = RequestCompleted;
    w.post(Event::CloseWindow);
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?TRADE") {
      REPORTFILTER = "";
      Choose("T");
      return Level::Notify;
    }
    if (f == "?SUBCONTRACT") {
      Choose("S");
      return Level::Notify;
    }
    if (f == "?RETENTION") {
      Choose("R");
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const int key = w.keycode();
      if (key == Key::Esc) {
        MOD::InvoiceType = "";
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      if (key == Key::Up || key == Key::Down) {
        const std::string f(w.field());
        int at = 0;
        for (int i = 0; i < 3; ++i)
          if (f == kButtons[i]) at = i;
        for (int step = 1; step < 3; ++step) {
          const int next = key == Key::Up ? (at + 3 - step) % 3 : (at + step) % 3;
          if (w.control(kButtons[next]).enabled()) {
            w.select(kButtons[next]);
            break;
          }
        }
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void SelectTradeSub() {
  InvoiceTypeWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
