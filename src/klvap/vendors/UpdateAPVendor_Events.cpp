// The vendor form's window and field events: hot keys, closing, the text-case menu, F2
// lookups and calendars, the date keys, the lookups' answers, and the ini settings.
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/CalcAPValues.hpp"
#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvap/vendors/UpdatePRDDepVendor.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvap/frame/EditPopupMenu.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::vendor_form {

using namespace klvap::window_names;
using klv::rt::upper;

namespace {

constexpr std::string_view IniSection = "Brintacor Kelvora";
std::string setup_ini() { return klvdata::ini_file(klvdata::SetupIniName); }
std::string suite_ini() { return klvdata::ini_file(klvdata::SuiteIniName); }

// Entries with the text-case menu and the field name their preference is kept under.
struct CaseEntry {
  const char* equate;
  const char* field;
};
const CaseEntry MenuEntries[] = {
    {"?APV:VENDORNAME", "APV:VendorName"},     {"?APV:ADDRESS", "APV:Address"},
    {"?APV:ADDRESS2", "APV:Address2"},         {"?APV:CITY", "APV:City"},
    {"?APV:CONTACT", "APV:Contact"},           {"?APV:DUETERMS", "APV:DueTerms"},
    {"?APV:DISCOUNTTERMS", "APV:DiscountTerms"}, {"?APV:LIABCARRIER", "APV:LiabCarrier"},
    {"?APV:LIABPOLICY", "APV:LiabPolicy"},     {"?APV:WCOMPCARRIER", "APV:WCompCarrier"},
    {"?APV:WCOMPPOLICY", "APV:WCompPolicy"},
};
// Entries whose stored case is applied on opening (besides APV:UD1 to APV:UD15).
const CaseEntry OpeningCase[] = {
    {"?APV:VENDORNAME", "APV:VendorName"},   {"?APV:ADDRESS", "APV:Address"},
    {"?APV:ADDRESS2", "APV:Address2"},       {"?APV:CITY", "APV:City"},
    {"?APV:CONTACT", "APV:Contact"},         {"?APV:CATEGORY", "APV:Category"},
    {"?APV:DBANAME", "APV:DBAName"},         {"?APV:DISCOUNTTERMS", "APV:DiscountTerms"},
    {"?APV:DUETERMS", "APV:DueTerms"},       {"?APV:WCOMPCARRIER", "APV:WCompCarrier"},
    {"?APV:LIABCARRIER", "APV:LiabCarrier"}, {"?APV:EXLIABCARRIER", "APV:ExLiabCarrier"},
    {"?APV:AUTOCARRIER", "APV:AutoCarrier"}, {"?APV:WCOMPPOLICY", "APV:WCompPolicy"},
    {"?APV:LIABPOLICY", "APV:LiabPolicy"},   {"?APV:EXLIABPOLICY", "APV:ExLiabPolicy"},
    {"?APV:AUTOPOLICY", "APV:AutoPolicy"},
};

struct Lookup {
  const char* entry;
  const char* button;
};
const Lookup F2Lookups[] = {
    {"?APV:DEFAULTACCOUNT", "?CALLLOOKUP:5"},        {"?APV:DEFAULTCREDITCARD", "?CALLLOOKUP:4"},
    {"?APV:APACCOUNT", "?CALLLOOKUPAPACCOUNT"},      {"?APV:SPACCOUNT", "?CALLLOOKUPSPACCOUNT"},
    {"?APV:WCOMPEXPIRE", "?POPCALENDAR"},            {"?APV:LIABEXPIRE", "?POPCALENDAR:2"},
    {"?APV:EXLIABEXPIRE", "?POPCALENDAR:3"},         {"?APV:AUTOEXPIRE", "?POPCALENDAR:4"},
    {"?INVOICEJOBLIMIT", "?CALLLOOKUP:2"},
};

// Insert presses the Add button of the list on the tab shown.
const char* insert_button(long tab) {
  switch (tab) {
    case 1: return "?INSERT:1";   // phones
    case 4: return "?INSERT:3";   // additional expirations
    case 8: return "?INSERT:5";   // remit-to addresses
    case 9: return "?INSERTIMAGE";
    case 10: return "?INSERT:4";  // notes
    default: return nullptr;
  }
}

// The hot keys alerted on the whole window: the edit menu on a right click, and Insert.
// Notify when the key was taken.
Level take_hot_key(klv::ui::Window& w) {
  if (w.keycode() == Key::MouseRight) return klvap::EditPopupMenu("") >= 0 ? Level::Notify : Level::Benign;
  if (w.keycode() == Key::Insert) {
    if (const char* add = insert_button(w.control("?CURRENTTAB").selected)) {
      auto* b = w.find(add);
      if (b && b->visible() && b->enabled()) w.post(Event::Accepted, add);
    }
    return Level::Notify;
  }
  return Level::Benign;
}

klv::rt::Long* date_of(const std::string& equate) {
  if (equate == "?APV:WCOMPEXPIRE" || equate == "?POPCALENDAR") return &APV.WCompExpire;
  if (equate == "?APV:LIABEXPIRE" || equate == "?POPCALENDAR:2") return &APV.LiabExpire;
  if (equate == "?APV:EXLIABEXPIRE" || equate == "?POPCALENDAR:3") return &APV.ExLiabExpire;
  if (equate == "?APV:AUTOEXPIRE" || equate == "?POPCALENDAR:4") return &APV.AutoExpire;
  return nullptr;
}
const char* date_entry_of(const std::string& button) {
  if (button == "?POPCALENDAR") return "?APV:WCOMPEXPIRE";
  if (button == "?POPCALENDAR:2") return "?APV:LIABEXPIRE";
  if (button == "?POPCALENDAR:3") return "?APV:EXLIABEXPIRE";
  if (button == "?POPCALENDAR:4") return "?APV:AUTOEXPIRE";
  return nullptr;
}

// Files dropped while the Attachments tab is shown (on the window or any of its controls)
// press the attachments' "&Add", which asks about them; true when the drop was taken.
bool take_file_drop(klv::ui::Window& w, std::string& dropped) {
  if (w.control("?CURRENTTAB").selected != 9 || w.drop_text().empty() || w.drop_text() == "~FILE") return false;
  dropped = std::string(w.drop_text());
  w.post(Event::Accepted, "?INSERTIMAGE");
  return true;
}

// Removes the rows of `file` read by `key` from the vendor id in the buffer while `same`
// holds for the row read.
// Empty when done, else the failure to report.
template <class Same>
std::string remove_rows(klv::db::File& file, klv::db::Key& key, Same same) {
  klv::abc::access(file).UseFile();
  if (file.set(key, key) != 0) return {};
  while (file.next() == 0 && same())
    if (file.remove() != 0) return file.error() + " Deleting " + file.label();
  return {};
}

}  // namespace

