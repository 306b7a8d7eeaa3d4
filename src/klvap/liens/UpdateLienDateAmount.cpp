// The small form that changes or shows a lien waiver's cut-off date, amount and disputed
// amount; inserts and deletes are refused.
#include "klvap/liens/UpdateLienDateAmount.hpp"

#include "klvap/frame/UpdateForm.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIEN.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// These names must match the entries added in Init, which looks each of them up to alert it and,
// in view mode, to lock it.
constexpr const char* kEntries[] = {"?APLW:CutoffDate", "?APLW:Amount", "?APLW:Disputed"};

// Init does all the building and binds the entries directly to APLW, so the form keeps no values
// of its own. The two event overrides only give Keys the first look before the window manager.
class DateAmountForm : public UpdateForm {
 public:
  DateAmountForm() : UpdateForm(w) {}
  klv::ui::Window w;
  DialogKeys Keys{*this};

  Level Init() override {
    // Set ahead of BeginInit and PrimeUpdate, the two steps that can end Init early.
    InsertAllowed = false;
    DeleteAllowed = false;
    if (auto l = BeginInit("UpdateLienDateAmount"); l != Level::Benign) return l;
    RestorePosition = true;  // always, whatever the user's preference
    OpenRelated(APLIEN);
    // Both captions are the same, as this form never adds a waiver.
    w.title = Caption("Changing Date/Amounts", "Changing Date/Amounts");
    w.help = "UpdateLienDateAmount";
    // Entries stand 16 units apart, at 6, 22 and 38, with each prompt 2 units lower; a fourth
    // would need the buttons at 58 and the window height moved.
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
    UpdateFile(APLIEN, "?Cancel", true);  // a cancel is always confirmed here
    // Must follow UpdateFile, which names the file to prime, and come before the window is opened,
    // so a refused request shows no form.
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    for (const char* e : kEntries) {
      w.control(e).alert(Key::MouseRight);
      if (Request == ViewRecord) w.control(e).read_only = true;
    }
    Keys.AlertF10();
    Open();
    w.select("?APLW:CutoffDate");
    return Level::Benign;
  }

  Level TakeEvent() override {
    // What Keys handles stops here; the rest goes on to the window manager.
    if (Keys.TakeEvent()) return Level::Notify;
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    if (Keys.TakeAccepted()) return Level::Notify;
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void UpdateLienDateAmount() {
  DateAmountForm form;
  // The form lives only for this call; its answer is stored once the window has closed.
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
