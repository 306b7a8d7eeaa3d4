// The two paper windows of the check run ("Swap Paper" and the electronic payments' paper
// prompt) and their print set-up: each answers through the check module's values.
#include "klvap/checks/run/SwapPaperWindow.hpp"

#include <string>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap::checks {

namespace {

using namespace klvap::window_names;

// "Print Setup": the printer the checks (or the reports after them) go to.
void print_setup() {
  auto& printer = previewkit::process_printer();
  std::string name = printer.destination;
  if (klv::ui::printer_dialog(name, "Print Setup")) printer.destination = name;
}

struct SwapPaper : klv::ui::WindowController {
  klv::ui::Window w{"Swap Paper"};

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "SwapPaperWindow";
    w.help = "html/AP_Print_Post_Checks.htm#ap_swap_paper";
    w.add(ControlKind::Button, "?Continue", "Continue").make_default().place(236, 78, 60, 14);
    w.add(ControlKind::Button, "?CancelRun", "Cancel Check Run").place(160, 78, 70, 14);
    w.add(ControlKind::Button, "?PrintSetup", "Print Setup").place(8, 78, 60, 14);
    // Prompts 6, 7 and 8 share the top line; every prompt starts hidden.
    const struct {
      const char* equate;
      const char* text;
      int y;
    } prompts[] = {
        {"?Prompt4", "Press the Print Setup button and switch to another printer which has blank checks.", 50},
        {"?Prompt5", "Insert blank checks into the printer for check printing", 34},
        {"?Prompt6", "If you do not intend to print real checks at this time, you must do one of the following:", 8},
        {"?Prompt7", "Before printing checks make sure you do one of the following:", 8},
        {"?Prompt8", "Now that all checks have been printed, you must do one of the following:", 8},
        {"?Prompt9", "Remove checks from the printer and replace them with plain paper for reports.", 34},
        {"?Prompt10", "Press the Print Setup button and switch to another printer which has plain paper for reports.",
         50},
    };
    for (const auto& p : prompts) w.add(ControlKind::Prompt, p.equate, p.text).place(8, p.y, 380, 10).hidden = true;
    // A preview that cannot print asks for no paper: it says what the preview does.
    w.add(ControlKind::Prompt, "?PreviewPrompt1", "").place(8, 8, 380, 10).hidden = true;
    w.add(ControlKind::Prompt, "?PreviewPrompt2", "").place(8, 34, 380, 10).hidden = true;
    auto show = [&](std::initializer_list<const char*> equates) {
      for (const char* e : equates) w.control(e).hidden = false;
    };
    const std::string kind = clip(PaperKind.str());
    if (PreviewOnly != 0 && (kind == "C" || kind == "P")) {
      const bool before = kind == "C";
      w.title = before ? "Preview Checks" : "Preview Closed";
      w.control("?PreviewPrompt1").text = before ? "The checks of this run are now shown in the preview, not printed."
                                                 : "The preview of the checks is closed; no check was printed.";
      w.control("?PreviewPrompt2").text = "Nothing is posted: the payments and the check numbers stay as they are.";
      show({"?PreviewPrompt1", "?PreviewPrompt2"});
      w.control("?PrintSetup").hidden = true;
    } else if (kind == "C") {
      show({"?Prompt7", "?Prompt5", "?Prompt4"});
      w.title = "Switch to Check Stock!";
      if (AlignmentMode != 0) w.control("?CancelRun").hidden = true;
    } else if (kind == "P" && AlignmentMode == 0) {
      show({"?Prompt8", "?Prompt9", "?Prompt10"});
      w.title = "Switch to Plain Paper!";
    } else if (kind == "P") {
      w.control("?CancelRun").hidden = true;
      show({"?Prompt6", "?Prompt9", "?Prompt10"});
      w.title = "Switch to Plain Paper?";
    }
    window = &w;
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Continue") {
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?CancelRun") {
      if (klv::ui::message("Do you really want to cancel the check run?", "Confirm Cancel", MessageIcon::Question,
                           "&Yes|&No") == 1) {
        CancelRun = 1;
        w.post(Event::CloseWindow);
      }
      return Level::Notify;
    }
    if (f == "?PrintSetup") {
      print_setup();
      return Level::Notify;
    }
    return WindowController::TakeAccepted();
  }
};