void Form::ReadIniSettings() {
  EntryWizard = klv::rt::to_number(klv::rt::getini(IniSection, "APVendorEntryWizard", "0", setup_ini())).is_zero() ? 0 : 1;
  const std::string sort = clip(klv::rt::getini(IniSection, "APInvSortByDate", "", suite_ini()));
  InvoiceSortByDate = sort.empty() || sort == "0" ? 0 : 1;
}

void Form::WriteIniSettings() {
  klv::rt::putini(IniSection, "APInvSortByDate", InvoiceSortByDate == 1 ? "1" : "0", suite_ini());
  klv::rt::putini(IniSection, "APVendorEntryWizard", EntryWizard != 0 ? "1" : "0", setup_ini());
}

void Form::ApplyTextCase() {
  auto apply = [&](const std::string& equate, const std::string& field) {
    auto* c = window->find(equate);
    if (!c) return;
    c->text_case = klvmisc::CaseOf(klvmisc::GETCASE("000" + field), c->text_case);
  };
  for (const auto& e : OpeningCase) apply(e.equate, e.field);
  for (int i = 1; i <= 15; ++i) apply("?APV:UD" + std::to_string(i), "APV:UD" + std::to_string(i));
}

void Form::SetAlerts() {
  auto& w = *window;
  for (const auto& e : MenuEntries) w.control(e.equate).alert(Key::ctrl(Key::MouseLeft));
  for (int i = 1; i <= 15; ++i) w.control("?APV:UD" + std::to_string(i)).alert(Key::ctrl(Key::MouseLeft));
  for (const char* e : {"?APV:EXLIABCARRIER", "?APV:EXLIABPOLICY", "?APV:AUTOCARRIER", "?APV:AUTOPOLICY"})
    w.control(e).alert(Key::ctrl(Key::MouseLeft));
  for (const auto& l : F2Lookups) w.control(l.entry).alert(Key::F2);
  w.control("?APV:COPAYEEVENDORID").alert(Key::F2);
  for (const char* e : {"?APV:WCOMPEXPIRE", "?APV:LIABEXPIRE", "?APV:EXLIABEXPIRE", "?APV:AUTOEXPIRE"})
    for (int k : klvmisc::DateKeys()) w.control(e).alert(k);
  w.alert(Key::F10);
  w.alert(Key::Insert);
  w.alert(Key::F3);
  w.alert(Key::MouseRight);
  // Enter on "Copy From..." moves on instead of pressing it.
  w.control("?COPYFROM").alert(Key::Enter);
}

