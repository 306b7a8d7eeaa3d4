// The 1099 history record form: a vendor-year row added, corrected or shown with the
// vendor's 1099 settings; the vendor picked by id or from the vendor list, the vendor
// written back with the row, the change note by the company's setting, and the payee's
// federal id shown masked except while its entry is being edited.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/UpdateAPHist.hpp"

#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/vendors/HistoryYearRows.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::tax1099 {

namespace {

using namespace klvap::window_names;

const char* type_name(unsigned type) {
  switch (type) {
    case 0: return "no 1099";
    case 1: return "1099-MISC";
    case 2: return "1099-INT";
    case 3: return "1099-NEC";
    default: return "1099-DIV";
  }
}

// A vendor's 1099 settings as a form read them.
struct VendorSettings {
  klv::rt::Byte type = 0, box = 0;
  std::string federalId;
};

const char* type_line(unsigned type) {
  switch (type) {
    case 0: return "> 1099 Printing turned off";
    case 1: return "> 1099 Type switched to 1099-MISC";
    case 2: return "> 1099 Type switched to 1099-INT";
    case 3: return "> 1099 Type switched to 1099-NEC";
    default: return "> 1099 Type switched to 1099-DIV";
  }
}

class Form : public UpdateForm {
 public:
  Form() : UpdateForm(w) {}
  klv::ui::Window w;
  DialogKeys Keys{*this};
  KeyboardNavigator Navigator;
  // The federal id entry's text: the id masked, or whole while the entry is edited.
  klv::rt::Text<15> IdShown{};
  bool IdWhole = false;
  HistoryNoteValues Was;
  // The vendor's 1099 settings as this form read them: what the clerk changed is told from
  // what another station changed since.
  VendorSettings VendorRead;

  void RememberVendor() { VendorRead = {APV.Print1099, APV.Print1099Box, clip(APV.FederalID.str())}; }

