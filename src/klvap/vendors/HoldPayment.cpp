// "Placing a Payment Hold": the reason for holding one invoice's payment, answered through
// HoldPaymentResult and HoldReason.
#include "klvap/vendors/HoldPayment.hpp"

#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/UserRights.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap {

klv::rt::Text<30> HoldReason;
klv::rt::Text<20> HoldPaymentResult;

namespace {

using namespace klvdata;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;

struct HoldPaymentWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Placing a Payment Hold"};

  Level Init() override {
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "HoldPayment";
    // A hold changes what the vendor is paid: only a user who may change vendors places one.
    if (!UserMayChangeVendors()) {
      klv::ui::message("You do not have the rights to change vendors.", "Placing a Payment Hold",
                       klv::ui::MessageIcon::Exclamation);
      Response = RequestCancelled;
      return Level::Notify;
    }
    w.add(ControlKind::Prompt, "?HoldReason:Prompt", "Reason for Hold");
    auto& reason = w.add(ControlKind::Entry, "?HoldReason").bind(klv::rt::ref(HoldReason)).pict("@s30");
    reason.alert(Key::CtrlMouseLeft);
    w.add(ControlKind::Button, "?PlaceHold", "Place Hold").is_default = true;
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    window = &w;
    w.help = "html/AP_Vendors.htm#ap_hold_payment";
    CancelControl = "?Cancel";
    EasyAutoEntry().Register(w, "?HoldReason", "HoldPayment");
    // The reason's case: the suite's set-up file, where the case menu keeps it too.
    const std::string stored = klv::rt::getini("Brintacor Kelvora", "API:HoldReason Case", "CAP",
                                               klvdata::ini_file(klvdata::SetupIniName));
    if (klv::rt::clip(stored).empty()) {
      reason.set_case(klv::ui::TextCase::AsTyped);
    } else if (klv::rt::upper(stored) == "CAP" || klv::rt::upper(stored) == "UPR") {
      reason.set_case(klvmisc::CaseOf(stored, reason.text_case));
    }
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  Level TakeAccepted() override {
    EasyAutoEntry().TakeAccepted(w, w.field());
    if (w.field() == "?PlaceHold") {
      w.update();
      HoldPaymentResult = "1";
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.field() == "?HoldReason" && w.event() == Event::AlertKey && w.keycode() == Key::CtrlMouseLeft) {
      klvmisc::TextCaseMenu(w, "?HoldReason", "API:HoldReason");
      return Level::Notify;
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void HoldPayment() {
  HoldPaymentWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
