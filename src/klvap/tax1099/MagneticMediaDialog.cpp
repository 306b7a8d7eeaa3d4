// The "Electronic 1099" window: its entries filled from the signed-in user and the company
// folder on opening, the default file name following the year, and Generate running the
// file writer as often as the user presses it.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/MagneticMediaDialog.hpp"

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/FileWindow.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/tax1099/SoftwareMakerWindow.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::tax1099 {

namespace {

using namespace klvap::window_names;

constexpr const char* kEFilePage = "https://www.irs.gov/e-file-providers/filing-information-returns-electronically-fire";

void default_file_name() {
  Module().TargetFilename = "irstax" + std::to_string(Module().TaxYear) + ".txt";
}

class ElectronicFileWindow : public FileWindow {
 public:

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    auto& m = Module();
    m.TaxYear = static_cast<klv::rt::UShort>(klv::rt::year(klv::rt::today()));
    ContactFromSignedInUser();
    m.TargetFolder = clip(DATAPATH.str());
    default_file_name();

    w.title = "Electronic 1099";
    w.help = "MagneticMediaDialog.htm";
    const int x = 8, e = 120;
    int y = 8;
    auto row = [&](const char* equate, const char* caption, klv::rt::Ref value, const char* pict, int width) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", caption).place(x, y + 2, 108, 10);
      w.add(ControlKind::Entry, equate).bind(value).pict(pict).place(e, y, width, 12);
      y += 16;
    };
    row("?TaxYear", "Information for Tax Year", klv::rt::ref(m.TaxYear), "@n4b", 30);
    row("?TransmitterCode", "Transmitter Control Code", klv::rt::ref(m.TransmitterCode), "@s5", 40);
    row("?ContactName", "Contact Name", klv::rt::ref(m.ContactName), "@s40", 170);
    row("?ContactEmail", "Contact Email Address", klv::rt::ref(m.ContactEmail), "@s50", 200);
    row("?TargetFilename", "Filename", klv::rt::ref(m.TargetFilename), "@s20", 100);
    row("?TargetFolder", "Folder", klv::rt::ref(m.TargetFolder), "@s250", 200);
    w.add(ControlKind::Button, "?LookupFolder", "...").place(e + 204, y - 16, 14, 12).tip_text("Choose the folder");
    w.add(ControlKind::String, "?Instructions1",
          "For instructions on uploading this text file, see the instructions at ")
        .place(x, y + 4, 300, 10);
    w.add(ControlKind::Link, "?EFilePage", "IRS.gov").place(x, y + 16, 60, 10);
    w.add(ControlKind::String, "?Instructions2",
          "Refer to the section titled: E-file with software through IRIS Application to Application (A2A)")
        .place(x, y + 28, 330, 10);
    y += 46;
    w.add(ControlKind::Button, "?Software", "&Software...")
        .place(x, y, 60, 14)
        .tip_text("The maker of the software that writes the file, or the company's own");
    w.add(ControlKind::Button, "?Generate", "Generate").make_default().place(220, y, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(274, y, 50, 14);
    w.place.width = 340;
    w.place.height = y + 22;
    window = &w;
    OpenFileWindow({"?TransmitterCode", "?ContactName", "?ContactEmail", "?TargetFilename", "?TargetFolder"},
                   "MagneticMediaDialog");
    w.select("?TaxYear");
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?TaxYear") {
      YearChanged();
    } else if (f == "?LookupFolder") {
      LookupTargetFolder();
    } else if (f == "?Software") {
      SoftwareMakerWindow();
    } else if (f == "?EFilePage") {
      OpenWithShell(&w, kEFilePage);
    } else if (f == "?Generate") {
      w.update();
      if (Print1099Mag()) {
        // Written: Enter now closes the window rather than write the file again.
        w.control("?Generate").is_default = false;
        auto& close = w.control("?Cancel");
        close.text = "Close";
        close.is_default = true;
        w.select("?Cancel");
      }
      w.display();
    } else if (f == "?Cancel") {
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeAccepted();
  }

 private:
  void YearChanged() override {
    w.update("?TaxYear");
    default_file_name();
    w.display("?TargetFilename");
  }
};

}  // namespace

void MagneticMediaDialog() {
  ElectronicFileWindow d;
  GLOBALRESPONSE = d.Run();
}

}  // namespace klvap::tax1099