  Level Init() override {
    if (auto l = BeginInit("UpdateAPHist"); l != Level::Benign) return l;
    DeleteAllowed = false;
    if ((Request == InsertRecord || Request == ChangeRecord) && !UserMayChangeVendors()) {
      if (Request == InsertRecord) {
        klv::ui::message("This user is not allowed to make changes|to Vendor records.", "Access Denied",
                         klv::ui::MessageIcon::Exclamation);
        Response = RequestCancelled;
        return Level::Notify;
      }
      Request = ViewRecord;
    }
    OpenRelated(APHIST);
    OpenFile(APVENDOR);
    OpenFile(NOTES);
    OpenFile(SYSTEMS);
    w.title = Caption("Adding a Vendor Record", "Changing a Vendor Record", "Viewing a Vendor Record");
    w.help = "UpdateAPHist";
    Layout();
    window = &w;
    UpdateFile(APHIST, "?Cancel", GLO::ConfirmCancel != 0);
    HistoryKey = Key::CtrlH;
    AddHistoryFile(APHIST);
    AddHistoryField("?APH:VendorID", "VendorID");
    AddHistoryField("?APH:Year", "Year");
    AddHistoryField("?APH:Amount", "Amount");
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    if (Request == InsertRecord) {
      APVENDOR.clear();
    } else {
      APVENDOR.clear();
      APV.VendorID = APH.VendorID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
        APVENDOR.clear();
        APV.VendorID = APH.VendorID;
      }
      w.control("?APH:VendorID").disabled = true;
      w.control("?VendorLookup").disabled = true;
      w.control("?APH:Year").disabled = true;
      Was = {APH.Amount, APV.Print1099, APV.Print1099Box, clip(APV.FederalID.str())};
    }
    RememberVendor();
    if (Request == ViewRecord) {
      for (const char* e : {"?APH:VendorID", "?APH:Amount", "?IdShown"}) w.control(e).read_only = true;
      w.control("?VendorLookup").disabled = true;
    }
    w.control("?APH:VendorID").alert(Key::F2);
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry) c->alert(Key::MouseRight);
    Keys.AlertF10();
    ShowBox();
    MaskId();
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    w.select(Request == InsertRecord ? "?APH:VendorID" : "?APH:Amount");
    return Level::Benign;
  }

  void PrimeFields() override {
    APH.Year = Module().Year;
    WindowManager::PrimeFields();
  }

  void Layout() {
    auto prompt = [&](const char* equate, const char* text, int y) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", text).place(8, y + 2, 80, 10);
    };
    prompt("?APH:VendorID", "Vendor", 8);
    w.add(ControlKind::Entry, "?APH:VendorID").bind(klv::rt::ref(APH.VendorID)).pict("@n_6b").place(92, 8, 40, 12);
    auto& lookup = w.add(ControlKind::Button, "?VendorLookup").place(134, 7, 14, 14).tip_text("Choose a vendor");
    lookup.icon = "Lookup.ico";
    w.add(ControlKind::String, "?APV:VendorName").bind(klv::rt::ref(APV.VendorName)).pict("@s50").place(152, 9, 190, 10);
    prompt("?APH:Year", "Year", 26);
    w.add(ControlKind::Entry, "?APH:Year").bind(klv::rt::ref(APH.Year)).pict("@n_4").place(92, 26, 30, 12);
    prompt("?APH:Amount", "Amount Paid", 44);
    w.add(ControlKind::Entry, "?APH:Amount").bind(klv::rt::ref(APH.Amount)).pict("@n-21.2b").place(92, 44, 80, 12);
    prompt("?IdShown", "Federal ID", 62);
    w.add(ControlKind::Entry, "?IdShown").bind(klv::rt::ref(IdShown)).pict("@s15").place(92, 62, 70, 12);
    auto& type = w.add(ControlKind::Option, "?APV:Print1099", "1099 Type").bind(klv::rt::ref(APV.Print1099));
    type.place(8, 80, 164, 62);
    const char* radios[] = {"Don't Print 1099", "Print 1099-MISC", "Print 1099-INT", "Print 1099-NEC"};
    for (int i = 0; i < 4; ++i)
      w.add(ControlKind::Radio, "?APV:Print1099:Radio" + std::to_string(i + 1), radios[i], &type)
          .radio_value(klv::rt::Value(i))
          .place(14, 92 + i * 12, 120, 10);
    w.add(ControlKind::Prompt, "?APV:Print1099Box:Prompt", "Print Amount Paid in Box").place(180, 94, 100, 10);
    w.add(ControlKind::Entry, "?APV:Print1099Box").bind(klv::rt::ref(APV.Print1099Box)).pict("@n3b").place(282, 92, 24, 12);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(238, 148, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(292, 148, 50, 14);
    w.place.width = 350;
    w.place.height = 168;
  }

  // The box is chosen only for the forms whose boxes the vendor chooses.
  void ShowBox() {
    const bool shown = APV.Print1099 == 1 || APV.Print1099 == 2;
    w.control("?APV:Print1099Box").hidden = !shown;
    w.control("?APV:Print1099Box:Prompt").hidden = !shown;
  }

  void MaskId() {
    IdShown = MaskFederalId(APV.FederalID.str());
    IdWhole = false;
    if (w.is_open()) w.display("?IdShown");
  }

  // The entry's whole id taken into the vendor, and the entry masked again.
  void TakeId() {
    if (!IdWhole) return;
    w.update("?IdShown");
    APV.FederalID = IdShown.str();
    MaskId();
  }

  // A vendor has one row a year: an insert for a vendor and year on file is refused with
  // the row named, for the user to change that row instead.
  bool RefuseSecondRow() {
    w.update();
    const std::string onFile = RowAlreadyOnFile();
    if (onFile.empty()) return false;
    klv::ui::message(onFile, "Row Already on File", klv::ui::MessageIcon::Exclamation);
    w.select("?APH:VendorID");
    return true;
  }

  // Reads the vendor of the row's id; when it is not on file the picker opens. False
  // when the picker was cancelled.
  bool FetchVendor(bool pick) {
    APVENDOR.clear();
    APV.VendorID = APH.VendorID;
    if (!pick && APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
      RememberVendor();
      w.display();
      MaskId();
      return true;
    }
    APV.VendorID = APH.VendorID;
    GLOBALREQUEST = SelectRecord;
    BrowseAPVendor();
    if (GLOBALRESPONSE != RequestCompleted) {
      GLOBALRESPONSE = 0;
      return false;
    }
    GLOBALRESPONSE = 0;
    APH.VendorID = APV.VendorID;
    APVENDOR.clear();
    APV.VendorID = APH.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
    RememberVendor();
    ShowBox();
    w.display();
    MaskId();
    return true;
  }

  Level TakeEvent() override {
    if (Keys.TakeEvent()) return Level::Notify;
    if (Navigator.TakeEvent()) return Level::Notify;
    if (w.event() == Event::AlertKey && w.field() == "?APH:VendorID" && w.keycode() == Key::F2) {
      if (Request != ViewRecord) w.post(Event::Accepted, "?VendorLookup");
      return Level::Notify;
    }
    return WindowManager::TakeEvent();
  }

  Level TakeSelected() override {
    if (w.field() == "?IdShown") {
      if (!IdWhole && Request != ViewRecord) {
        IdShown = APV.FederalID.str();
        IdWhole = true;
        w.display("?IdShown");
      }
    } else {
      TakeId();
    }
    return WindowManager::TakeSelected();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (Keys.TakeAccepted()) return Level::Notify;
    if (f == "?APH:VendorID" && !AcceptAll) {
      w.update(f);
      if (APH.VendorID != 0 || w.control(f).required) {
        if (!FetchVendor(false)) {
          w.select(f);
          return Level::Notify;
        }
      } else {
        APVENDOR.clear();
        RememberVendor();
        w.display();
        MaskId();
      }
    } else if (f == "?VendorLookup") {
      w.update();
      TakeId();
      if (!FetchVendor(true)) w.select("?APH:VendorID");
      return Level::Notify;
    } else if (f == "?APV:Print1099") {
      w.update(f);
      ShowBox();
    } else if (f == "?IdShown" && !AcceptAll) {
      TakeId();
    } else if (f == "?OK") {
      TakeId();
      if (Request == InsertRecord && RefuseSecondRow()) return Level::Notify;
      DropSaveSteps();
      AddSaveStep([this] { return Request == InsertRecord ? SecondRowMeanwhile() : HoldVendorRows(APH.VendorID); });
      AddSaveStep([this] { return WriteVendor(); });
    }
    return WindowManager::TakeAccepted();
  }

  void TakeCompleted() override {
    if (OriginalRequest == ChangeRecord && APH.VendorID != 0) AddNote();
  }

  // The vendor's 1099 type, box and federal id written back with the row, each only where
  // the clerk changed it here, over the vendor as stored now. One that another station
  // changed too since the form read the vendor, to something else, refuses the save in a
  // sentence; the form then takes the stored settings as read, so that a second OK writes
  // the clerk's over them.
  std::string WriteVendor() {
    if (APH.VendorID == 0) return {};
    const VendorSettings here{APV.Print1099, APV.Print1099Box, clip(APV.FederalID.str())};
    const bool type = here.type != VendorRead.type, box = here.box != VendorRead.box,
               id = here.federalId != VendorRead.federalId;
    if (!type && !box && !id) return {};
    APVENDOR.clear();
    APV.VendorID = APH.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) return {};
    const VendorSettings now{APV.Print1099, APV.Print1099Box, clip(APV.FederalID.str())};
    std::string clashes;
    auto clash = [&](const std::string& what) { clashes += (clashes.empty() ? "" : ", ") + what; };
    if (type && now.type != VendorRead.type && now.type != here.type)
      clash(std::string("the 1099 type is now ") + type_name(now.type) + " (it was " + type_name(VendorRead.type) +
            ")");
    if (box && now.box != VendorRead.box && now.box != here.box)
      clash("the box is now " + std::to_string(now.box) + " (it was " + std::to_string(VendorRead.box) + ")");
    if (id && now.federalId != VendorRead.federalId && now.federalId != here.federalId)
      clash("the federal id is now '" + MaskFederalId(now.federalId) + "'");
    if (!clashes.empty()) {
      VendorRead = now;
      APV.Print1099 = here.type;
      APV.Print1099Box = here.box;
      APV.FederalID = here.federalId;
      return "Vendor " + std::to_string(APH.VendorID) +
             "'s 1099 settings were changed at another station while this form was open: " + clashes +
             ".|Nothing was saved.  Press OK again to save this form's settings over them, or Cancel to keep them.";
    }
    if (type) APV.Print1099 = here.type;
    if (box) APV.Print1099Box = here.box;
    if (id) APV.FederalID = here.federalId;
    if (APVENDOR.put() != 0) return klv::db::error() + " Saving APVendor";
    return {};
  }

  void AddNote() {
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    if (!vendor_form::ChangeNoteWanted(SYS.VendorChangeNotes)) return;
    const HistoryNoteValues now{APH.Amount, APV.Print1099, APV.Print1099Box, clip(APV.FederalID.str())};
    const std::string text = HistoryChangeNote(Was, now, Module().Year);
    if (const std::string failed = vendor_form::AddVendorChangeNote(text, APH.VendorID); !failed.empty())
      klv::ui::message(failed);
  }
};

}  // namespace