Level Form::TakeWindowEvent() {
  auto& w = *window;
  switch (w.event()) {
    case Event::PreAlertKey:
      // Alerted keys act only through their alert handling.
      return Level::Notify;
    case Event::AlertKey:
      if (w.keycode() == Key::F10) {
        w.post(Event::Accepted, "?OK");
        return Level::Notify;
      }
      if (w.keycode() == Key::F3 && w.control("?CURRENTTAB").selected == 6) {
        w.post(Event::Accepted, "?SEARCH");
        return Level::Notify;
      }
      if (take_hot_key(w) == Level::Notify) return Level::Notify;
      break;
    case Event::CloseDown:
      // The program is closing: the form closes without asking.
      ConfirmCancel = false;
      Response = RequestCancelled;
      WriteIniSettings();  // the window closes with the program
      break;
    case Event::CloseWindow:
      WriteIniSettings();
      break;
    case Event::Drop:
      if (take_file_drop(w, DroppedFiles)) return Level::Notify;
      break;
    default:
      break;
  }
  const Level l = klv::abc::WindowManager::TakeWindowEvent();
  if (l != Level::Benign) return l;
  return TakeListWindowEvent();
}

Level Form::TakeSelected() {
  if (upper(window->field()) == "?APV:CATEGORY") REPORTFILTER = "APV Classification";
  return klv::abc::WindowManager::TakeSelected();
}

// The lookups behind entries and their buttons: the field, the looked-up key field and
// key, the dispatch number, and the filter the button hands the picker.
struct Form::LookupRule {
  const char* entry;
  const char* button;
  klv::rt::Ref field;
  klv::rt::Ref key_field;
  klv::db::File* file;
  klv::db::Key* key;
  int number;
  const char* filter;
};

