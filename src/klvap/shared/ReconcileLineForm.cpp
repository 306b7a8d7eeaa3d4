// The window both line reconciling forms are built on: the general group, the serial group
// and buttons, the opening's head and tail, the keys, and the accepted location, bin, Help
// and OK.
#include "klvap/shared/ReconcileLineForm.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/shared/EasyAutoEntry.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"

namespace klvap {

using namespace klvap::window_names;

bool ReconcileLineForm::Inventory() { return clip(POD.DetailType) == "Inventory"; }

bool ReconcileLineForm::ReadItem() {
  INMASTER.clear();
  INM.ItemID = POD.ItemID;
  // A blank item id is never looked up, but the INM buffer has been cleared by then, so no earlier
  // item remains in it.
  return !clip(POD.ItemID).empty() && INMASTER.get(INMASTER.KeyItemID) == 0;
}

// Returns the second group, captioned `figures` and still empty, for the form built on this window
// to fill with its own controls.
klv::ui::Control& ReconcileLineForm::BuildGeneral(bool unitName, const char* figures) {
  auto* g = &w.add(ControlKind::Group, "?GENERALGROUP", "General Information");
  w.add(ControlKind::Prompt, "?POD:ITEMID:PROMPT", "Item ID:", g);
  w.add(ControlKind::String, "?POD:ITEMID", "", g).bind(ref(POD.ItemID));
  if (unitName) {
    w.add(ControlKind::Prompt, "?POD:UNITNAME:PROMPT", "Unit Name:", g);
    w.add(ControlKind::String, "?POD:UNITNAME", "", g).bind(ref(POD.UnitName));
  }
  w.add(ControlKind::Prompt, "?POD:DESCRIPTION:PROMPT", "Description:", g);
  w.add(ControlKind::String, "?POD:DESCRIPTION", "", g).bind(ref(POD.Description));
  Place.AddControls(g);
  return w.add(ControlKind::Group, "?RECGROUP", figures);
}

void ReconcileLineForm::AddSerialEntry(klv::ui::Control& in, const char* prompt) {
  // Prompt and entry both start hidden, so a form that wants the serial number typed has to show
  // the two together.
  w.add(ControlKind::Prompt, "?LOC:SERIALNO:PROMPT", prompt, &in).hidden = true;
  w.add(ControlKind::Entry, "?LOC:SERIALNO", "", &in).bind(ref(LOC_SerialNo)).pict("@s40").set_case(klv::ui::TextCase::Upper)
      .hidden = true;
}

void ReconcileLineForm::BuildButtons() {
  AddSerialGroup(w);
  w.add(ControlKind::Button, "?OK", "OK").make_default();
  w.add(ControlKind::Button, "?CANCEL", "Cancel");
  w.add(ControlKind::Button, "?HELP", "Help");
  // The serial group spans the window as the other groups do; the buttons keep to its right.
  const int top = options_.serialTop, span = options_.width - 8;
  const Spot below[] = {
      {"?SERIALGROUP", 4, top, span, 82},       {"?LIST", 10, top + 12, span - 82, 64},
      {"?INSERT", span - 66, top + 12, 64, 14}, {"?CHANGE", span - 66, top + 28, 64, 14},
      {"?DELETE", span - 66, top + 44, 64, 14}, {"?OK", span - 140, top + 88, 46, 14},
      {"?CANCEL", span - 92, top + 88, 46, 14}, {"?HELP", span - 44, top + 88, 46, 14},
  };
  // Each equate is looked up here, so every control named in the options' spots must have been
  // added before. An equate that is also in `below` ends up at the place given there.
  for (const auto& spot : options_.spots) w.control(spot.equate).place(spot.x, spot.y, spot.w, spot.h);
  for (const auto& spot : below) w.control(spot.equate).place(spot.x, spot.y, spot.w, spot.h);
  w.place.width = options_.width;
  // The bottom buttons start at top + 88 and are 14 high, so 4 units remain under them.
  w.place.height = top + 106;
  w.help = options_.help;
}

// Both lines are blanked first, so a record that is not found leaves them empty instead of showing
// the words of an earlier line. Account "5000" described as "Fuel" reads "Account 5000 (Fuel)".
void ReconcileLineForm::BuildDistribution() {
  const std::string type = clip(POD.DetailType);
  Place.Distribution1 = "";
  Place.Distribution2 = "";
  auto words = [](const char* what, const std::string& id, const std::string& description) {
    return std::string(what) + " " + id + " (" + description + ")";
  };
  if (type == "G/L Account") {
    if (ReadAccount()) Place.Distribution1 = words("Account", clip(POD.Account), clip(GLM.Description));
  } else if (type == "Job") {
    if (std::string code; ReadJob(code)) {
      Place.Distribution1 = words("Job", clip(POD.JobID), clip(JCH.JobName));
      Place.Distribution2 = words("Cost Code", clip(POD.CostCode), code);
    }
  } else if (type == "Equipment") {
    if (ReadEquipment()) {
      Place.Distribution1 = words("Equipment", clip(POD.EquipmentID), clip(EQH.Description));
      Place.Distribution2 = words("Cost Category", clip(POD.CostCategory), clip(EQD.Description));
    }
  } else if (type == "Inventory") {
    if (ReadItem()) TakeItem();
    Place.FillLocationDescription();
    Place.FillBinDescription();
  }
  // Any type but "Inventory", an unknown one included, shows the distribution lines, blank if
  // nothing was filled in.
  Place.ShowFor(type == "Inventory");
}

// The first half of the opening; ShowLine is the second. Anything but Benign means the form must
// not go on to ShowLine.
ReconcileLineForm::Level ReconcileLineForm::OpenLine(std::initializer_list<klv::db::File*> files) {
  // Taken before GLOBALREQUEST is reset below, and needed early: the title, the serial list and
  // the view-only setting all depend on it.
  Request = GLOBALREQUEST;
  ProcedureName = options_.procedure;
  InsertAllowed = false;
  DeleteAllowed = false;
  ConfirmDelete = false;
  if (auto l = WindowManager::Init(); l != Level::Benign) return l;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  TakeCaller();
  for (klv::db::File* f : files) OpenFile(*f);
  OpenRelated(PODETAIL);
  // The controls must exist before the lookups and the serial list are set up, as both refer to
  // them by equate.
  Build();
  window = &w;
  w.title = Request == ViewRecord ? "View Record" : "Reconciling Purchase Order Detail";
  AddUpdateFile(PODETAIL);
  CancelControl = "?CANCEL";
  ConfirmCancel = false;
  Place.SetLookups();
  SetUpSerialList(*this, Serials, SerialEdit, options_.serialsByNumber);

  // When viewing, OkControl is left unset and TakeAccepted closes the window itself; otherwise the
  // base class is told which button saves.
  if (Request == ViewRecord) SetViewOnly();
  else OkControl = "?OK";
  if (PrimeUpdate() != Level::Benign) return Level::Notify;
  return Level::Benign;
}

void ReconcileLineForm::ShowLine(bool serials) {
  // Without the serial group the three buttons move up to shortButtonsY and the window ends 18
  // below that, keeping the same 4 units under the 14 high buttons: 200 gives a height of 218.
  if (!serials) {
    for (const char* c : {"?OK", "?CANCEL", "?HELP"}) w.control(c).y = options_.shortButtonsY;
    w.place.height = options_.shortButtonsY + 18;
  }
  for (const char* c : {"?POD:LOCATIONID", "?POD:BINID", "?LOC:SERIALNO"})
    EasyAutoEntry().Register(w, c, options_.procedure);
  for (const auto& c : w.controls())
    if (c->kind() == ControlKind::Entry) c->alert(Key::MouseRight);
  w.alert(Key::F10);
  w.alert(Key::Insert);
  if (options_.altInsert) w.alert(Key::AltI);
  // Entries are made read-only rather than disabled, and this comes before Open, so the window
  // first appears that way.
  if (Request == ViewRecord)
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry) c->read_only = true;
  Open();
  Navigator.ExcludeControl(w.control("?OK").number());
  Navigator.SetAlerts(0);
  w.display();
  w.select(options_.entry);
}