// Whether voucher `number` ("EFT5001") of the account was posted: a posted payment or a
// ledger row carries it. The run's own payments, not posted yet, do not count: a voucher
// that printed wrong gives its number up.
bool VoucherNumberPosted(const std::string& number, const std::string& account) {
  {
    const klv::abc::BufferGuard keep(klvdata::APIP);
    klvdata::APINVPMT.clear();
    klvdata::APIP.CheckNo = number;
    klvdata::APIP.CheckingAccount = account;
    if (klvdata::APINVPMT.set(klvdata::APINVPMT.KeyCheckNumber, klvdata::APINVPMT.KeyCheckNumber) == 0)
      while (klvdata::APINVPMT.next() == 0 && clip(klvdata::APIP.CheckNo.view()) == number &&
             clip(klvdata::APIP.CheckingAccount.view()) == account)
        if (klvdata::APIP.Posted == 1) return true;
  }
  const klv::abc::BufferGuard keep(klvdata::GLT);
  klvdata::GLTRANS.clear();
  klvdata::GLT.CheckNo = number;
  klvdata::GLT.AccountNumber = account;
  return klvdata::GLTRANS.set(klvdata::GLTRANS.KeyCheckNo, klvdata::GLTRANS.KeyCheckNo) == 0 &&
         klvdata::GLTRANS.next() == 0 && clip(klvdata::GLT.CheckNo.view()) == number &&
         clip(klvdata::GLT.AccountNumber.view()) == account;
}

// The words refusing the voucher numbers from `first` on blank paper: a number of them that
// a voucher of this run kept (printed properly before a reprint) or a posted voucher of the
// account carries; blank when every one is free.
std::string VoucherNumbersRefused(long long first) {
  long long vouchers = 0;
  for (const PayRow& p : PayQueue) vouchers += p.PayEFT == 3 ? 1 : 0;
  const std::string account = clip(klvdata::ACCOUNTFIELD.view());
  for (long long n = first; n < first + vouchers; ++n) {
    const std::string number = "EFT" + std::to_string(n);
    // A printed row keeps its voucher's number as printed ("EFT5001") or as counted ("5001").
    for (const PaidRow& k : PaidQueue)
      if (k.PaidEFT == 3 && (clip(k.PaidCheckNo.view()) == number || clip(k.PaidCheckNo.view()) == number.substr(3)))
        return "Voucher " + number + " of this check run printed properly and is kept, so these vouchers would "
               "print its number a second time.|Enter a number after the vouchers kept as the Next Voucher Number.";
    if (VoucherNumberPosted(number, account))
      return "Voucher number " + number + " has already been used on account " + account +
             ", so these vouchers would print it a second time.|Enter the next unused number as the Next Voucher "
             "Number.";
  }
  return {};
}