std::vector<Form::LookupRule> Form::Lookups() {
  return {
      {"?APV:DEFAULTACCOUNT", "?CALLLOOKUP:5", klv::rt::ref(APV.DefaultAccount), klv::rt::ref(GLM.Account), &GLMASTER,
       &GLMASTER.KeyAccount, 1, nullptr},
      {"?APV:DEFAULTCREDITCARD", "?CALLLOOKUP:4", klv::rt::ref(APV.DefaultCreditCard), klv::rt::ref(GLM.Account),
       &GLMASTER, &GLMASTER.KeyAccount, 1, "CreditCardsOnly"},
      {"?APV:APACCOUNT", "?CALLLOOKUPAPACCOUNT", klv::rt::ref(APV.APAccount), klv::rt::ref(GLM.Account), &GLMASTER,
       &GLMASTER.KeyAccount, 1, "Accounts Payable"},
      {"?APV:SPACCOUNT", "?CALLLOOKUPSPACCOUNT", klv::rt::ref(APV.SPAccount), klv::rt::ref(GLM.Account), &GLMASTER,
       &GLMASTER.KeyAccount, 1, "Subcontracts Payable"},
      {"?APV:COPAYEEVENDORID", "?CALLLOOKUP:3", klv::rt::ref(APV.CoPayeeVendorID), klv::rt::ref(APVA.VendorID),
       &APVENDORALIAS, &APVENDORALIAS.KeyVendorID, 5, nullptr},
      {"?INVOICEJOBLIMIT", "?CALLLOOKUP:2", klv::rt::ref(InvoiceJobLimit), klv::rt::ref(JCH.JobID), &JCHEADER,
       &JCHEADER.KeyJobID, 6, nullptr},
  };
}

void Form::ShowCoPayeeName() {
  CoPayeeName = "";
  if (APV.CoPayeeVendorID == 0) return;
  const klv::abc::BufferGuard keep(APVA);
  APVA.VendorID = APV.CoPayeeVendorID;
  if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0) CoPayeeName = APVA.VendorName.str().substr(0, 40);
}

Level Form::TakeLookupButton(const std::string& button) {
  auto& w = *window;
  if (const char* entry = date_entry_of(button)) {
    Update();
    klv::rt::Date d = *date_of(button);
    if (klv::ui::calendar(d, "Select a Date")) {
      *date_of(button) = d;
      w.display(entry);
      w.select(entry);
    }
    ForcedReset = 1;
    Reset(true);
    return Level::Benign;
  }
  for (auto& l : Lookups()) {
    if (button != l.button) continue;
    if (l.filter) REPORTFILTER = l.filter;
    Update();
    l.key_field.set(l.field.get());
    if (Run(l.number, SelectRecord) == RequestCompleted) l.field.set(l.key_field.get());
    ForcedReset = 1;
    Reset(true);
    if (l.number == 5) w.post(Event::Accepted, "?APV:COPAYEEVENDORID");
  }
  return Level::Benign;
}

// An entry with a lookup: a value not on file opens the picker; cancelling it keeps the
// focus on the entry.
Level Form::TakeLookupEntry(const std::string& entry) {
  auto& w = *window;
  for (auto& l : Lookups()) {
    if (entry != l.entry) continue;
    if (l.number == 5) ShowCoPayeeName();
    Level answer = Level::Benign;
    const std::string value = clip(l.field.get().as_text());
    if (!AcceptAll && !value.empty() && value != "0") {
      klv::abc::access(*l.file).UseFile();
      l.key_field.set(l.field.get());
      if (l.file->get(*l.key) != 0) {
        if (Run(l.number, SelectRecord) == RequestCompleted) {
          l.field.set(l.key_field.get());
          if (l.number == 5) ShowCoPayeeName();
        } else {
          w.select(l.entry);
          answer = Level::Notify;
        }
      }
    }
    ForcedReset = 1;
    Reset(true);
    return answer;
  }
  return Level::Benign;
}

