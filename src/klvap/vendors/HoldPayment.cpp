// "Placing a Payment Hold": the reason for holding one invoice's payment, answered through
// HoldPaymentResult and HoldReason.
#include "klvap/vendors/HoldPayment.hpp"

#include "klvap/shared/HoldReasonWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap {

klv::rt::Text<30> HoldReason;
klv::rt::Text<20> HoldPaymentResult;

namespace {

using namespace klvap::window_names;

struct HoldPaymentWindow : HoldReasonWindow {
  HoldPaymentWindow() : HoldReasonWindow({"HoldPayment", "html/AP_Vendors.htm#ap_hold_payment", HoldReason}) {}

  // A hold changes what the vendor is paid: only a user who may change vendors places one.
  bool MayOpen() override {
    if (UserMayChangeVendors()) return true;
    klv::ui::message("You do not have the rights to change vendors.", "Placing a Payment Hold",
                     klv::ui::MessageIcon::Exclamation);
    return false;
  }

  // The reason's case: the suite's set-up file, where the case menu keeps it too.
  void ShapeReason(klv::ui::Control& reason) override {
    reason.alert(Key::CtrlMouseLeft);
    const std::string stored = klv::rt::getini("Brintacor Kelvora", "API:HoldReason Case", "CAP",
                                               klvdata::ini_file(klvdata::SetupIniName));
    if (klv::rt::clip(stored).empty()) {
      reason.set_case(klv::ui::TextCase::AsTyped);
    } else if (klv::rt::upper(stored) == "CAP" || klv::rt::upper(stored) == "UPR") {
      reason.set_case(klvmisc::CaseOf(stored, reason.text_case));
    }
  }

  void Placed() override { HoldPaymentResult = "1"; }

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
