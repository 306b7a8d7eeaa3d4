// The blank purchase order window: the three numbering choices (the next number's only
// with automatic numbering), the typed number's check, and the print through the
// purchase order print dispatcher with the blank-form code.
#include "klvap/purchasing/ConfirmBlankPO.hpp"

#include <string>

#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
namespace pm = purchasing;
namespace MOD = purchasing::MOD;

// Init reads the numbering settings and settles a starting choice, the controls edit the MOD
// variables in place, and "&Print" turns the choice into the number text the print run reads.
struct BlankPOWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Blank Purchase Order Printing"};
  // Read once in Init, then used both for the label of the first choice and for the number
  // printed, so the user gets the number shown. Nothing here moves the company's next number on;
  // the print run does that.
  klv::rt::ULong NextNumber = 0;

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"ConfirmBlankPO", "ConfirmBlankPO", "po.ico"});
    OpenFile(SYSTEMS);
    OpenFile(USERFILE);
    bool automatic = false;
    {
      // The guard puts the caller's SYS buffer back at the end of the block, so whatever is needed
      // later is copied out inside it. With no settings record, automatic stays false and the
      // number stays 0.
      const klv::abc::BufferGuard keep(SYS);
      SYSTEMS.clear();
      if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
        automatic = SYS.AutoPONumber != 0;
        // The next number no order has, as the order form takes it.
        NextNumber = automatic ? pm::FirstFreePONumber(SYS.NextPONumber) : SYS.NextPONumber;
      }
    }
    // One answer governs both the radio button and the entry, so the typed number cannot be
    // reached without the right to it.
    const bool may_type = pm::MayChangePONumber();
    w.add(ControlKind::Prompt, "?Prompt1",
          "This procedure will print a blank Purchase Order form. If you desire, you may have the system assign the "
          "next available Purchase Order number.")
        .place(8, 6, 240, 28);
    w.add(ControlKind::Prompt, "?Prompt2", "Please select an option below:").place(8, 36, 240, 10);
    // The option writes the radio values straight into the shared variable: 0 next number, 1 typed
    // number, 2 none. The tests in TakeAccepted and in the blank order print rely on these values.
    auto& opt = w.add(ControlKind::Option, "?MOD:AssignPONumber").bind(klv::rt::ref(MOD::AssignPONumber)).place(
        8, 48, 240, 48);
    w.add(ControlKind::Radio, "?MOD:AssignPONumber:Radio1",
          "Assign the next PO Number (" + std::to_string(NextNumber) + ")", &opt)
        .radio_value(klv::rt::Value(0))
        .place(14, 52, 200, 10)
        .hidden = !automatic;
    w.add(ControlKind::Radio, "?MOD:AssignPONumber:Radio2", "Use this PO Number", &opt)
        .radio_value(klv::rt::Value(1))
        .place(14, 66, 90, 10)
        .disabled = !may_type;
    w.add(ControlKind::Radio, "?MOD:AssignPONumber:Radio3", "Print blank Purchase Order with no PO Number", &opt)
        .radio_value(klv::rt::Value(2))
        .place(14, 80, 200, 10);
    w.add(ControlKind::Entry, "?MOD:AssignedPONumber")
        .bind(klv::rt::ref(MOD::AssignedPONumber))
        .pict("@s15")
        .place(108, 64, 80, 12)
        .disabled = !may_type;
    w.add(ControlKind::Button, "?Print", "&Print").make_default().place(140, 102, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(194, 102, 50, 14).cancels = true;
    w.place.width = 256;
    w.place.height = 122;
    // The radio for 0 is hidden without automatic numbering, so the choice is forced to 2 whatever
    // the caller left. With automatic numbering, a leftover 1 becomes 0 for a user who may not
    // type. Both corrections come before Open so the window shows a choice that is available.
    if (!automatic) MOD::AssignPONumber = 2;
    // A user who may not type a number starts on a choice that needs none.
    if (!may_type && MOD::AssignPONumber == 1) MOD::AssignPONumber = automatic ? 0 : 2;
    EasyAutoEntry().Register(w, "?MOD:AssignedPONumber", "ConfirmBlankPO");
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?Print") {
      // Brings what is on the screen into the bound variables before they are tested.
      w.update();
      // Only the typed choice needs a number. The text is clipped first, so an entry of spaces
      // counts as empty; the window then stays open with the focus on the entry.
      if (MOD::AssignPONumber == 1 && clip(MOD::AssignedPONumber).empty()) {
        klv::ui::message("Please provide a PO Number.", "No PO Number Provided");
        w.select("?MOD:AssignedPONumber");
        return Level::Notify;
      }
      // With 1042 as the next number, choice 0 stores "1042"; choice 2 clears any number left from
      // before; choice 1 keeps the typed text.
      if (MOD::AssignPONumber == 0)
        MOD::AssignedPONumber = std::to_string(NextNumber);
      else if (MOD::AssignPONumber == 2)
        MOD::AssignedPONumber = "";
      // CreatePOPrint picks its kind of run from this variable: 0.99 means a blank form, while
      // zero or less means a batch and other positive values an order's POID. It must be set
      // before the print call.
      DECIMALVARIABLE = std::string_view("0.99");
      PrintPurchaseOrderServer();
      return EndWindow(*this, RequestCompleted);
    }
    if (f == "?Cancel") return EndWindow(*this, RequestCancelled);
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void ConfirmBlankPO() { RunForResponse<BlankPOWindow>(); }

}  // namespace klvap
