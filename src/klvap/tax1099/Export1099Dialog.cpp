// The 1099 file export window: its entries filled on opening from the module state, the
// signed-in user and KLSetup.ini, each file type's name following the type and the year,
// the folder and the names written back on Generate and Close.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Export1099Dialog.hpp"

#include <cctype>
#include <string>

#include "klvap/tax1099/Export1099.hpp"
#include "klvap/tax1099/FileWindow.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/tax1099/Print1099Setup.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::tax1099 {

namespace {

using namespace klvap::window_names;

// Lets the user choose a 1099 file type, year, folder and file name, and hands them to Export1099
// through the shared module state rather than as arguments. Init fills that state, builds the
// controls bound to it and then opens the window. TakeAccepted brings typed entries into the state
// with update, changes what depends on them and redisplays. ExportFileName settles the name shown,
// starting from the one kept in KLSetup.ini or, when the year changes, the one in the entry.
// Remember reads the module state, so an update has to come before it.
constexpr const char* kSection = "Brintacor Kelvora";

std::string setup_ini() { return clip(INIPATH.str()) + "/KLSetup.ini"; }

// Each type has a key of its own: "NEC" is kept under AP1099NECExportFilename, apart from the name
// kept for "MISC".
std::string name_key(const std::string& type) { return "AP1099" + type + "ExportFilename"; }

// Looks at the first four characters only, so "2024.txt" passes; ExportFileName checks the rest of
// the name itself. The cast keeps isdigit defined for bytes above 127.
bool four_digits(std::string_view s) {
  if (s.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[static_cast<std::size_t>(i)]))) return false;
  return true;
}

class ExportWindow : public FileWindow {
 public:

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "Export1099Dialog";
    auto& m = Module();
    // Opened without the desk (no year chosen yet): the year the desk would open on.
    if (m.Year == 0) m.Year = static_cast<klv::rt::Short>(DeskYear(klv::rt::today()));
    // The entry is bound to TaxYear, so a year typed here leaves the module's Year as it was. It
    // is set ahead of the file name, which is built from it.
    m.TaxYear = static_cast<klv::rt::UShort>(m.Year);
    ContactFromSignedInUser();
    m.TargetFolder = klv::rt::getini(kSection, "AP1099ExportFolder", clip(DATAPATH.str()), setup_ini());
    m.FileType1099 = "XML";
    m.TargetFilename = ExportFileName("XML", m.TaxYear, klv::rt::getini(kSection, name_key("XML"), "", setup_ini()));
    m.IncludeHeaderRow = 0;