// The areas' accepted controls: the form's own buttons, the history tab's buttons and its
// lists, and the contact lists take their share of every Accepted event as parts of the
// window, before the form's own handling and after it.
void Form::AddAreaParts() {
  const auto accepted = [this](std::function<Level(const std::string&)> take) -> std::function<Level()> {
    return [this, take = std::move(take)] {
      return window->event() == Event::Accepted ? take(upper(window->field())) : Level::Benign;
    };
  };
  AddPart(accepted([this](const std::string& f) { return TakeActionAccepted(f); }),
          accepted([this](const std::string& f) { return TakeActionAcceptedAfter(f); }));
  AddPart(accepted([this](const std::string& f) { return TakeHistoryAccepted(f); }),
          accepted([this](const std::string& f) { return TakeHistoryAcceptedAfter(f); }));
  AddPart(accepted([this](const std::string& f) { return TakeHistoryListAccepted(f); }),
          accepted([this](const std::string& f) { return TakeHistoryListAcceptedAfter(f); }));
  AddPart(accepted([this](const std::string& f) { return TakeListAccepted(f); }),
          accepted([this](const std::string& f) { return TakeListAcceptedAfter(f); }));
}

Level Form::TakeFieldEvent() {
  auto& w = *window;
  const std::string f = upper(w.field());
  const Event e = w.event();
  // Alerted keys act only through their alert handling, never by their default action.
  if (e == Event::PreAlertKey) return Level::Notify;
  if (e == Event::Drop && take_file_drop(w, DroppedFiles)) return Level::Notify;
  // A header click on the payment list sorts it; a click on a row is the framework's.
  if (const Level l = PaymentList.TakeEvent(w); l != Level::Benign) return l;
  if (e == Event::AlertKey && w.keycode() == Key::F10 && w.alerts.count(Key::F10) != 0) {
    w.post(Event::Accepted, "?OK");
    return Level::Notify;
  }
  if (e == Event::AlertKey && w.keycode() == Key::F3 && w.alerts.count(Key::F3) != 0) {
    if (w.control("?CURRENTTAB").selected == 6) w.post(Event::Accepted, "?SEARCH");
    return Level::Notify;
  }
  if (e == Event::AlertKey && take_hot_key(w) == Level::Notify) return Level::Notify;
  if (e == Event::AlertKey && w.keycode() == Key::Enter && f == "?COPYFROM") {
    w.press_key(Key::Tab);
    return Level::Notify;
  }
  if (e == Event::AlertKey) {
    const int key = w.keycode();
    if (key == Key::ctrl(Key::MouseLeft)) {
      for (const auto& m : MenuEntries)
        if (f == m.equate) klvmisc::TextCaseMenu(w, m.equate, m.field);
      for (int i = 1; i <= 15; ++i)
        if (f == "?APV:UD" + std::to_string(i))
          klvmisc::TextCaseMenu(w, f, "APV:UD" + std::to_string(i));
    } else if (key == Key::F2) {
      for (const auto& l : F2Lookups)
        if (f == l.entry) w.post(Event::Accepted, l.button);
    } else if (klv::rt::Long* d = date_of(f)) {
      w.update(f);
      *d = klvmisc::EDITDATE(*d, key);
      w.display(f);
    }
  }
  // A typed id of a new vendor is held for it as the listed ones are.
  if (e == Event::Accepted && f == "?APV:VENDORID" && !ReserveVendorID(APV.VendorID, true)) {
    const auto& held = klv::abc::access(APVENDOR).Reserved();
    if (held.valid()) APV.VendorID = static_cast<klv::rt::ULong>(held.number);
    w.display(f);
    w.select(f);
    return Level::Notify;
  }
  if (e == Event::Accepted && !AcceptAll) {
    if (f == "?APV:DUETYPE" || f == "?APV:DISCOUNTTYPE") {
      ShowDueOptions();
    } else if (f == "?EDITUSERDEFINED") {
      for (int i = 1; i <= 15; ++i) {
        const std::string n = std::to_string(i);
        w.control("?USD:U" + n + ":Text").hidden = EditUserDefined != 0;
        w.control("?USD:U" + n).hidden = EditUserDefined == 0;
      }
      ShowUserDefinedPrompts();
      Reset(false);
      w.select(EditUserDefined != 0 ? "?USD:U1" : "?APV:UD1");
    } else if (f == "?APV:HOLDPAYMENT") {
      w.control(f).font_colour = APV.HoldPayment == 1 ? 0x0000FF : -1;
    } else if (f == "?ENTRYWIZARD") {
      ShowWizardMode();
    } else if (f == "?APV:TYPE") {
      if (APV.Type == "S") {
        APV.PrintLienWaiver = 1;
        w.display("?APV:PRINTLIENWAIVER");
      }
    } else if (f == "?DASTAG") {
      TagNote();
    } else if (f == "?DASTAGALL") {
      TagAllNotes();
    } else if (f == "?DASUNTAGALL") {
      UntagAllNotes();
    } else if (f == "?INSERTIMAGE") {
      if (Request != ViewRecord || BatchProcessing) TakeAttachmentAdd();
    } else if (f == "?DELETEIMAGE") {
      if (Request != ViewRecord || BatchProcessing) TakeAttachmentDelete();
    } else if (f == "?OPENIMAGE") {
      TakeAttachmentOpen();
    } else if (f == "?EFT") {
      TakeBankData();
    } else if (f == "?CALCBALANCE") {
      if (klv::ui::message("This process will recalculate the current balance for|this vendor. |Do you wish to proceed?",
                           "Confirm Recalculation", klv::ui::MessageIcon::Question, "&Yes|&No") == 1) {
        klv::ui::WaitCursor busy;
        klv::abc::access(APINV).UseFile();
        klv::rt::Decimal<15, 2> balance;
        if (CalcAPValues(APV.VendorID, balance) == 0)
          APV.CurrentBalance = balance;
        else
          klv::ui::message(klv::db::error() + " Reading APInv");
        w.display();
      }
    } else if (f == "?RECALC") {
      w.update();
      RecalcVendorPayments([this] { AmountsPaid.ResetSort(true); }, Request == ViewRecord && !BatchProcessing);
      w.display();
    } else if (f == "?REMITOPTION") {
      // One of the listed addresses: the vendor's first remit-to address; none listed
      // falls back to the main address.
      if (RemitOption == 1) {
        const klv::abc::BufferGuard keep(ARS);
        klv::abc::access(ARSHIPTO).UseFile();
        ARSHIPTO.clear();
        ARS.VendorID = APV.VendorID;
        if (ARSHIPTO.get(ARSHIPTO.KeyVendorID) == 0) {
          APV.DefaultRemitTo = std::to_string(static_cast<unsigned long>(ARS.RecordID));
        } else {
          RemitOption = 0;
          APV.DefaultRemitTo = "";
        }
      } else {
        APV.DefaultRemitTo = "";
      }
      // A full refresh: the list's default mark follows.
      ForcedReset = 1;
      Reset(true);
    } else if (f.rfind("?CALLLOOKUP", 0) == 0 || f.rfind("?POPCALENDAR", 0) == 0) {
      TakeLookupButton(f);
    } else if (TakeLookupEntry(f) != Level::Benign) {
      return Level::Notify;
    }
  }
  const Level l = klv::abc::WindowManager::TakeFieldEvent();
  if (l != Level::Benign) return l;
  if (e == Event::AlertKey && w.keycode() == Key::F2 && f == "?APV:COPAYEEVENDORID")
    w.post(Event::Accepted, "?CALLLOOKUP:3");
  // Once the classification's list has dropped down, Enter moves on as Tab does (for the
  // rest of the window's life).
  if (e == Event::DroppedDown && f == "?APV:CATEGORY") w.alias_key(Key::Enter, Key::Tab);
  // The DBA name's text-case menu: its entry left by a Ctrl+left click elsewhere.
  if (e == Event::Accepted && !AcceptAll && f == "?APV:DBANAME" && w.keycode() == Key::ctrl(Key::MouseLeft))
    klvmisc::TextCaseMenu(w, "?APV:DBANAME", "APV:DBAName");
  return Level::Benign;
}