std::string HistoryChangeNote(const HistoryNoteValues& was, const HistoryNoteValues& now, int year) {
  std::string lines;
  int count = 0;
  auto line = [&](const std::string& s) {
    lines += s + "\r\n";
    ++count;
  };
  if (was.amount != now.amount)
    line("> Amount paid in " + std::to_string(year) + " was changed from " + AmountText(was.amount) + " to " +
         AmountText(now.amount) + ".");
  // A note is read by everyone who may read the vendor's notes: the ids are masked.
  const std::string o = clip(was.federalId), n = clip(now.federalId);
  if (o != n) {
    if (o.empty()) line("> Federal ID of '" + MaskFederalId(n) + "' was added.");
    else if (n.empty()) line("> Federal ID of '" + MaskFederalId(o) + "' was removed.");
    else line("> Federal ID was changed from '" + MaskFederalId(o) + "' to '" + MaskFederalId(n) + "'.");
  }
  if (was.type != now.type) line(type_line(now.type));
  if (was.box != now.box)
    line("> 1099 Box changed from " + std::to_string(was.box) + " to " + std::to_string(now.box));
  if (count == 0) return {};
  std::string text = count == 1 ? std::string("The following change was made to this Vendor record:")
                                : "The following " + std::to_string(count) + " changes were made to this Vendor record:";
  text += "\r\n" + lines;
  if (text.size() > 1000) text.resize(1000);
  return text;
}

void UpdateAPHist() {
  Form form;
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap::tax1099