    w.title = "1099 File Export";
    w.help = "Export1099Dialog.htm";
    auto& type = w.add(ControlKind::Option, "?FileType", "Type of File to Export")
                     .bind(klv::rt::ref(m.FileType1099))
                     .place(6, 4, 340, 58);
    const std::pair<const char*, const char*> types[] = {
        {"E-file with software through IRIS Application to Application (A2A)", "XML"},
        {"1099-NEC Comma Separated (for E-file through the IRIS Taxpayer Portal)", "NEC"},
        {"1099-MISC Comma Separated (for E-file through the IRIS Taxpayer Portal)", "MISC"},
        {"1099-INT Comma Separated (for E-file through the IRIS Taxpayer Portal)", "INT"}};
    int y = 14;
    int n = 0;
    for (const auto& [caption, value] : types) {
      w.add(ControlKind::Radio, "?FileType:Radio" + std::to_string(++n), caption, &type)
          .radio_value(klv::rt::Value(value))
          .place(12, y, 320, 10);
      y += 11;
    }
    w.add(ControlKind::Check, "?IncludeHeaderRow", "Include Header Row")
        .bind(klv::rt::ref(m.IncludeHeaderRow))
        .place(12, 66, 120, 10);
    auto& settings = w.add(ControlKind::Group, "?Settings", "Settings").place(6, 80, 340, 108);
    y = 92;
    auto row = [&](const char* equate, const char* caption, klv::rt::Ref value, const char* pict, int width) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", caption, &settings).place(12, y + 2, 100, 10);
      w.add(ControlKind::Entry, equate, "", &settings).bind(value).pict(pict).place(116, y, width, 12);
      y += 16;
    };
    row("?TaxYear", "Information for Tax Year", klv::rt::ref(m.TaxYear), "@n4b", 30);
    row("?ContactName", "Contact Name", klv::rt::ref(m.ContactName), "@s40", 170);
    row("?ContactEmail", "Contact Email Address", klv::rt::ref(m.ContactEmail), "@s50", 200);
    row("?TargetFolder", "Folder", klv::rt::ref(m.TargetFolder), "@s250", 200);
    // The row just added has already moved y down by 16, so y - 16 puts the button level with the
    // folder entry: that fourth row stands at 140 and y is 156 by now.
    w.add(ControlKind::Button, "?LookupFolder", "...", &settings).place(320, y - 16, 14, 12).tip_text("Choose the folder");
    row("?TargetFilename", "Filename", klv::rt::ref(m.TargetFilename), "@s20", 100);
    row("?TransmitterCode", "Transmitter Control Code", klv::rt::ref(m.TransmitterCode), "@s5", 40);
    w.add(ControlKind::Button, "?Generate", "Generate").make_default().place(242, 194, 50, 14);
    w.add(ControlKind::Button, "?Close", "Close").place(296, 194, 50, 14);
    w.place.width = 352;
    w.place.height = 214;
    window = &w;
    w.control("?TargetFolder").alert(Key::F2);
    HeaderRow();
    OpenFileWindow({"?ContactName", "?ContactEmail", "?TargetFolder", "?TargetFilename", "?TransmitterCode"},
                   "Export1099Dialog");
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (w.event() == Event::AlertKey && w.field() == "?TargetFolder" && w.keycode() == Key::F2) {
      // F2 in the folder entry becomes a press of the "..." button, so both go through the same
      // branch of TakeAccepted; the navigator does not get this key.
      w.post(Event::Accepted, "?LookupFolder");
      return Level::Notify;
    }
    return FileWindow::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    auto& m = Module();
    if (f == "?FileType") {
      // The new choice must reach FileType1099 first, as the name lookup and HeaderRow read it. A
      // name typed for the former type and not yet kept by Generate or Close is replaced here.
      w.update(f);
      const std::string type = clip(m.FileType1099.str());
      m.TargetFilename = ExportFileName(type, m.TaxYear, klv::rt::getini(kSection, name_key(type), "", setup_ini()));
      if (type == "XML") m.IncludeHeaderRow = 0;
      HeaderRow();
      w.display();
    } else if (f == "?TaxYear") {
      YearChanged();
    } else if (f == "?LookupFolder") {
      LookupTargetFolder();
    } else if (f == "?Generate") {
      w.update();
      // Comes before the export, so the folder and name are kept even when Export1099 writes
      // nothing.
      Remember();
      Export1099();
      w.display();
    } else if (f == "?Close") {
      w.update();
      Remember();
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeAccepted();
  }

 private:
  void HeaderRow() { w.control("?IncludeHeaderRow").disabled = clip(Module().FileType1099.str()) == "XML"; }

  // A name of the type's default form follows the year; a name of the user's stays.
  void YearChanged() override {
    auto& m = Module();
    w.update("?TaxYear");
    // The name in the entry goes in as the remembered one, so an unsaved name counts too:
    // "2024-1099-NEC.csv" becomes "2025-1099-NEC.csv" for 2025, while "mine.csv" stays.
    m.TargetFilename = ExportFileName(clip(m.FileType1099.str()), m.TaxYear, clip(m.TargetFilename.str()));
    w.display("?TargetFilename");
  }

  void Remember() {
    const auto& m = Module();
    klv::rt::putini(kSection, name_key(clip(m.FileType1099.str())), clip(m.TargetFilename.str()), setup_ini());
    klv::rt::putini(kSection, "AP1099ExportFolder", clip(m.TargetFolder.str()), setup_ini());
  }
};

}  // namespace

std::string ExportFileName(const std::string& type, int year, const std::string& remembered) {
  const std::string y = std::to_string(year);
  const std::string name = clip(remembered);
  if (type == "XML") {
    if (name.empty()) return "irstax" + y + ".txt";
    // "irstax" + four digits + ".txt"
    if (name.size() == 14 && name.starts_with("irstax") && name.ends_with(".txt") && four_digits(name.substr(6)))
      return "irstax" + y + ".txt";
    return name;
  }
  const std::string tail = "-1099-" + type + ".csv";
  if (name.empty()) return y + tail;
  // The length is tested first, which keeps substr(4) within the name. For "NEC" the tail has 13
  // characters, so only a name of 17 can take the new year. The comparison minds case: a name
  // ending in ".CSV" stays as it is.
  if (name.size() == 4 + tail.size() && name.substr(4) == tail && four_digits(name)) return y + tail;
  return name;
}

void Export1099Dialog() {
  ExportWindow d;
  GLOBALRESPONSE = d.Run();
}

}  // namespace klvap::tax1099