// The vendor's bank data for electronic payments; viewing the vendor only shows it. A row
// left with no bank data at all is removed.
void Form::TakeBankData() {
  auto& bank = klv::abc::access(PRDDEP);
  bank.UseFile();
  PRDDEP.clear();
  PRDD.VendorID = APV.VendorID;
  const bool found = PRDDEP.get(PRDDEP.KeyVendorID) == 0;
  if (!found) {
    PRDDEP.clear();
    PRDD.VendorID = APV.VendorID;
  }
  const bool view = Request == ViewRecord && !BatchProcessing;
  GLOBALREQUEST = view ? ViewRecord : (found ? ChangeRecord : InsertRecord);
  if (view && !found) return;
  UpdatePRDDepVendor();
  PRDDEP.clear();
  PRDD.VendorID = APV.VendorID;
  if (PRDDEP.get(PRDDEP.KeyVendorID) == 0 && clip(PRDD.BankName).empty() && clip(PRDD.Routing).empty() &&
      clip(PRDD.Account).empty()) {
    if (PRDDEP.remove() != 0) klv::ui::message(klv::db::error() + " Deleting PRDDep");
  }
}

void Form::RemoveUnsavedChildren() {
  const klv::rt::ULong id = APV.VendorID;
  if (id == 0) return;
  // Only while no vendor holds the id: the rows then belong to the vendor not saved.
  const bool on_file = [id] {
    const klv::abc::BufferGuard keep(APVA);
    APVA.VendorID = id;
    return APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0;
  }();
  if (on_file) return;
  // All of them go, or none: a failure leaves the id reserved, so the rows are not handed
  // to the next new vendor (the company's next opening drops them with the reservation).
  klv::db::Transaction tx;
  const int rc = tx.begin_all(5);
  std::string failed;
  if (rc != 0 && rc != klv::db::TransactionActive) failed = klv::db::error() + " Removing the new vendor's rows";
  auto run = [&](auto&& remove) {
    if (failed.empty()) failed = remove();
  };
  run([&] {
    CONTACT.clear();
    CON.VendorID = id;
    return remove_rows(CONTACT, CONTACT.KeyVendorID, [&] { return CON.VendorID == id; });
  });
  run([&] {
    PHONE.clear();
    PHO.VendorID = id;
    return remove_rows(PHONE, PHONE.KeyVendorID, [&] { return PHO.VendorID == id; });
  });
  run([&] {
    EXPIRE.clear();
    EXP.VendorID = static_cast<klv::rt::Long>(id);
    return remove_rows(EXPIRE, EXPIRE.KeyVendorID, [&] { return static_cast<unsigned long>(EXP.VendorID) == id; });
  });
  run([&] {
    NOTES.clear();
    NOTE.VendorID = id;
    return remove_rows(NOTES, NOTES.KeyVendorID, [&] { return NOTE.VendorID == id; });
  });
  run([&] {
    ARSHIPTO.clear();
    ARS.VendorID = id;
    return remove_rows(ARSHIPTO, ARSHIPTO.KeyVendorID, [&] { return ARS.VendorID == id; });
  });
  run([&] {
    APHIST.clear();
    APH.VendorID = id;
    return remove_rows(APHIST, APHIST.KeyVendorID, [&] { return APH.VendorID == id; });
  });
  run([&] {
    PRDDEP.clear();
    PRDD.VendorID = id;
    return remove_rows(PRDDEP, PRDDEP.KeyVendorID, [&] { return PRDD.VendorID == id; });
  });
  run([&] {
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = id;
    return remove_rows(IMAGES, IMAGES.KeyTypeNumericID, [&] { return IMG.Type == "APVendor" && IMG.NumericID == id; });
  });
  if (failed.empty() && tx.commit() != 0) failed = klv::db::error() + " Removing the new vendor's rows";
  if (failed.empty()) return;
  tx.rollback();
  klv::abc::access(APVENDOR).SetReserved({});  // kept in the file of reservations
  klv::ui::message(failed);
}

}  // namespace klvap::vendor_form
