// "Hand Payment Information": the check number (or 'Card'), date and checking or card
// account of a payment made outside the check run, with the account's description, through
// the module values.
#include "klvap/payments/GetHandcheckInfo.hpp"

#include <string>

#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// Runs the hand payment dialog directly on the shared module values: the entries are bound to
// them, so typing changes them at once and Cancel does not put them back. The caller learns the
// outcome from HandPaymentCancelled, which Init clears and Kill sets unless OK went through. The
// radio choice drives the rest: take_option swaps number and account, prompts sets the captions
// and name_account the description. An account typed or looked up goes through take_account, which
// opens the account list when name_account finds no such account. PaymentMethod is written by OK
// alone.
struct HandPaymentWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Hand Payment Information"};
  klv::rt::Text<40> LOC_AccountName{};
  klv::rt::Text<30> NumberPrompt{};
  klv::rt::Text<30> AccountPrompt{};
  std::string keptFilter;
  bool done = false;

  static PaySelectModuleValues& m() { return PaySelectModule(); }

  Level Init() override {
    // The request is taken before GLOBALREQUEST is cleared, so that a procedure called from this
    // dialog does not start with this one's request; pick_account sets its own.
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "GetHandcheckInfo";
    // No place of its own; its help is the payment selection's page.
    RestorePosition = false;
    SavePosition = false;
    w.help = "html/AP_Select_Invoices.htm#ap_hand_payment";
    keptFilter = REPORTFILTER.str().substr(0, 50);
    using klv::rt::ref;
    auto& opt = w.add(ControlKind::Option, "?HandPaymentType").bind(ref(m().HandPaymentType));
    w.add(ControlKind::Radio, "?HandPaymentType:Radio1", "Handwritten Check or Debit Card", &opt).value = "H";
    w.add(ControlKind::Radio, "?HandPaymentType:Radio2", "Credit Card", &opt).value = "C";
    w.add(ControlKind::Prompt, "?HandCheckNumber:Prompt").bind(ref(NumberPrompt));
    auto& number = w.add(ControlKind::Entry, "?HandCheckNumber").bind(ref(m().HandCheckNumber)).pict("@s15");
    w.add(ControlKind::Prompt, "?HandCheckDate:Prompt", "Payment Date");
    auto& date = w.add(ControlKind::Entry, "?HandCheckDate").bind(ref(m().HandCheckDate)).pict("@d01b");
    auto& cal = w.add(ControlKind::Button, "?Calendar");
    cal.icon = "calendar.ico";
    cal.tip = "Select a Date";
    w.add(ControlKind::Prompt, "?HandCheckAccount:Prompt").bind(ref(AccountPrompt));
    auto& account = w.add(ControlKind::Entry, "?HandCheckAccount").bind(ref(m().HandCheckAccount)).pict("@s12");
    auto& lookup = w.add(ControlKind::Button, "?LookupAccount");
    lookup.icon = "Lookup.ico";
    lookup.tip = "Select an Account";
    w.add(ControlKind::String, "?LOC:AccountName").bind(ref(LOC_AccountName));
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    // TakeFieldEvent acts on these keys only because they are alerted here; a further key needs
    // both places.
    date.alert(Key::F2);
    for (int k : klvmisc::DateKeys()) date.alert(k);
    account.alert(Key::F2);
    number.set_case(klvmisc::CaseOf(klvmisc::GETCASE("000APIB:CheckNo"), number.text_case));
    const struct {
      const char* equate;
      int x, y, width, height;
    } at[] = {{"?HandPaymentType", 8, 4, 200, 24},        {"?HandPaymentType:Radio1", 12, 6, 190, 10},
              {"?HandPaymentType:Radio2", 12, 17, 190, 10}, {"?HandCheckNumber:Prompt", 8, 35, 80, 10},
              {"?HandCheckNumber", 90, 34, 70, 12},         {"?HandCheckDate:Prompt", 8, 51, 80, 10},
              {"?HandCheckDate", 90, 50, 50, 12},           {"?Calendar", 142, 49, 16, 14},
              {"?HandCheckAccount:Prompt", 8, 67, 80, 10},  {"?HandCheckAccount", 90, 66, 60, 12},
              {"?LookupAccount", 152, 65, 16, 14},          {"?LOC:AccountName", 90, 81, 170, 10},
              {"?OK", 156, 98, 50, 15},                     {"?Cancel", 210, 98, 50, 15}};
    for (const auto& a : at) w.control(a.equate).place(a.x, a.y, a.width, a.height);
    window = &w;
    OpenFile(SYSTEMS);
    OpenFile(GLMASTER);

    SYSTEMS.clear();
    // One SYSTEMS record is read, the first. Without one, the checking account already in the
    // module values stays.
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) m().DefaultCheckingAccount = SYS.DefaultCheckingAccount;
    // Searched only while the module values hold no card account: the first type V account in
    // account order is taken. When there is none the account stays blank, and OK refuses a blank
    // account.
    if (clip(m().DefaultCreditCardAccount).empty()) {
      GLMASTER.clear();
      if (GLMASTER.set(GLMASTER.KeyAccount) == 0)
        while (GLMASTER.next() == 0)
          if (clip(GLM.AccountType) == "V") {
            m().DefaultCreditCardAccount = GLM.Account;
            break;
          }
    }
    m().HandPaymentCancelled = 0;
    // A date handed in by the caller is kept; 0 counts as no date.
    if (m().HandCheckDate == 0) m().HandCheckDate = klv::rt::today();
    if (m().PaymentMethod == 2) {
      m().HandPaymentType = "C";
      if (clip(m().HandCheckAccount).empty()) m().HandCheckAccount = m().DefaultCreditCardAccount;
      take_option();
    } else {
      // For a check, the caller's number and account stay, and only a blank account gets the
      // default. take_option is not used here because it would replace the account. The type is
      // set before prompts(), which reads it through card().
      m().HandPaymentType = "H";
      if (clip(m().HandCheckAccount).empty()) m().HandCheckAccount = m().DefaultCheckingAccount;
      prompts();
    }
    name_account();
    EasyAutoEntry().Register(w, "?HandCheckNumber", "GetHandcheckInfo");
    EasyAutoEntry().Register(w, "?HandCheckAccount", "GetHandcheckInfo");
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    // Every way out except an OK that passed its checks counts as cancelled, closing the window
    // included.
    if (!done) m().HandPaymentCancelled = 1;
    // pick_account leaves its own word in REPORTFILTER, so the caller's filter is put back here
    // however the dialog ends.
    REPORTFILTER = keptFilter;
    return WindowManager::Kill();
  }

  // Reads the module value the radio buttons are bound to, so Update() has to run before it after
  // a click.
  bool card() const { return clip(PaySelectModule().HandPaymentType) == "C"; }

  void prompts() {
    NumberPrompt = card() ? "Pay Type" : "Check Number or 'Card'";
    AccountPrompt = card() ? "Credit Card Account" : "Checking Account";
  }

  // Switching replaces what was entered: with number 1234, choosing the credit card makes it
  // "Card", and going back to check leaves it blank, not 1234. The account becomes the default of
  // the chosen kind each time.
  void take_option() {
    if (card()) {
      m().HandCheckAccount = m().DefaultCreditCardAccount;
      m().HandCheckNumber = "Card";
    } else {
      m().HandCheckAccount = m().DefaultCheckingAccount;
      if (clip(m().HandCheckNumber) == "Card") m().HandCheckNumber = "";
    }
    prompts();
    name_account();
  }

  // The account's description; blank when it is not in the chart of accounts.
  bool name_account() {
    LOC_AccountName = "";
    bool found = false;
    if (!clip(m().HandCheckAccount).empty()) {
      GLMASTER.clear();
      GLM.Account = m().HandCheckAccount;
      found = GLMASTER.get(GLMASTER.KeyAccount) == 0;
      if (found) LOC_AccountName = GLM.Description.str().substr(0, 40);
    }
    // Init calls this before the window is opened, when there is nothing to redraw yet.
    if (w.is_open()) w.display();
    return found;
  }

  // Lets the user choose an account from the list, narrowed through REPORTFILTER to the kind of
  // payment. The choice comes back in the GLM buffer, so nothing may read GLMASTER between the
  // call and the copy. False leaves the account as it was.
  bool pick_account() {
    REPORTFILTER = card() ? "CreditCardsOnly" : "Checking Accounts";
    GLMASTER.clear();
    GLM.Account = m().HandCheckAccount;
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLMASTER();
    if (GLOBALRESPONSE != RequestCompleted) return false;
    m().HandCheckAccount = GLM.Account;
    return true;
  }

  // A blank account passes here, so that the field can be left empty for now; OK is what insists
  // on one. An unknown account opens the list, and when nothing is chosen the cursor goes back to
  // the field.
  Level take_account() {
    if (name_account() || clip(m().HandCheckAccount).empty()) return Level::Benign;
    if (pick_account()) {
      name_account();
      return Level::Benign;
    }
    w.select("?HandCheckAccount");
    return Level::Notify;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?HandPaymentType") {
      Update();
      take_option();
      return Level::Benign;
    }
    if (f == "?HandCheckAccount") {
      // While all controls are being accepted in one pass, the account list must not pop up, so
      // the base handling takes over.
      if (AcceptAll) return WindowManager::TakeAccepted();
      Update();
      return take_account();
    }
    if (f == "?LookupAccount") {
      Update();
      if (pick_account()) return take_account();
      return Level::Benign;
    }
    if (f == "?Calendar") {
      Update();
      // The calendar works on a copy, so a date not chosen leaves the module value alone.
      klv::rt::Date pick = m().HandCheckDate;
      if (klv::ui::calendar(pick, "Select a Date")) m().HandCheckDate = pick;
      w.display("?HandCheckDate");
      return Level::Benign;
    }
    if (f == "?OK") {
      Update();
      // Finds the first empty value in the order number, date, account. The cursor goes there and
      // the window stays open.
      const char* missing = clip(m().HandCheckNumber).empty() ? "?HandCheckNumber"
                            : m().HandCheckDate == 0          ? "?HandCheckDate"
                            : clip(m().HandCheckAccount).empty() ? "?HandCheckAccount"
                                                                 : nullptr;
      if (missing) {
        w.select(missing);
        return Level::Notify;
      }
      // Written only once all three values are present, so a cancelled dialog leaves the caller's
      // method unchanged.
      m().PaymentMethod = card() ? 2 : 1;
      // Has to be set before the window closes, since Kill would otherwise report the payment as
      // cancelled.
      done = true;
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    if (f == "?Cancel") {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      const int k = w.keycode();
      if (k == Key::F2 && f == "?HandCheckDate") {
        // F2 is passed on as a press of the button beside the field, so key and button share one
        // path in TakeAccepted.
        w.post(Event::Accepted, "?Calendar");
        return Level::Notify;
      }
      if (k == Key::F2 && f == "?HandCheckAccount") {
        w.post(Event::Accepted, "?LookupAccount");
        return Level::Notify;
      }
      if (f == "?HandCheckDate" && klvmisc::IsDateKey(k)) {
        // Text typed but not yet accepted is taken into the module value first; otherwise the key
        // would change the older date.
        w.update(f);
        m().HandCheckDate = klvmisc::EDITDATE(m().HandCheckDate, k);
        w.display(f);
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void GetHandcheckInfo() {
  HandPaymentWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