struct EFTPaper : klv::ui::WindowController {
  klv::ui::Window w{"Electronic Funds Transfer Vouchers"};

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "EFTPaperWindow";
    w.help = "html/PR_Print_Paychecks.htm#pr_print_checks_button";
    w.add(ControlKind::Prompt, "?Prompt1",
          "The system will now print Electronic Funds Transfer Vouchers. To print on plain paper, do one of the "
          "following:")
        .place(8, 6, 300, 20);
    w.add(ControlKind::Button, "?PrintSetup", "Print Setup").place(8, 74, 60, 14);
    // The box is as high as what it holds (the radios; the address box beside the second one).
    auto& box = w.add(ControlKind::Group, "?VoucherBox", "Voucher Printing").place(8, 96, 300, 44);
    auto& option = w.add(ControlKind::Option, "?VoucherPaper", "", &box).bind(klv::rt::ref(VoucherPaper));
    option.place(14, 106, 120, 30);
    w.add(ControlKind::Radio, "?VoucherPaper:Radio1", "Print on Check Stock", &option)
        .radio_value("Check")
        .place(16, 108, 110, 12);
    w.add(ControlKind::Radio, "?VoucherPaper:Radio2", "Print on Blank Paper", &option)
        .radio_value("Blank")
        .place(16, 122, 110, 12);
    w.add(ControlKind::Entry, "?VoucherNumber", "", &box)
        .bind(klv::rt::ref(VoucherNumber))
        .pict("@n-_11b")
        .place(236, 108, 60, 12)
        .hidden = true;
    w.add(ControlKind::Prompt, "?VoucherNumber:Prompt", "Next Voucher Number", &box).place(150, 109, 74, 10).hidden =
        true;
    w.add(ControlKind::Prompt, "?EFTPrefix", "EFT", &box).place(224, 109, 12, 10).hidden = true;
    w.add(ControlKind::Prompt, "?Prompt9", "Remove checks from the printer and replace them with plain paper for vouchers.")
        .place(8, 34, 300, 10);
    w.add(ControlKind::Prompt, "?Prompt10",
          "Press the Print Setup button and switch to another printer which has plain paper for reports.")
        .place(8, 52, 300, 10);
    w.add(ControlKind::Button, "?Continue", "Continue").make_default().place(248, 146, 60, 14);
    w.add(ControlKind::Check, "?VoucherCompanyAddress", "Print Company Address on Voucher", &box)
        .bind(klv::rt::ref(VoucherCompanyAddress))
        .place(150, 124, 140, 12)
        .hidden = true;
    // Vouchers shown in the preview first: the window says so. A preview that cannot
    // print needs no printer and no paper for it; the paper chosen still numbers and lays
    // out the vouchers shown.
    if (klvdata::PREVIEWCHECKS == 1 || PreviewOnly != 0) {
      w.control("?Prompt1").text =
          PreviewOnly != 0 ? "The system will now preview Electronic Funds Transfer Vouchers."
                           : "The system will now preview Electronic Funds Transfer Vouchers. To print on plain "
                             "paper, do one of the following:";
      if (PreviewOnly != 0) {
        w.control("?Prompt9").text = "Nothing is printed; the paper chosen below decides the vouchers' numbers.";
        for (const char* e : {"?PrintSetup", "?Prompt10"}) w.control(e).hidden = true;
      }
    }
    window = &w;
    Open();
    apply_paper();
    // The window opens on its default button, so Enter goes on with the vouchers.
    w.select("?Continue");
    return Level::Benign;
  }

  // The number, its prompts and the address box show for blank paper only.
  void apply_paper() {
    const bool blank = clip(VoucherPaper.str()) == "Blank";
    for (const char* e : {"?VoucherNumber", "?VoucherNumber:Prompt", "?EFTPrefix", "?VoucherCompanyAddress"})
      w.control(e).hidden = !blank;
    w.display();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?VoucherPaper") {
      apply_paper();
      return Level::Benign;
    }
    if (f == "?Continue") {
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?PrintSetup") {
      print_setup();
      return Level::Notify;
    }
    return WindowController::TakeAccepted();
  }

  Level TakeWindowEvent() override {
    if (w.event() == Event::CloseWindow) {
      Update();
      const bool blank = clip(VoucherPaper.str()) == "Blank";
      if (blank && VoucherNumber.is_zero()) {
        w.select("?VoucherNumber");
        return Level::Notify;
      }
      if (const std::string why = blank ? VoucherNumbersRefused(klv::rt::Dec(VoucherNumber).to_int64()) : "";
          !why.empty()) {
        klv::ui::message(why, "Voucher Number Already Used", MessageIcon::Exclamation);
        w.select("?VoucherNumber");
        return Level::Notify;
      }
      if (blank) {
        VoucherPaperMark = "EFT";
        FirstCheck = VoucherNumber;
      } else {
        VoucherPaperMark = "";
      }
    }
    return WindowController::TakeWindowEvent();
  }
};

}  // namespace

void SwapPaperWindow() {
  SwapPaper win;
  win.Run();
}

void EFTPaperWindow() {
  EFTPaper win;
  win.Run();
}

}  // namespace klvap::checks
