// The lien waiver form: the waiver's check, dates, amount and comments added, changed or
// shown, the vendor's and job's names beside their ids, and this one waiver printed in the
// types chosen.
#include "klvap/liens/UpdateAPLien.hpp"

#include <string>
#include <tuple>

#include "klvap/frame/UpdateForm.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// Ties a date of the waiver to its entry, its calendar button and its buffer field. The layout,
// the key alerts, the view-only lock and both event handlers walk one table of these, so a further
// date needs a row there and its prompt in Layout.
struct LienDateEntry {
  const char* entry;
  const char* calendar;
  // A function instead of a pointer to the field: its address is a constant, which lets the table
  // be constexpr, and the field is looked up in APLW at each call.
  klv::rt::Long& (*value)();
};

klv::rt::Long& CutoffDate() { return APLW.CutoffDate; }
klv::rt::Long& DateSent() { return APLW.DateSent; }
klv::rt::Long& DateSigned() { return APLW.DateSigned; }

constexpr LienDateEntry kLienDates[] = {{"?APLW:CutoffDate", "?CalendarCutoff", &CutoffDate},
                                {"?APLW:DateSent", "?CalendarSent", &DateSent},
                                {"?APLW:DateSigned", "?CalendarSigned", &DateSigned}};

// The type boxes, with the type each chooses.
struct LienTypeBox {
  const char* equate;
  const char* caption;
  LienType type;
};
// The position here is the index into Chosen and sets the box's place on the window. It need not
// equal the LienType number, so go through the type member whenever a type is meant.
constexpr LienTypeBox kLienTypeBoxes[] = {{"?ConditionalProgress", "Conditional Progress", LienType::CP},
                                  {"?UnconditionalProgress", "Unconditional Progress", LienType::UP},
                                  {"?ConditionalFinal", "Conditional Final", LienType::CF},
                                  {"?UnconditionalFinal", "Unconditional Final", LienType::UF}};

class LienEntryForm : public UpdateForm {
 public:
  LienEntryForm() : UpdateForm(w) { Keys.ViewF10 = "?Cancel"; }
  klv::ui::Window w;
  DialogKeys Keys{*this};
  klv::rt::Text<60> VendorString{}, JobString{};
  klv::rt::Byte Chosen[4] = {0, 0, 0, 0};

