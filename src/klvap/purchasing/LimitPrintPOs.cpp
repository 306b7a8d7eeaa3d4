// "Purchase Order Printing Limits": the batch print's range kept in the company's one
// "Generate POs" record, its entries with the purchase order picker, and the batch printed
// from it.
#include "klvap/purchasing/LimitPrintPOs.hpp"

#include <string>

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/PickPOMaster.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using namespace klvap::purchasing;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;

// The database's error text comes first, so the text passed in begins with a space.
void limits_failed(const char* what) { klv::ui::message(klv::db::error() + what); }

// Edits the print range directly in the POL buffer and the other choices in shared variables that
// PrintPurchaseOrderServer runs after. Both numbers go through the same path: a typed one is
// checked by TakeNumber, and the "..." button, F2 or an unknown number leads to Lookup and the
// picker. Print stores the range first, then runs the batch and closes; the dummy print stores
// nothing and leaves the window open.
struct PrintLimitsWindow : klv::ui::WindowController {
  klv::ui::Window w{"Purchase Order Printing Limits"};

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"LimitPrintPOs", "html/PO_Generate_Purchase_Orders.htm", "po.ico"});
    // Must come before the lines below, which read RefFrom from POL and bind the range controls to
    // it.
    KeepGeneratePOsRecord(true);
    // The condition, the numbering and the printed flag start from these values at every opening;
    // SaveRange does not store them. The letters must match the radio buttons' values below, U, P
    // or A here and B, A or N for the numbering, or no button would show as chosen.
    PrintCondition = "U";
    AssignPONumber = "B";
    SetPrintedFlag = 1;
    // The beginning number is proposed from the record, but typing over it changes only PONumber,
    // not POL.RefFrom.
    PONumber = static_cast<Long>(POL.RefFrom);

    auto& range = w.add(ControlKind::Group, "?RangeGroup", "Range").place(6, 4, 272, 56);
    w.add(ControlKind::Check, "?POL:SelectedPONumbers", "Select PO Numbers", &range)
        .bind(klv::rt::ref(POL.SelectedPONumbers))
        .place(14, 14, 100, 10);
    w.add(ControlKind::Prompt, "?POL:POFrom:Prompt", "From", &range).place(14, 28, 30, 10);
    // F2 is alerted on both entries and answered in TakeFieldEvent as a press of the button beside
    // the entry.
    w.add(ControlKind::Entry, "?POL:POFrom", "", &range).bind(klv::rt::ref(POL.POFrom)).pict("@s12").place(50, 28, 70, 10)
        .alert(Key::F2);
    w.add(ControlKind::Button, "?LookupFrom", "...", &range).tip_text("Select a purchase order").place(122, 27, 14, 12);
    w.add(ControlKind::Prompt, "?POL:POTo:Prompt", "To", &range).place(14, 42, 30, 10);
    w.add(ControlKind::Entry, "?POL:POTo", "", &range).bind(klv::rt::ref(POL.POTo)).pict("@s12").place(50, 42, 70, 10)
        .alert(Key::F2);
    w.add(ControlKind::Button, "?LookupTo", "...", &range).tip_text("Select a purchase order").place(122, 41, 14, 12);

    auto& condition = w.add(ControlKind::Option, "?PrintCondition", "Print Condition")
                          .bind(klv::rt::ref(PrintCondition))
                          .place(6, 64, 272, 44);
    w.add(ControlKind::Radio, "?PrintCondition:Radio1", "Unprinted Purchase Orders Only", &condition)
        .radio_value("U")
        .place(14, 74, 200, 10);
    w.add(ControlKind::Radio, "?PrintCondition:Radio2", "Printed Purchase Orders Only", &condition)
        .radio_value("P")
        .place(14, 84, 200, 10);
    w.add(ControlKind::Radio, "?PrintCondition:Radio3", "All Purchase Orders", &condition)
        .radio_value("A")
        .place(14, 94, 200, 10);
    w.add(ControlKind::Check, "?SetPrintedFlag", "Flag POs as 'Printed' after Printing")
        .bind(klv::rt::ref(SetPrintedFlag))
        .place(14, 112, 200, 10);
    auto& numbering = w.add(ControlKind::Option, "?AssignPONumber", "Purchase Order Numbering")
                          .bind(klv::rt::ref(AssignPONumber))
                          .place(6, 126, 272, 44);
    w.add(ControlKind::Radio, "?AssignPONumber:Radio1", "Assign Numbers to Purchase Orders with a Blank PO # Field",
          &numbering)
        .radio_value("B")
        .place(14, 136, 250, 10);
    w.add(ControlKind::Radio, "?AssignPONumber:Radio2", "Assign Numbers to All Purchase Orders (replace previous number)",
          &numbering)
        .radio_value("A")
        .place(14, 146, 250, 10);
    w.add(ControlKind::Radio, "?AssignPONumber:Radio3", "Do Not Assign Any Purchase Order Numbers", &numbering)
        .radio_value("N")
        .place(14, 156, 250, 10);
    w.add(ControlKind::Prompt, "?PONumber:Prompt", "Beginning PO Number").place(14, 176, 80, 10);
    w.add(ControlKind::Entry, "?PONumber").bind(klv::rt::ref(PONumber)).pict("@n12b").place(100, 176, 60, 10);
    w.add(ControlKind::Button, "?PrintDummy", "Print a Dummy PO").place(6, 196, 70, 14);
    w.add(ControlKind::Button, "?Training").tip_text("Play training video").place(80, 196, 16, 14).icon = "training.ico";
    w.add(ControlKind::Button, "?Print", "&Print").make_default().place(130, 196, 46, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(180, 196, 46, 14).cancels = true;
    w.add(ControlKind::Button, "?Help", "Help").place(230, 196, 46, 14);
    w.place.width = 284;
    w.place.height = 216;
    EasyAutoEntry().Register(w, "?POL:POFrom", "LimitPrintPOs");
    EasyAutoEntry().Register(w, "?POL:POTo", "LimitPrintPOs");
    // Run once here so that the range controls match the stored check box from the start; it needs
    // all of them to have been added.
    ShowRange();
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowController::Kill();
  }

  // The range's prompts, entries and lookups follow "Select PO Numbers"; off clears it.
  void ShowRange() {
    const bool on = POL.SelectedPONumbers != 0;
    // The numbers are cleared in POL itself, so switching the box off and on again brings back
    // blank entries, and printing with it off stores blanks.
    if (!on) {
      POL.POFrom = "";
      POL.POTo = "";
    }
    for (const char* e : {"?POL:POFrom:Prompt", "?POL:POFrom", "?LookupFrom", "?POL:POTo:Prompt", "?POL:POTo", "?LookupTo"})
      w.control(e).disabled = !on;
    w.display();
  }

  // The window's range into the "Generate POs" record as it is on file now.
  void SaveRange() {
    // Copied first because the clear and the read below overwrite POL, the very buffer the entries
    // are bound to.
    const POLIMITS_Record shown = POL;
    POLIMITS.clear();
    POL.LimitID = shown.LimitID;
    if (POLIMITS.get(POLIMITS.KeyLimitID) != 0) {
      limits_failed(" Saving POLimits");
      return;
    }
    // Only these three fields are laid over the record just read, so a change made on file to
    // another of its fields since the window opened is kept.
    POL.SelectedPONumbers = shown.SelectedPONumbers;
    POL.POFrom = shown.POFrom;
    POL.POTo = shown.POTo;
    if (POLIMITS.put() != 0) limits_failed(" Saving POLimits");
  }

  // The purchase order picker from the entry's number; a chosen order's number goes in.
  bool Lookup(const char* entry) {
    // Compared as string_view so that the text decides and not the pointer. The reference lets the
    // rest of the method serve either entry; any name other than "?POL:POFrom" means the To
    // number.
    auto& field = std::string_view(entry) == "?POL:POFrom" ? POL.POFrom : POL.POTo;
    POMASTER.clear();
    POM.PONumber = field;
    // The request tells the picker to select rather than maintain; it is set back to 0 so that
    // later calls do not inherit it.
    GLOBALREQUEST = SelectRecord;
    PickPOMaster();
    GLOBALREQUEST = 0;
    // Without a completed response the entry keeps its number, and the caller learns from the
    // result that nothing was chosen.
    const bool chosen = GLOBALRESPONSE == RequestCompleted;
    if (chosen) field = POM.PONumber;
    w.display();
    return chosen;
  }

  // A number typed and left: one on file stays, another opens the picker.
  void TakeNumber(const char* entry) {
    const auto& field = std::string_view(entry) == "?POL:POFrom" ? POL.POFrom : POL.POTo;
    // A blank entry is accepted as it is, without a lookup.
    if (field.blank()) return;
    {
      // The check must not disturb the order in POM. The inner block ends the guard before Lookup
      // runs, as Lookup loads POM for the picker itself and reads the chosen number from it.
      const klv::abc::BufferGuard keep(POM);
      POMASTER.clear();
      POM.PONumber = field;
      if (POMASTER.get(POMASTER.KeyPONumber) == 0) return;
    }
    // Closing the picker without a choice puts the user back in the entry, with the unknown number
    // still there to correct.
    if (!Lookup(entry)) w.select(entry);
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    // Called for every accepted control, before the branches, so auto-entry sees a typed number
    // before TakeNumber may replace it with a picked one.
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?POL:SelectedPONumbers") {
      ShowRange();
    } else if (f == "?POL:POFrom" || f == "?POL:POTo") {
      TakeNumber(f == "?POL:POFrom" ? "?POL:POFrom" : "?POL:POTo");
    } else if (f == "?LookupFrom" || f == "?LookupTo") {
      // Brings what is typed into POL first, because Lookup starts the picker from the field and
      // not from the screen.
      Update();
      Lookup(f == "?LookupFrom" ? "?POL:POFrom" : "?POL:POTo");
    } else if (f == "?Print") {
      Update();
      // Set for each run, because an earlier dummy print leaves its own value in this shared
      // variable and both buttons call the same server.
      DECIMALVARIABLE = 0;
      // Comes before the print, so the record on file already holds the range shown when the
      // server starts.
      SaveRange();
      PrintPurchaseOrderServer();
      EndWindow(*this, RequestCompleted);
    } else if (f == "?PrintDummy") {
      Update();
      // Keeps the range on screen as it was, whatever happens to POL during the dummy print.
      const klv::abc::BufferGuard keep(POL);
      SYSTEMS.clear();
      // Loads the first SYSTEMS record; when there is none, the print goes ahead with an empty
      // buffer instead of stopping.
      if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
      DECIMALVARIABLE = 999999999;
      PrintPurchaseOrderServer();
      w.display();
    } else if (f == "?Training") {
      klvmisc::PLAYTRAINING("POPrint");
    } else if (f == "?Help") {
      w.press_key(Key::F1);
    } else if (f == "?Cancel") {
      EndWindow(*this, RequestCancelled);
    } else {
      // Only controls not named above reach the base class; the branches before this one end in
      // the Notify below.
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  Level TakeFieldEvent() override {
    const std::string f(w.field());
    if ((f == "?POL:POFrom" || f == "?POL:POTo") && w.event() == Event::AlertKey && w.keycode() == Key::F2) {
      // The entry has not been accepted yet when F2 arrives, so its text is stored first. Posting
      // Accepted to the button then takes the same path as a click: F2 in "?POL:POTo" ends in
      // Lookup("?POL:POTo").
      w.update(f);
      w.post(Event::Accepted, f == "?POL:POFrom" ? "?LookupFrom" : "?LookupTo");
      return Level::Notify;
    }
    return WindowController::TakeFieldEvent();
  }
};

}  // namespace

void LimitPrintPOs() { RunForResponse<PrintLimitsWindow>(); }

}  // namespace klvap
