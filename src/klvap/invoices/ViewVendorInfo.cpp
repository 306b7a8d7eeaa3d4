// "Additional Vendor Information" for the vendor in APV (its address lines closing up,
// phone, fax and e-mail on their own lines) and the "Swap Paper" window shown around an
// instant check.
#include "klvap/invoices/ViewVendorInfo.hpp"

#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace invoices {

// Builds and runs two small modal windows: one lists the vendor in the APV buffer, the other tells
// the user which paper to load around a check run. The vendor window takes its text from
// VendorInfoLines, which only reads APV, so the vendor must be in the buffer beforehand. The paper
// window reads SwapPaperType once, in Init, so the caller sets it before the call. The printer
// choice passes through SwapPaperPrinter and outlives the window.
klv::rt::Byte SwapPaperType = 0;
std::string SwapPaperPrinter;

std::array<std::string, 7> VendorInfoLines() {
  using klv::rt::clip;
  using klvdata::APV;
  std::array<std::string, 7> l{clip(APV.VendorName), clip(APV.Address), clip(APV.Address2)};
  // The state keeps its two places, as the line is printed.
  std::string state = clip(APV.State);
  state.resize(2, ' ');
  // City "Reno", state "NV" and zip "89501" give "Reno, NV  89501"; without a city the line starts
  // at the state.
  l[3] = (clip(APV.City).empty() ? state : clip(APV.City) + ", " + state) + "  " + clip(APV.Zip);
  // With city, state and zip all blank the line is still four spaces, so it is emptied here for
  // the tests below to see it as blank.
  if (clip(l[3]).empty()) l[3].clear();
  if (!clip(APV.Phone).empty()) l[4] = "Phone: " + clip(APV.Phone);
  if (!clip(APV.Fax).empty()) l[5] = "Fax: " + clip(APV.Fax);
  if (!clip(APV.Email).empty()) l[6] = "Email " + clip(APV.Email);
  // Only the address closes up; phone, fax and e-mail keep their lines.
  if (l[2].empty()) {
    l[2] = l[3];
    l[3].clear();
  }
  if (l[1].empty()) {
    l[1] = l[2];
    l[2] = l[3];
    l[3].clear();
  }
  return l;
}

}  // namespace invoices

namespace {

using namespace klvap::window_names;

struct VendorInfoWindow : klv::abc::WindowManager {
  klv::ui::Window win{"Additional Vendor Information"};
  // Held as a member because the controls are bound to these elements by reference and need them
  // for as long as the window runs.
  std::array<klv::rt::Text<50>, 7> VLINE{};

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "ViewVendorInfo";
    win.help = "ViewVendorInfo";
    OpenRelated(klvdata::APVENDOR);
    const auto lines = invoices::VendorInfoLines();
    for (int i = 0; i < 7; ++i) {
      VLINE[i] = lines[i];
      win.add(ControlKind::String, "?VLINE" + std::to_string(i + 1), "")
          .bind(klv::rt::ref(VLINE[i]))
          .pict("@s50")
          .place(8, 6 + 11 * i, 220, 10);
    }
    win.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default().place(93, 86, 50, 14);
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    if (win.field() == "?OK") {
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

struct SwapPaperWindow : klv::ui::WindowController {
  klv::ui::Window win{"Swap Paper"};

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "SwapPaperWindowAP";
    win.help = "SwapPaperWindowAP";
    const struct {
      const char* equate;
      const char* text;
      char mode;
    } lines[] = {
        {"?CHECKS1", "Before printing checks make sure you do one of the following:", 'C'},
        {"?CHECKS2", "Insert blank checks into the printer for check printing", 'C'},
        {"?CHECKS3", "Press the Print Setup button and switch to another printer which has blank checks.", 'C'},
        {"?ALIGNMENT", "If you do not intend to print real checks at this time, you must do one of the following:", 0},
        {"?PAPER1", "Now that all checks have been printed, you must do one of the following:", 'P'},
        {"?PAPER2", "Remove checks from the printer and replace them with plain paper for reports.", 'P'},
        {"?PAPER3", "Press the Print Setup button and switch to another printer which has plain paper for reports.", 'P'},
    };
    // The lines of each mode share their places.
    const int row[] = {0, 1, 2, 0, 0, 1, 2};
    // Walks row in step with lines, so a new text needs an entry in both. "?PAPER2" is at index 5,
    // row 1, and lands at 8 + 14 * 1 = 22, the same place as "?CHECKS2".
    int i = 0;
    for (const auto& l : lines) {
      auto& text = win.add(ControlKind::String, l.equate, l.text).place(8, 8 + 14 * row[i++], 380, 10);
      // The test for 0 keeps "?ALIGNMENT" hidden even while SwapPaperType is 0, when the
      // comparison alone would show it.
      text.hidden = l.mode == 0 || l.mode != invoices::SwapPaperType;
    }
    win.add(ControlKind::Button, "?Continue", "Continue").make_default().place(276, 54, 56, 14);
    win.add(ControlKind::Button, "?PrintSetup", "").tip_text("Print Setup").place(338, 50, 22, 20).icon = "print.ico";
    if (invoices::SwapPaperType == 'C') win.title = "Switch to Check Stock!";
    if (invoices::SwapPaperType == 'P') win.title = "Switch to Plain Paper!";
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Continue") {
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?PrintSetup") {
      std::string printer = invoices::SwapPaperPrinter;
      // The dialog works on a copy, so the stored printer changes only when it answers true. No
      // close is posted, and the window stays up for Continue.
      if (klv::ui::printer_dialog(printer, "Print Setup")) invoices::SwapPaperPrinter = printer;
      return Level::Notify;
    }
    return WindowController::TakeAccepted();
  }
};

}  // namespace

void ViewVendorInfo() {
  VendorInfoWindow thisWindow;
  klvdata::GLOBALRESPONSE = thisWindow.Run();
}

void SwapPaperWindowAP() {
  SwapPaperWindow thisWindow;
  thisWindow.Run();
}

}  // namespace klvap