  // The order matters: Layout must have added the controls before w.control looks them up, and
  // PrimeUpdate must have run before ShowNames reads the ids from APLW. A level other than Benign
  // leaves before the window is opened.
  Level Init() override {
    if (auto l = BeginInit("UpdateAPLien"); l != Level::Benign) return l;
    OpenRelated(APLIEN);
    OpenFile(APLIMITS);
    OpenFile(SYSTEMS);
    w.title = Caption("Adding a Lien Waiver", "Changing a Lien Waiver");
    w.help = "UpdateAPLien";
    Layout();
    window = &w;
    UpdateFile(APLIEN, "?Cancel", GLO::ConfirmCancel != 0);
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry || c->kind() == ControlKind::Text) c->alert(Key::MouseRight);
    // TakeEvent acts on these keys only as AlertKey events, so a key it is to handle for a date
    // has to be alerted here.
    for (const LienDateEntry& d : kLienDates) {
      auto& entry = w.control(d.entry);
      entry.alert(Key::F2);
      for (int k : klvmisc::DateKeys()) entry.alert(k);
    }
    if (Request == ViewRecord) {
      for (const char* e : {"?APLW:Amount", "?APLW:CutoffDate", "?APLW:DateSent", "?APLW:DateSigned"})
        w.control(e).read_only = true;
      // Read-only entries would not cover the calendar buttons, whose pick is written to the date
      // by code.
      for (const LienDateEntry& d : kLienDates) w.control(d.calendar).disabled = true;
      w.control("?Print").disabled = true;
    }
    Keys.AlertF10();
    ShowNames();
    Open();
    w.select("?APLW:CheckNumber");
    return Level::Benign;
  }

  // Rows are placed by the running y: the two names at 16 and 30, then entries every 16 units from
  // 44 to 124, and the comments at 140. Those end at 170, inside the group's bottom edge of 174,
  // so another row means moving the print group and buttons too.
  void Layout() {
    auto& info = w.add(ControlKind::Group, "?InfoGroup", "Lien Waiver Information").place(4, 4, 292, 170);
    int y = 16;
    // Adds a prompt and its entry, moves y down a row and returns the entry, so that the caller
    // can bind its field and picture.
    auto row = [&](const char* equate, const char* prompt, int width) -> klv::ui::Control& {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", prompt, &info).place(10, y + 2, 60, 10);
      auto& c = w.add(ControlKind::Entry, equate, "", &info).place(74, y, width, 12);
      y += 16;
      return c;
    };
    for (const auto& [equate, prompt, value] : {std::tuple{"?VendorString", "Vendor:", &VendorString},
                                                 std::tuple{"?JobString", "Job:", &JobString}}) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", prompt, &info).place(10, y, 60, 10);
      w.add(ControlKind::String, equate, "", &info).bind(klv::rt::ref(*value)).pict("@s60").place(74, y, 214, 10);
      y += 14;
    }
    row("?APLW:CheckNumber", "Check Number:", 90).bind(klv::rt::ref(APLW.CheckNumber)).pict("@s20");
    row("?APLW:CheckDate", "Check Date:", 60).bind(klv::rt::ref(APLW.CheckDate)).pict("@d1b");
    row("?APLW:Amount", "Amount", 70).bind(klv::rt::ref(APLW.Amount)).pict("@n-15.2");
    for (const LienDateEntry& d : kLienDates) {
      const char* prompt = d.value == &CutoffDate ? "Cutoff Date" : d.value == &DateSent ? "Date Sent" : "Date Signed";
      // row() moves y on, so the calendar button needs the value from before the call: for the
      // cutoff date at is 92 while y is already 108.
      const int at = y;
      row(d.entry, prompt, 60).bind(klv::rt::ref(d.value())).pict("@d1b");
      w.add(ControlKind::Button, d.calendar, "", &info).tip_text("Select a Date").place(138, at, 14, 12).icon = "calendar.ico";
    }
    w.add(ControlKind::Prompt, "?APLW:Comments:Prompt", "Comments", &info).place(10, y + 2, 60, 10);
    w.add(ControlKind::Text, "?APLW:Comments", "", &info).bind(klv::rt::ref(APLW.Comments)).place(74, y, 214, 30);

    auto& print = w.add(ControlKind::Group, "?PrintGroup", "Lien Waiver Form Printing").place(4, 178, 292, 62);
    // Two columns by two rows: box 1 lands at x 120, y 190 and box 2 at x 10, y 204.
    for (int i = 0; i < 4; ++i) {
      const LienTypeBox& b = kLienTypeBoxes[i];
      w.add(ControlKind::Check, b.equate, b.caption, &print)
          .bind(klv::rt::ref(Chosen[i]))
          .place(10 + (i % 2) * 110, 190 + (i / 2) * 14, 104, 12);
    }
    w.add(ControlKind::Button, "?Print", "Print", &print).place(230, 190, 56, 14);
    // Bound straight to the lien module, so the box opens with the value found there and the
    // update in Print is enough to hand the choice on.
    w.add(ControlKind::Check, "?Notary", "Include Notary", &print)
        .bind(klv::rt::ref(LienModule().Notary))
        .place(10, 222, 104, 12);
    w.add(ControlKind::Button, "?OK", "OK").make_default().place(150, 246, 46, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(200, 246, 46, 14);
    w.add(ControlKind::Button, "?Help", "&Help").place(250, 246, 46, 14);
    w.place.width = 300;
    w.place.height = 266;
  }

  // The vendor's and the job's names beside their ids.
  void ShowNames() {
    APVENDOR.clear();
    APV.VendorID = APLW.VendorID;
    // A vendor id of 0 skips the read. An id that is not found still shows, without a name: 12
    // gives "(12) ".
    const bool vendor = APLW.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0;
    VendorString = "(" + std::to_string(APLW.VendorID) + ") " + (vendor ? APV.VendorName.clipped() : std::string());
    const std::string job = APLW.JobID.clipped();
    if (job.empty()) {
      JobString = "None";
      return;
    }
    JCHEADER.clear();
    JCH.JobID = job;
    const bool found = JCHEADER.get(JCHEADER.KeyJobID) == 0;
    JobString = "(" + job + ") " + (found ? JCH.JobName.clipped() : std::string());
  }

  void Print() {
    // Brings what is on the screen into the bound variables first; the type boxes and the values
    // to be saved are read from those.
    w.update();
    unsigned types = 0;
    bool designed = false;
    // Each chosen type sets the bit of its LienType number, not of its box: a type numbered 2 adds
    // 4.
    for (int i = 0; i < 4; ++i)
      if (Chosen[i]) types |= 1u << static_cast<int>(kLienTypeBoxes[i].type);
    if (types == 0) {
      klv::ui::message("Please select which Lien Waiver type(s) to print.", "No Selection Made");
      return;
    }
    ReadLienSettings(true);
    // Style 3 is a user-designed form. One among the chosen types is enough to make the whole run
    // save the waiver first.
    for (const LienType t : kLienTypes)
      if ((types & (1u << static_cast<int>(t))) && FormStyle(t) == 3) designed = true;
    // This waiver alone, in its own run (the built-in run prints a waiver whose run flag
    // equals the selector).
    const klv::rt::ULong id = APLW.RecordID;
    const int run = APLW.CurrentRun;
    // Emptied first, so that the toggle can only add this waiver and nothing tagged earlier is
    // printed with it.
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
    // The user-designed forms print the waiver as the file holds it: the form's values
    // are saved first.
    if (designed && Request != ViewRecord && SaveWithoutClosing() != Level::Benign) return;
    {
      // What the form shows is kept until OK or Cancel, unless the designed forms printed
      // the waiver as saved: the form then shows the row as the file holds it.
      klv::abc::BufferGuard shown(APLW);
      PrintLienTypes(types, run, {LienType::CF, LienType::CP, LienType::UF, LienType::UP});
      // The clear wipes the record number along with the rest, hence the copy in id taken before
      // printing.
      APLIEN.clear();
      APLW.RecordID = id;
      // The row is read back only after a designed form was chosen. If that read fails, the guard
      // stays in force and puts the shown values back at the end of the block.
      if (designed && APLIEN.get(APLIEN.KeyRecordID) == 0) {
        // Without the release the guard would lay the earlier values over the row just read.
        shown.Release();
        Loaded.take(APLIEN);
      }
    }
    // Outside the block on purpose: the ids are read from APLW, which is settled only once the
    // guard has ended.
    ShowNames();
    w.display();
  }

  Level TakeEvent() override {
    if (Keys.TakeEvent()) return Level::Notify;
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      for (const LienDateEntry& d : kLienDates) {
        if (f != d.entry) continue;
        if (w.keycode() == Key::F2) {
          // F2 takes the same path as a click on the button, through the calendar loop in
          // TakeAccepted.
          w.post(Event::Accepted, d.calendar);
        } else if (Request != ViewRecord) {
          // Takes in text typed but not yet accepted, so that EDITDATE starts from the date on the
          // screen.
          w.update(f);
          d.value() = klvmisc::EDITDATE(d.value(), w.keycode());
          w.display(f);
        }
        // Reached in view mode too, where a date key is used up without changing the date.
        return Level::Notify;
      }
    }
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    for (const LienDateEntry& d : kLienDates) {
      if (f != d.calendar) continue;
      // The calendar works on a copy that starts at the present date; closing it without a choice
      // leaves the field as it was.
      klv::rt::Date chosen = d.value();
      if (klv::ui::calendar(chosen, "Select a Date")) {
        d.value() = chosen;
        w.display(d.entry);
      }
      return Level::Notify;
    }
    if (f == "?Print") {
      Print();
      return Level::Notify;
    }
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    if (Keys.TakeAccepted()) return Level::Notify;
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void UpdateAPLien() {
  LienEntryForm form;
  // Assigned after Run has ended, so the form's own answer replaces what a printing started from
  // it left in GLOBALRESPONSE.
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