ReconcileLineForm::Level ReconcileLineForm::Kill() {
  // Undoes the Register calls of ShowLine while the window still exists.
  EasyAutoEntry().Unregister(w);
  return WindowManager::Kill();
}

ReconcileLineForm::Level ReconcileLineForm::TakeEvent() {
  if (Navigator.TakeEvent()) return Level::Notify;
  if (w.event() == Event::AlertKey) {
    const int k = w.keycode();
    const std::string f(w.field());
    const bool view = Request == ViewRecord;
    // The key is turned into a press of OK, so it passes the same checks in TakeAccepted. When
    // viewing it works only if the options allow it.
    if (k == Key::F10 && (options_.f10WhenViewing || !view)) {
      w.post(Event::Accepted, "?OK");
      return Level::Notify;
    }
    const auto& insert = w.control("?INSERT");
    const bool insertKey = k == Key::Insert || (options_.altInsert && k == Key::AltI);
    // The key counts only while the Add button can be seen; forms with altInsert also require it
    // to be enabled. Otherwise the event goes on to the tests below.
    if (insertKey && !view && insert.visible() && !(options_.altInsert && insert.disabled)) {
      w.post(Event::Accepted, "?INSERT");
      return Level::Notify;
    }
    if (Place.TakeAlertKey(k, f)) return Level::Notify;
    // A negative answer from the menu lets the click go on to the base class.
    if (k == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
  }
  // Reached only by events that nothing above has taken, so a form's SeeEvent does not see those
  // keys.
  SeeEvent();
  return BrowseWindow::TakeEvent();
}

ReconcileLineForm::Level ReconcileLineForm::TakeAccepted() {
  const std::string f(w.field());
  if (!AcceptAll) EasyAutoEntry().TakeAccepted(w, f);
  if (f == "?OK") {
    w.update();
    const bool view = Request == ViewRecord;
    // TakeOK is skipped only when viewing without checkWhenViewing. A refusal ends here, before
    // the window is closed or the base class can save.
    if (!(view && !options_.checkWhenViewing) && !TakeOK()) {
      DropSaveSteps();
      return Level::Notify;
    }
    if (view) {
      // A viewed line closes as cancelled even when its checks passed, so the caller does not take
      // it for a saved change.
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
  if (LocationBinEntry::Takes(f)) {
    // Runs in the accept-all pass too, because JOBFIELD is set there; Help and the form's own
    // TakeEntry are left out of that pass.
    if (Place.TakeAccepted(f, AcceptAll) != Level::Benign) return Level::Notify;
  } else if (!AcceptAll) {
    if (f == "?HELP") w.press_key(Key::F1);
    else TakeEntry(f);
  }
  return BrowseWindow::TakeAccepted();
}

}  // namespace klvap
