// "EFT Settings": the vendor's bank data for electronic payments, the routing number's
// check digit, the routing and account numbers masked except while edited, digits-only
// checks, and the note a saved change leaves on the vendor.
#include "klvap/vendors/UpdatePRDDepVendor.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvap/vendors/VendorSubform.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

// Each digit is multiplied by 3, 7 or 1 in turn and the products are added; check_routing then
// wants a multiple of ten. 123456780 gives 3+14+3+12+35+6+21+56+0 = 150 and passes, while
// 123456789 gives 159 and does not. The result is -1 for anything but nine digits once trailing
// blanks are clipped, so callers must test for a negative sum before taking the remainder.
int ABARoutingSum(std::string_view routing) {
  const std::string r = klv::rt::clip(routing);
  if (r.size() != 9) return -1;
  static constexpr int weights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    if (r[i] < '0' || r[i] > '9') return -1;
    sum += (r[i] - '0') * weights[i];
  }
  return sum;
}

// Keeps the length and shows only the last four characters: "12345678" becomes "****5678".
// TakeSelected compares an entry's text with this result to tell whether the entry is still
// masked, so the same number must always give the same mask.
std::string MaskBankNumber(std::string_view number) {
  std::string n = klv::rt::clip(number);
  while (!n.empty() && n.front() == ' ') n.erase(0, 1);
  // With four characters or fewer, showing the last four would reveal the whole number, so "1234"
  // becomes "****". An empty number stays empty.
  if (n.size() <= 4) return n.empty() ? n : std::string(n.size(), '*');
  return std::string(n.size() - 4, '*') + n.substr(n.size() - 4);
}

