// A vendor's remit-to address form: one ARSHIPTO row of the vendor added, changed or
// viewed, its fields following the user's text-case preferences.
#include "klvap/vendors/UpdateRemitTo.hpp"

#include <functional>
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvap/vendors/VendorSubform.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/DISPLAYMAP.hpp"
#include "siblings/klvmisc/EDITPHONENUM.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The four fields that follow a text-case preference, with their preference keys.
constexpr std::pair<const char*, const char*> kRemitToCaseFields[] = {
    {"?ARS:Name", "ARS:Name"}, {"?ARS:Address1", "ARS:Address1"}, {"?ARS:Address2", "ARS:Address2"}, {"?ARS:City", "ARS:City"}};

// The form behind both entry points. Init builds the window over the ARS buffer and primes the
// record, TakeAccepted and TakeFieldEvent serve the buttons and the alerted keys, and Kill clears
// the vendor id handed in through GLOBALREPORTLIMIT.
struct RemitToLocationsWindow : klv::abc::WindowManager {
  klv::ui::Window w;
  // A new address's check, run inside the save's transaction before the row is written.
  std::function<std::string()> insert_check;

  // The order matters: rights first, then controls, files, the primed record and the text cases,
  // with Open last. Both early returns leave before Open is reached.
  Level Init() override {
    // Insert, change and delete count as changes here. Without the right, a change comes back as
    // ViewRecord and Init goes on, while an insert or delete ends it.
    if (auto l = OpenVendorSubform(*this, "UpdateRemitTo", "Remit To Address",
                                   [](int r) { return r != ViewRecord && r != SelectRecord; });
        l != Level::Benign)
      return l;
    // Read after the rights check, so a change turned into a view is titled as a view. A delete
    // matches no case and sets no title.
    switch (Request) {
      case InsertRecord: w.title = "Adding a Remit To Address"; break;
      case ChangeRecord: w.title = "Changing a Remit To Address"; break;
      case ViewRecord: w.title = "View Record"; break;
      default: break;
    }
    w.help = "UpdateARShipTo";
    // Name and address lines, then city, state and zip on one line, phone and extension on
    // the next; the map button beside the first address line.
    w.add(ControlKind::Prompt, "?ARS:Name:Prompt", "Remit-To Name").place(6, 6, 60, 10);
    w.add(ControlKind::Entry, "?ARS:Name").bind(klv::rt::ref(ARS.Name)).pict("@s40").place(70, 6, 170, 10);
    w.add(ControlKind::Prompt, "?ARS:Address1:Prompt", "Address 1").place(6, 20, 60, 10);
    w.add(ControlKind::Entry, "?ARS:Address1").bind(klv::rt::ref(ARS.Address1)).pict("@s40").place(70, 20, 170, 10);
    auto& map = w.add(ControlKind::Button, "?MapButton").place(244, 18, 16, 14);
    map.icon = "map.ico";
    map.tip = "View Map of Address";
    w.add(ControlKind::Prompt, "?ARS:Address2:Prompt", "Address 2").place(6, 34, 60, 10);
    w.add(ControlKind::Entry, "?ARS:Address2").bind(klv::rt::ref(ARS.Address2)).pict("@s40").place(70, 34, 170, 10);
    w.add(ControlKind::Prompt, "?ARS:City:Prompt", "City State Zip").place(6, 48, 60, 10);
    w.add(ControlKind::Entry, "?ARS:City").bind(klv::rt::ref(ARS.City)).pict("@s25").place(70, 48, 106, 10);
    w.add(ControlKind::Entry, "?ARS:State")
        .bind(klv::rt::ref(ARS.State))
        .pict("@s2")
        .set_case(klv::ui::TextCase::Upper)
        .place(180, 48, 16, 10);
    w.add(ControlKind::Entry, "?ARS:Zip").bind(klv::rt::ref(ARS.Zip)).pict("@s10").place(200, 48, 40, 10);
    w.add(ControlKind::Prompt, "?ARS:Phone:Prompt", "Phone / Ext.").place(6, 62, 60, 10);
    w.add(ControlKind::Entry, "?ARS:Phone").bind(klv::rt::ref(ARS.Phone)).pict("@s14").place(70, 62, 64, 10);
    w.add(ControlKind::Entry, "?ARS:Extension").bind(klv::rt::ref(ARS.Extension)).pict("@s6").place(138, 62, 30, 10);
    w.add(ControlKind::Button, "?PrintEnvelope", "Print Envelope/Label").place(70, 80, 80, 14);
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default().place(154, 80, 42, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(200, 80, 42, 14);
    window = &w;

    TakeSubformFile(*this, ARSHIPTO, Key::CtrlApostrophe);
    for (auto [equate, field] : {std::pair{"?ARS:Name", "Name"}, {"?ARS:Address1", "Address1"}, {"?ARS:Address2", "Address2"},
                                 {"?ARS:City", "City"}, {"?ARS:State", "State"}, {"?ARS:Zip", "Zip"},
                                 {"?ARS:Phone", "Phone"}, {"?ARS:Extension", "Extension"}}) {
      // The history key set by TakeSubformFile works on the fields named here. The right-click
      // alert below is what brings that click to TakeFieldEvent.
      AddHistoryField(equate, field);
      EasyAutoEntry().Register(w, equate, "UpdateRemitTo");
      w.control(equate).alert(Key::MouseRight);
    }
    OpenRelated(ARSHIPTO);
    OpenRelated(APVENDOR);
    OpenRelated(ARTCODE);
    klv::abc::access(ARCUST).UseFile();
    // Runs once the files are open; it also sets the view-only state and the Cancel confirmation.
    // A record that cannot be primed stops the opening.
    if (PrimeSubform(*this) != Level::Benign) return Level::Notify;
    for (auto [equate, key] : kRemitToCaseFields) {
      auto& c = w.control(equate);
      // The preference is looked up under "000" plus the field key, for example "000ARS:City";
      // Capitalised is the fallback handed to CaseOf.
      c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(std::string("000") + key), klv::ui::TextCase::Capitalised));
      c.alert(Key::CtrlMouseLeft);
    }
    if (Request == ViewRecord) {
      for (auto* c : {"?ARS:Name", "?ARS:Address1", "?ARS:Address2", "?ARS:City", "?ARS:State", "?ARS:Zip", "?ARS:Phone",
                      "?ARS:Extension"})
        w.control(c).read_only = true;
    }
    Open();
    return Level::Benign;
  }

  // Customer id 0 marks the row as a vendor's address. The caller must have put the vendor's id in
  // GLOBALREPORTLIMIT before the form runs, since Kill zeroes it.
  void PrimeFields() override {
    ARS.CustomerID = 0;
    ARS.VendorID = static_cast<klv::rt::ULong>(GLOBALREPORTLIMIT);
    WindowManager::PrimeFields();
  }

  Level Kill() override {
    // Unregistered while the window still exists, because Init registered its entries by reference
    // to w.
    EasyAutoEntry().Unregister(w);
    const Level l = WindowManager::Kill();  // closes the files Init opened
    GLOBALREPORTLIMIT = 0;
    return l;
  }

  // Auto-entry sees each accepted control first. The map, the envelope and a view's OK are
  // finished here; the phone and a saving OK go on to the base class.
  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?MapButton") {
      w.update();
      // A blank first address line opens no map; either way the cursor returns to that line.
      if (!klv::rt::clip(ARS.Address1.str()).empty()) {
        JOBFIELD = "ShipTo";
        klvmisc::DISPLAYMAP();
      }
      w.select("?ARS:Address1");
      return Level::Benign;
    }
    if (f == "?ARS:Phone") {
      ARS.Phone = klvmisc::EDITPHONENUM(ARS.Phone.str());
      w.display("?ARS:Phone");
    } else if (f == "?PrintEnvelope") {
      w.update();
      // The envelope browse is told the file and the row in one text: record 42 gives "ARShipTo",
      // two blanks, then "42".
      REPORTFILTER = "ARShipTo  " + std::to_string(ARS.RecordID);
      klvmisc::BROWSEENVELOPE();
      return Level::Benign;
    } else if (f == "?OK" && Request == ViewRecord) {
      // OK on a view saves nothing, so it answers as a cancel and closes without the base class's
      // save.
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Benign;
    } else if (f == "?OK" && Request == InsertRecord && insert_check) {
      // OK can be pressed again after a refused save. Dropping the earlier steps first keeps the
      // check from being queued twice.
      DropSaveSteps();
      AddSaveStep(insert_check, "Not Saved", klv::ui::MessageIcon::Exclamation);
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      if (w.keycode() == Key::CtrlMouseLeft) {
        // Only the four case fields open the case menu; Ctrl+click on another field falls through
        // to the base class.
        for (auto [equate, key] : kRemitToCaseFields) {
          if (f == equate) {
            klvmisc::TextCaseMenu(w, equate, key, "CAP");
            return Level::Notify;
          }
        }
      }
      // A menu answer of 0 leaves the right click to the base class.
      if (w.keycode() == Key::MouseRight && EditPopupMenu("") != 0) return Level::Notify;
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

// An empty function tests false in TakeAccepted, so no check is added to the save.
void UpdateRemitTo() { UpdateRemitToChecked({}); }

void UpdateRemitToChecked(const std::function<std::string()>& insert_check) {
  RemitToLocationsWindow win;
  win.insert_check = insert_check;
  // Set after Run, because the opening clears GLOBALRESPONSE.
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