namespace {

using namespace klvap::window_names;

// Digits only (blanks after them aside): the numbers a bank file carries.
bool all_digits(std::string_view s) {
  const std::string c = klv::rt::clip(s);
  // A blank value is not a number, although the loop below would let it through.
  if (c.empty()) return false;
  for (char ch : c)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// PRDD holds the real numbers; LOC_Routing and LOC_Account hold only what the entries show, which
// may be asterisks. Text goes from the entries to the record in TakeAccepted alone, and there only
// when it cannot be a mask. Keep to that in any change, or asterisks will be saved as bank
// numbers.
struct BankDataWindow : klv::abc::WindowManager {
  klv::ui::Window w{"EFT Settings"};
  // The check box's value, the reverse of the stored status: ticked stands for a PreNoteStatus of
  // 0.
  klv::rt::Byte PreNote = 0;
  // The routing and account numbers as the entries show them: masked while the entry
  // does not have the focus, the number itself while it is edited.
  klv::rt::Text<10> LOC_Routing;
  klv::rt::Text<20> LOC_Account;
  klv::rt::Long vendorId = 0;
  klv::abc::RecordCopy atOpen;  // the row as the form opened on it

  Level Init() override {
    if (auto l = OpenVendorSubform(*this, "UpdatePRDDepVendor", "EFT Settings",
                                   [](int r) { return r == InsertRecord || r == ChangeRecord || r == DeleteRecord; });
        l != Level::Benign)
      return l;
    vendorId = static_cast<klv::rt::Long>(APV.VendorID);

    w.help = "UpdatePRDDep";
    auto& group = w.add(ControlKind::Group, "?Group1", "Electronic Funds Transfer Account Information");
    w.add(ControlKind::Prompt, "?PRDD:BankName:Prompt", "Bank Name", &group);
    w.add(ControlKind::Entry, "?PRDD:BankName", "", &group).bind(klv::rt::ref(PRDD.BankName)).pict("@s40");
    w.add(ControlKind::Prompt, "?PRDD:Routing:Prompt", "ABA Routing", &group);
    // Bound to the display copy and not to PRDD.Routing, so masking the entry leaves the record
    // alone.
    w.add(ControlKind::Entry, "?PRDD:Routing", "", &group).bind(klv::rt::ref(LOC_Routing)).pict("@s10");
    w.add(ControlKind::Prompt, "?PRDD:Account:Prompt", "Account Number", &group);
    w.add(ControlKind::Entry, "?PRDD:Account", "", &group).bind(klv::rt::ref(LOC_Account)).pict("@s20");
    auto& type = w.add(ControlKind::Option, "?PRDD:Type", "", &group).bind(klv::rt::ref(PRDD.Type));
    w.add(ControlKind::Radio, "?PRDD:Type:Radio1", "Checking", &type).value = "C";
    w.add(ControlKind::Radio, "?PRDD:Type:Radio2", "Savings", &type).value = "S";
    w.add(ControlKind::Check, "?PreNote", "Generate Pre-Notification ACH File").bind(klv::rt::ref(PreNote));
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    for (auto* c : {"?PRDD:BankName", "?PRDD:Routing", "?PRDD:Account"}) w.control(c).alert(Key::MouseRight);
    window = &w;

    TakeSubformFile(*this, PRDDEP, Key::CtrlH);
    AddHistoryField("?PRDD:BankName", "BankName");
    AddHistoryField("?PRDD:Routing", "Routing");
    AddHistoryField("?PRDD:Account", "Account");
    AddHistoryField("?PRDD:Type", "Type");
    OpenRelated(PRDDEP);
    OpenRelated(APVENDOR);
    if (PrimeSubform(*this) != Level::Benign) return Level::Notify;
    if (Request == ViewRecord) {
      for (auto* c : {"?PRDD:BankName", "?PRDD:Routing", "?PRDD:Account"}) w.control(c).read_only = true;
    }
    PreNote = PRDD.PreNoteStatus == 0 ? 1 : 0;
    // Must come after PrimeSubform and before any editing, because TakeCompleted compares the
    // saved row with this copy to find what changed.
    atOpen.take(PRDDEP);
    mask();
    // Account numbers are not remembered for offering: the store is a plain file and the
    // numbers are kept out of sight.
    EasyAutoEntry().Register(w, "?PRDD:BankName", "UpdatePRDDepVendor");
    EasyAutoEntry().Register(w, "?PRDD:Routing", "UpdatePRDDepVendor");
    Open();
    return Level::Benign;
  }

  // A new row belongs to the vendor now in APV and starts as a checking account.
  void PrimeFields() override {
    PRDD.VendorID = APV.VendorID;
    PRDD.Type = "C";
    WindowManager::PrimeFields();
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();  // closes the files Init opened
  }

  // Rebuilds both display copies from the record, so text typed but not yet taken into PRDD is
  // lost from the entries.
  void mask() {
    LOC_Routing = MaskBankNumber(PRDD.Routing.str());
    LOC_Account = MaskBankNumber(PRDD.Account.str());
    // Init calls this before Open(), when there is nothing on screen to redraw.
    if (w.is_open()) {
      w.display("?PRDD:Routing");
      w.display("?PRDD:Account");
    }
  }

  void unmask(std::string_view equate) {
    if (equate == "?PRDD:Routing") LOC_Routing = PRDD.Routing;
    if (equate == "?PRDD:Account") LOC_Account = PRDD.Account;
    w.display(equate);
  }

  // The entry that gets the focus shows its number (or what was typed into it and not
  // yet taken); the other one shows the stored number masked.
  Level TakeSelected() override {
    const std::string f(w.field());
    if (f == "?PRDD:Routing") {
      // Only a masked entry is swapped for the stored number. A number that check_routing refused
      // differs from the mask, so it stays as typed for the user to correct.
      if (LOC_Routing == MaskBankNumber(PRDD.Routing.str())) LOC_Routing = PRDD.Routing;
    } else {
      LOC_Routing = MaskBankNumber(PRDD.Routing.str());
    }
    if (f == "?PRDD:Account") {
      if (LOC_Account == MaskBankNumber(PRDD.Account.str())) LOC_Account = PRDD.Account;
    } else {
      LOC_Account = MaskBankNumber(PRDD.Account.str());
    }
    w.display("?PRDD:Routing");
    w.display("?PRDD:Account");
    return WindowManager::TakeSelected();
  }

  Level TakeEvent() override {
    // The key and the field are read before the base class handles the event, since the window's
    // state may differ afterwards.
    const bool history = w.event() == Event::AlertKey && w.keycode() == HistoryKey;
    const std::string f(w.field());
    const Level l = WindowManager::TakeEvent();
    // The history key is tied to the record's fields, while these two entries show the display
    // copies, so the entry has to be refreshed from PRDD.
    if (history && (f == "?PRDD:Routing" || f == "?PRDD:Account")) unmask(f);
    return l;
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight) {
      if (EditPopupMenu("") != 0) return Level::Notify;
    }
    return WindowManager::TakeFieldEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?PRDD:Routing") {
      // During the accept-all pass the entry may show the mask, and copying it would overwrite the
      // real number with asterisks.
      if (AcceptAll) return WindowManager::TakeAccepted();  // the number itself is in the record
      if (Request == ViewRecord) return Level::Benign;
      // The check runs before the copy, so a refused number never reaches the record from here.
      if (auto l = check_routing(); l != Level::Benign) return l;
      PRDD.Routing = LOC_Routing;
    } else if (f == "?PRDD:Account") {
      if (AcceptAll || Request == ViewRecord) return WindowManager::TakeAccepted();
      PRDD.Account = LOC_Account;
    } else if (f == "?OK" && Request != ViewRecord) {
      WindowManager::Update();
      // A number being edited is taken as it stands.
      if (auto* c = w.focus(); c && c->equate() == "?PRDD:Routing") PRDD.Routing = LOC_Routing;
      // TakeSelected has unmasked the entry that has the focus, so its text is the number and not
      // asterisks. The entry without the focus is masked and must not be copied.
      if (auto* c = w.focus(); c && c->equate() == "?PRDD:Account") PRDD.Account = LOC_Account;
      // A ticked box resets the status to 0. A clear box turns 0 into 1 but leaves any other
      // status alone, so a 2 stays 2.
      if (PreNote) PRDD.PreNoteStatus = 0;
      else if (PRDD.PreNoteStatus == 0) PRDD.PreNoteStatus = 1;
      // From here each refusal returns before the base class sees OK, so nothing is saved, though
      // PRDD already holds the edited values.
      if (klv::rt::clip(PRDD.BankName.str()).empty()) return refuse("?PRDD:BankName");
      if (klv::rt::clip(PRDD.Routing.str()).empty()) return refuse("?PRDD:Routing");
      if (klv::rt::clip(PRDD.Account.str()).empty()) return refuse("?PRDD:Account");
      if (!all_digits(PRDD.Routing.str())) {
        klv::ui::message(
            "The value entered into the Routing Number field contains|at least one character that is not valid. This "
            "character|may or may not be visible. Please re-enter the Routing|Number.",
            "Invalid Character", MessageIcon::Information);
        return refuse("?PRDD:Routing");
      }
      if (!all_digits(PRDD.Account.str())) {
        klv::ui::message(
            "The value entered into the Account Number field contains|at least one character that is not valid. This "
            "character|may or may not be visible. Please re-enter the Account|Number.",
            "Invalid Character", MessageIcon::Information);
        return refuse("?PRDD:Account");
      }
      // Both entries are masked again before the base class takes OK; the AcceptAll tests above
      // keep these masks out of the record.
      mask();
    } else if (f == "?OK") {
      // OK on a viewed row closes the form as cancelled and bypasses the base class's handling of
      // the button.
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }

  Level refuse(std::string_view equate) {
    w.select(equate);
    return Level::Notify;
  }

  // A blank number passes, so the user can leave the entry; OK is what insists on one. A wrong
  // length or a non-digit is refused outright, while a failed check digit is only a question, and
  // Yes keeps the number.
  Level check_routing() {
    const std::string r = klv::rt::clip(LOC_Routing.str());
    if (r.empty()) return Level::Benign;
    const int sum = ABARoutingSum(r);
    if (sum < 0) {
      klv::ui::message("The ABA Routing Number must be 9 numeric digits in length", "Invalid Number",
                       MessageIcon::Information, "&OK");
      w.select("?PRDD:Routing");
      return Level::Notify;
    }
    if (sum % 10 != 0) {
      const int answer = klv::ui::message(
          "The Routing Number you have entered does not appear to |be a valid ABA Routing Number. Do you want to keep "
          "the|number you have entered?",
          "Confirm Invalid Routing Number", MessageIcon::Question, "&Yes|&No", 2);
      if (answer != 1) {
        w.select("?PRDD:Routing");
        return Level::Notify;
      }
    }
    return Level::Benign;
  }

  // A saved change of the bank data leaves a note on the vendor.
  void TakeCompleted() override {
    const klv::abc::RecordCopy& before = atOpen;
    // A field the copy does not have reads as empty text.
    auto old_text = [&](const char* field) {
      const auto r = before.field(field);
      return r ? klv::rt::clip(r.get().as_text()) : std::string();
    };
    std::string lines;
    auto line = [&](const std::string& s) { lines += s + "\r\n"; };
    const bool inserted = OriginalRequest == InsertRecord;
    const std::string bank = klv::rt::clip(PRDD.BankName.str());
    if (inserted) {
      line("> Bank data added: " + bank + ", routing " + MaskBankNumber(PRDD.Routing.str()) + ", account " +
           MaskBankNumber(PRDD.Account.str()));
    } else {
      if (old_text("BankName") != bank) line("> Bank Name changed from " + old_text("BankName") + " to " + bank);
      // The full numbers are compared and only the text is masked. An account changed from
      // 11115678 to 22225678 is therefore noted, though both sides read "****5678".
      if (old_text("Routing") != klv::rt::clip(PRDD.Routing.str()))
        line("> ABA Routing changed from " + MaskBankNumber(old_text("Routing")) + " to " +
             MaskBankNumber(PRDD.Routing.str()));
      if (old_text("Account") != klv::rt::clip(PRDD.Account.str()))
        line("> Account Number changed from " + MaskBankNumber(old_text("Account")) + " to " +
             MaskBankNumber(PRDD.Account.str()));
      if (old_text("Type") != klv::rt::clip(PRDD.Type.str()))
        line(std::string("> Account Type changed to ") + (PRDD.Type == "S" ? "Savings" : "Checking"));
    }
    // A save that altered none of these four fields leaves no note.
    if (lines.empty()) return;
    // Puts the NOTE buffer back on return, so a note row in use elsewhere is not disturbed by the
    // one built here.
    const klv::abc::BufferGuard savedNote(NOTE);
    NOTES.clear();
    NOTE.VendorID = PRDD.VendorID;
    NOTE.CustomerID = 999999999;
    NOTE.EntityID = "999999999";
    NOTE.JobID = "NoJob";
    NOTE.Date = klv::rt::today();
    NOTE.Heading = "Changes to Vendor";
    NOTE.Note = "EFT bank data changed by " + klv::rt::clip(USERID.str()) + "\r\n" + lines;
    auto& notes = klv::abc::access(NOTES);
    notes.Open();
    // A failed insert is only reported; nothing here takes back the bank data.
    if (notes.Insert() != Level::Benign) klv::ui::message(klv::db::error() + " Saving Notes");
    notes.Close();
  }
};

}  // namespace

// The caller learns the outcome from GLOBALRESPONSE, as nothing is returned.
void UpdatePRDDepVendor() {
  BankDataWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
