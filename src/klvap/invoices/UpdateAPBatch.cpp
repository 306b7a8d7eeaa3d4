// The batch form: one invoice batch added, changed, viewed or deleted, with its entry
// defaults, accounts, job cost settings, security (the system password check), repetition
// and the override; a changed number is saved only while the batch has no invoices.
#include "klvap/invoices/UpdateAPBatch.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {

using namespace klvap::window_names;

namespace {

// Cuts to 20 characters first, then drops trailing blanks, then capitalizes, so "secret  " becomes
// "SECRET". Setting and checking the password both go through here; a change to any step would
// make the hashes already stored stop matching.
std::string Capitals20(std::string_view text) {
  std::string s(text.substr(0, 20));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Goes to the start of CONTROL and reads its first row into CTRL. False covers an empty file and a
// failed read alike, and CTRL must not be relied on then.
bool ReadControl() {
  CONTROL.clear();
  CONTROL.set();
  return CONTROL.next() == 0;
}

}  // namespace

// Hashes the entry with the salt and iteration count stored beside the hash, so a password set
// under another count still verifies. With no control row the answer is false, whatever was
// entered.
bool SystemPasswordMatches(std::string_view entered) {
  if (!ReadControl()) return false;
  klvdata::PasswordHash stored{clip(CTRL.SystemPasswordHash), clip(CTRL.SystemPasswordSalt),
                               static_cast<int>(CTRL.SystemPasswordIterations)};
  return klvdata::verify_password(Capitals20(entered), stored);
}

// Reads the control row first so that an update keeps its other columns; when none was read, the
// buffer is cleared and a new row is added. The result is the code of that put or add, 0 when it
// was written.
int SetSystemPassword(std::string_view password, int iterations) {
  const bool found = ReadControl();
  if (!found) CONTROL.clear();
  const klvdata::PasswordHash h = klvdata::hash_password(Capitals20(password), iterations);
  CTRL.SystemPasswordHash = h.hash;
  CTRL.SystemPasswordSalt = h.salt;
  CTRL.SystemPasswordIterations = h.iterations;
  CTRL.SystemPassword = "";  // no plain copy is kept
  return found ? CONTROL.put() : CONTROL.add();
}

// A company's own name keeps the code letter beside it, since the letter is what the batch stores:
// standard "Labor" with own name "Labour" gives "Labour (L)". A blank own name, or one equal to
// the standard, gives plain "Labor".
std::string CostTypeCaption(std::string_view standard, std::string_view own, char code) {
  const std::string name = clip(std::string(own));
  if (name.empty() || name == standard) return std::string(standard);
  return name + " (" + code + ")";
}

namespace {

using namespace klvap::window_names;

// Runs parallel to kCodes and to SYS.CostTypeName: the same index, 0 to 5, means the same cost
// type in all three. The drop list's row is that index plus 1, so a reordering here must be made
// in kCodes too.
constexpr const char* kStandard[] = {"Labor", "Material", "Subcontract", "Equipment", "General", "Burden"};
constexpr char kCodes[] = {'L', 'M', 'S', 'E', 'G', 'B'};
// The position of each text is the number kept in APB.SECURE, 0 to 2. The texts are joined with
// "|" for the drop list, so none may contain that character.
constexpr const char* kSecurity[] = {"Allow access to other users", "Disallow access to other users",
                                     "Hide from other users"};

// Most controls are bound straight to the APB record buffer: w.update() brings the screen into it
// and w.display() shows it again. What cannot be bound directly, the security text and the cost
// type row, is translated in Prepare when the form opens and in TakeAccepted on the way back.
struct BatchForm : klv::abc::WindowManager {
  klv::ui::Window w;
  KeyboardNavigator nav;
  // Holds the text of the security choice only; the batch keeps the number. Prepare turns number
  // into text, and accepting the list turns text into number.
  klv::rt::Text<30> LOC_SECURE{};
  // Twenty characters long, as many as Capitals20 keeps.
  klv::rt::Text<20> ENTEREDPASSWORD{};
  // Counts each try made with a non-empty entry, right or wrong, against SystemPasswordTries.
  int tries = 0;
  bool locked = false;
  // The number the batch had when the form opened (a change's).
  klv::rt::UShort OpenedBatch = 0;

  // The order matters: controls are built before they are placed, files are opened before
  // PrimeUpdate, and Prepare comes after it because it works from the batch in APB. Any result but
  // Benign ends the opening early.
  Level Init() override {
    // Taken before the globals are zeroed below. The same globals carry the request and answer of
    // the account selector, so the form must hold its own copy.
    Request = GLOBALREQUEST;
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "UpdateAPBatch";
    window = &w;
    w.help = "UpdateAPBatch";
    switch (Request) {
      case ViewRecord: w.title = "View Record"; break;
      case InsertRecord: w.title = "Adding a Batch"; break;
      case ChangeRecord: w.title = "Changing a Batch"; break;
      default: w.title = ""; break;
    }
    Build();
    Place();
    AddUpdateFile(APBATCH);
    OkControl = "?OK";
    CancelControl = "?Cancel";
    // The browse asked which to delete; the batch goes without a second question.
    ConfirmDelete = false;
    OpenRelated(APBATCH);
    OpenFile(APINVB);
    OpenFile(GLMASTER);
    OpenFile(CONTROL);
    OpenFile(SYSTEMS);
    OpenFile(USERLOG);
    if (Request == ViewRecord) SetViewOnly();
    ConfirmCancel = GLO::ConfirmCancel != 0;
    // Must leave the batch, read or newly primed, in APB before Prepare looks at its owner,
    // security, cost type and number. If it fails, the window is never opened.
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    Prepare();
    // These four registrations last until Kill unregisters the window; TakeAccepted passes
    // accepted controls on to the same object.
    EasyAutoEntry().Register(w, "?APB:CheckingAccount", "UpdateAPBatch");
    EasyAutoEntry().Register(w, "?APB:CreditCardAccount", "UpdateAPBatch");
    EasyAutoEntry().Register(w, "?APB:Description", "UpdateAPBatch");
    EasyAutoEntry().Register(w, "?APB:UserID", "UpdateAPBatch");
    Open();
    nav.ExcludeControl(w.control("?OK").number());
    nav.SetAlerts(0);
    return Level::Benign;
  }

  // Everything but the override controls, OK and Cancel goes under ?SETTINGS. Disabling that one
  // group therefore locks all the batch's fields while the password entry and the way out stay
  // usable. A new field belongs under the group, or it would stay open on a locked batch.
  void Build() {
    auto& settings = w.add(ControlKind::Group, "?SETTINGS", "Batch Settings");
    auto* g = &settings;
    w.add(ControlKind::Prompt, "?APB:BATCHID:Prompt", "Batch ID", g);
    w.add(ControlKind::Entry, "?APB:BATCHID", "", g).bind(klv::rt::ref(APB.BatchID)).pict("@n6b");
    w.add(ControlKind::Prompt, "?APB:UserID:Prompt", "User ID", g);
    w.add(ControlKind::Entry, "?APB:UserID", "", g).bind(klv::rt::ref(APB.UserID)).pict("@s10");
    w.add(ControlKind::Prompt, "?APB:Description:Prompt", "Description", g);
    w.add(ControlKind::Entry, "?APB:Description", "", g).bind(klv::rt::ref(APB.Description)).pict("@s25").alert(
        Key::CtrlMouseLeft);
    w.add(ControlKind::Prompt, "?LOC:SECURE:Prompt", "Security", g);
    w.add(ControlKind::DropList, "?LOC:SECURE", "", g)
        .bind(klv::rt::ref(LOC_SECURE))
        .choices(std::string(kSecurity[0]) + "|" + kSecurity[1] + "|" + kSecurity[2]);
    w.add(ControlKind::Prompt, "?APB:CheckingAccount:Prompt", "Default Checking Account", g);
    w.add(ControlKind::Entry, "?APB:CheckingAccount", "", g).bind(klv::rt::ref(APB.CheckingAccount)).pict("@s12").alert(
        Key::F2);
    w.add(ControlKind::Button, "?LookupChecking", "", g).tip_text("Select a Checking Account").icon = "lookup.ico";
    w.add(ControlKind::Prompt, "?APB:CreditCardAccount:Prompt", "Default Credit Card Account", g);
    w.add(ControlKind::Entry, "?APB:CreditCardAccount", "", g)
        .bind(klv::rt::ref(APB.CreditCardAccount))
        .pict("@s12")
        .alert(Key::F2);
    w.add(ControlKind::Button, "?LookupCreditCard", "", g).tip_text("Select a Credit Card Account").icon = "lookup.ico";
    w.add(ControlKind::Check, "?APB:REINSERT", "Repetitive Insert", g).bind(klv::rt::ref(APB.Reinsert));
    w.add(ControlKind::Check, "?APB:DEFAULTPAYTYPE", "Remember Pay Type from Previous Invoice", g)
        .bind(klv::rt::ref(APB.DefaultPayType));
    w.add(ControlKind::Check, "?APB:WARNPREPAID", "Warn of Pre-paid Invoices", g).bind(klv::rt::ref(APB.WarnPrepaid));
    w.add(ControlKind::Check, "?APB:CLEARINVOICENUMBERS", "Clear Invoice Number Field on New Invoices", g)
        .bind(klv::rt::ref(APB.CLEARINVOICENUMBERS));
    w.add(ControlKind::Prompt, "?APB:DEFAULTDETAILTYPE:Prompt", "Default Detail Type", g);
    // The generic setup has no "Job" choice, and PrimeFields picks its default to match; the two
    // conditions must stay in step.
    w.add(ControlKind::DropList, "?APB:DEFAULTDETAILTYPE", "", g)
        .bind(klv::rt::ref(APB.DEFAULTDETAILTYPE))
        .choices(GENERIC ? "G/L Account|Equipment|Inventory" : "Job|G/L Account|Equipment|Inventory");
    auto& job = w.add(ControlKind::Group, "?JOBGROUP", "Job Cost", g);
    job.hidden = GENERIC != 0;
    w.add(ControlKind::Prompt, "?COSTTYPELIST:Prompt", "Default Cost Type", &job);
    // Not bound to a field: Prepare fills its rows and marks the current one, and OK turns the
    // marked row back into a code letter.
    w.add(ControlKind::DropList, "?COSTTYPELIST", "", &job);
    w.add(ControlKind::Check, "?APB:WARNOVERBUDGET", "Warn of Over Budget Line Items", &job)
        .bind(klv::rt::ref(APB.WARNOVERBUDGET));
    w.add(ControlKind::Check, "?APB:REMEMBERJOBID", "Remember Job Number from Previous Invoice", &job)
        .bind(klv::rt::ref(APB.RememberJobID));
    w.add(ControlKind::Check, "?APB:FILTERCOSTCODES", "Filter out Labor codes during Cost Code Budget Lookup ", &job)
        .bind(klv::rt::ref(APB.FILTERCOSTCODES));
    w.add(ControlKind::Check, "?APB:ALLOWONLYSUBCONTRACTCODESONSUBINVOICE",
          "Disallow any cost type but \"S\" on Subcontract Invoices", &job)
        .bind(klv::rt::ref(APB.AllowOnlySubcontractCodesOnSubInvoice));
    // The option stores the radio's value and not its caption, so APB.DEFAULTINVOICETYPE holds
    // "T", "S" or "R".
    auto& type = w.add(ControlKind::Option, "?APB:DEFAULTINVOICETYPE", "Default Invoice Type", g);
    type.bind(klv::rt::ref(APB.DEFAULTINVOICETYPE));
    w.add(ControlKind::Radio, "?TypeTrade", "Trade Invoice", &type).radio_value(klv::rt::Value("T"));
    w.add(ControlKind::Radio, "?TypeSubcontract", "Subcontract Invoice", &type).radio_value(klv::rt::Value("S"));
    w.add(ControlKind::Radio, "?TypeRetention", "Retention Payment Invoice", &type).radio_value(klv::rt::Value("R"));
    w.add(ControlKind::String, "?TaxText1", "New Trade Invoice Line Items Marked", g);
    w.add(ControlKind::String, "?TaxText2", "Subject to Sales Tax", g);
    w.add(ControlKind::Check, "?APB:TAXABLETRUEBYDEFAULT", " By Default", g).bind(klv::rt::ref(APB.TAXABLETRUEBYDEFAULT));
    w.add(ControlKind::Check, "?APB:REPEATING", "Repeating Batch", g).bind(klv::rt::ref(APB.REPEATING));
    w.add(ControlKind::Prompt, "?Frequency:Prompt", "Frequency:", g);
    w.add(ControlKind::Entry, "?APB:FREQUENCY", "", g).bind(klv::rt::ref(APB.FREQUENCY)).pict("@n3b");
    w.add(ControlKind::Entry, "?APB:FREQUENCY2", "", g).bind(klv::rt::ref(APB.FREQUENCY2)).pict("@n2b");
    auto& freq = w.add(ControlKind::Option, "?APB:FREQUENCYTYPE", "", g);
    // Stored as a number, 0 for days and 1 for months.
    freq.bind(klv::rt::ref(APB.FREQUENCYTYPE));
    w.add(ControlKind::Radio, "?FrequencyDays", "Days", &freq).radio_value(klv::rt::Value(0));
    w.add(ControlKind::Radio, "?FrequencyMonths", "Months", &freq).radio_value(klv::rt::Value(1));
    w.add(ControlKind::Prompt, "?APB:DATELASTPOSTING:Prompt", "Date of Last Posting:", g);
    w.add(ControlKind::String, "?APB:DATELASTPOSTING", "", g)
        .bind(klv::rt::ref_date(APB.DATELASTPOSTING))
        .pict("@d2b");

    // The four override controls start hidden. Prepare shows this button on a locked batch unless
    // it is only viewed, and pressing it shows the other three.
    w.add(ControlKind::Button, "?OVERRIDE", "Override Security Setting").hidden = true;
    w.add(ControlKind::Prompt, "?ENTEREDPASSWORD:Prompt", "Enter System Password:").hidden = true;
    auto& pw = w.add(ControlKind::Entry, "?ENTEREDPASSWORD");
    pw.bind(klv::rt::ref(ENTEREDPASSWORD)).pict("@s20");
    pw.hidden = true;
    w.add(ControlKind::Button, "?GO", "Go").hidden = true;
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
  }


  // Two columns: the batch and its accounts and check boxes on the left, the job cost
  // settings, invoice type and repetition on the right; the override and OK below. The
  // description follows the batch number (Tab from the number goes to it); the owner stands
  // with the security that is kept against other users.
  void Place() {
    // The arguments are x, y, width and height, counted from the window and not from the enclosing
    // group: ?JOBGROUP at 208, 10 reaches to 414, 100, and its first prompt stands at 214, 23.
    // Entries sit 2 units higher than their prompts so that the texts line up.
    auto at = [this](const char* c, int x, int y, int wd, int h) { w.control(c).place(x, y, wd, h); };
    at("?SETTINGS", 4, 2, 416, 262);
    at("?APB:BATCHID:Prompt", 12, 15, 66, 10);
    at("?APB:BATCHID", 82, 13, 40, 12);
    at("?APB:Description:Prompt", 12, 31, 66, 10);
    at("?APB:Description", 82, 29, 112, 12);
    at("?APB:UserID:Prompt", 12, 47, 66, 10);
    at("?APB:UserID", 82, 45, 50, 12);
    at("?LOC:SECURE:Prompt", 12, 63, 66, 10);
    at("?LOC:SECURE", 82, 61, 112, 12);
    at("?APB:CheckingAccount:Prompt", 12, 79, 104, 10);
    at("?APB:CheckingAccount", 118, 77, 60, 12);
    at("?LookupChecking", 180, 77, 14, 12);
    at("?APB:CreditCardAccount:Prompt", 12, 95, 104, 10);
    at("?APB:CreditCardAccount", 118, 93, 60, 12);
    at("?LookupCreditCard", 180, 93, 14, 12);
    at("?APB:REINSERT", 12, 113, 190, 10);
    at("?APB:DEFAULTPAYTYPE", 12, 126, 190, 10);
    at("?APB:WARNPREPAID", 12, 139, 190, 10);
    at("?APB:CLEARINVOICENUMBERS", 12, 152, 190, 10);
    at("?APB:DEFAULTDETAILTYPE:Prompt", 12, 169, 66, 10);
    at("?APB:DEFAULTDETAILTYPE", 82, 167, 80, 12);
    at("?TaxText1", 12, 187, 160, 10);
    at("?TaxText2", 12, 198, 160, 10);
    at("?APB:TAXABLETRUEBYDEFAULT", 12, 210, 120, 10);
    at("?JOBGROUP", 208, 10, 206, 90);
    at("?COSTTYPELIST:Prompt", 214, 23, 62, 10);
    at("?COSTTYPELIST", 280, 21, 90, 12);
    at("?APB:WARNOVERBUDGET", 214, 38, 196, 10);
    at("?APB:REMEMBERJOBID", 214, 51, 196, 10);
    at("?APB:FILTERCOSTCODES", 214, 64, 196, 10);
    at("?APB:ALLOWONLYSUBCONTRACTCODESONSUBINVOICE", 214, 77, 196, 10);
    at("?APB:DEFAULTINVOICETYPE", 208, 104, 206, 52);
    at("?TypeTrade", 216, 116, 150, 10);
    at("?TypeSubcontract", 216, 128, 150, 10);
    at("?TypeRetention", 216, 140, 150, 10);
    at("?APB:REPEATING", 208, 164, 120, 10);
    at("?Frequency:Prompt", 208, 182, 40, 10);
    at("?APB:FREQUENCY", 250, 180, 26, 12);
    at("?APB:FREQUENCY2", 250, 196, 26, 12);
    at("?APB:FREQUENCYTYPE", 280, 176, 70, 34);
    at("?FrequencyDays", 286, 181, 50, 10);
    at("?FrequencyMonths", 286, 197, 50, 10);
    at("?APB:DATELASTPOSTING:Prompt", 208, 220, 80, 10);
    at("?APB:DATELASTPOSTING", 290, 220, 60, 10);
    // The settings group ends at 264 (2 + 262), so the override row at 272 and the OK row at 292
    // stay clear of it.
    at("?OVERRIDE", 4, 272, 100, 14);
    at("?ENTEREDPASSWORD:Prompt", 110, 274, 80, 10);
    at("?ENTEREDPASSWORD", 192, 272, 84, 12);
    at("?GO", 280, 272, 28, 14);
    at("?OK", 314, 292, 50, 14);
    at("?Cancel", 370, 292, 50, 14);
  }

  // Sets what a new batch starts with. Making the current user the owner also keeps the owner test
  // in Prepare from locking the form on the person adding the batch.
  void PrimeFields() override {
    APB.UserID = USERID;
    APB.DEFAULTINVOICETYPE = "T";
    APB.DEFAULTDETAILTYPE = GENERIC ? "G/L Account" : "Job";
    APB.WarnPrepaid = 1;
    APB.WARNOVERBUDGET = 1;
    APB.Reinsert = 1;
    APB.FILTERCOSTCODES = 1;
    WindowManager::PrimeFields();
  }

  // Sets up what the bindings cannot: the cost type list, the security text, the lock against
  // other users and whether the number may be edited. It runs before the window opens, so the
  // first display is already right.
  void Prepare() {
    // The cost types by the company's own names.
    SYSTEMS.clear();
    SYSTEMS.set();
    // Without a row the names are blanked, and CostTypeCaption then falls back to the standard
    // ones.
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    std::string rows;
    for (int i = 0; i < 6; ++i) {
      if (i) rows += "|";
      rows += CostTypeCaption(kStandard[i], SYS.CostTypeName[i].str(), kCodes[i]);
    }
    auto& list = w.control("?COSTTYPELIST");
    list.from = rows;
    // Row 0 means nothing is marked. A stored "S" is index 2 and marks row 3; a blank or unknown
    // code leaves 0, and OK then leaves the stored code as it was.
    list.selected = 0;
    for (int i = 0; i < 6; ++i)
      if (clip(APB.DefaultCostType) == std::string(1, kCodes[i])) list.selected = i + 1;
    // A stored number above 2 is shown as the first choice, which also keeps the index inside the
    // array. APB.SECURE itself changes only when the list is accepted.
    LOC_SECURE = kSecurity[APB.SECURE <= 2 ? APB.SECURE : 0];
    auto& description = w.control("?APB:Description");
    description.set_case(klvmisc::CaseOf(klvmisc::GETCASE("000APB:Description"), klv::ui::TextCase::AsTyped));
    // Both "Disallow" (1) and "Hide" (2) lock the form for anyone but the owner; 0 leaves it open
    // to all users.
    if (clip(USERID) != clip(APB.UserID) && APB.SECURE != 0) {
      locked = true;
      w.control("?SETTINGS").disabled = true;
      w.control("?OVERRIDE").hidden = Request == ViewRecord;
    }
    // Remembered before any editing, because the entry is bound to APB.BatchID and overwrites it.
    // SaveRecord compares the two to see whether the number was changed.
    OpenedBatch = APB.BatchID;
    // A first look only, to stop the typing early. A read that fails here leaves the entry
    // enabled, and SaveRecord looks again before a changed number is saved.
    if (Request == ChangeRecord && BatchHasInvoices(APB.BatchID)) w.control("?APB:BATCHID").disabled = true;
  }

  // Whether batch `batch` has an invoice; `failed` (when given) tells a read that failed,
  // which says nothing of the batch.
  static bool BatchHasInvoices(unsigned batch, bool* failed = nullptr) {
    // Puts the invoice buffer back on return, so the look leaves no trace in APIB. The result is
    // worked out before the guard lets go, while the row found is still in the buffer.
    klv::abc::BufferGuard keep(APIB);
    APINVB.clear();
    APIB.BatchNo = invoices::BatchNoText(batch);
    // Positions at the first invoice with this batch number or, if there is none, at whatever
    // follows in the key. Looking for batch 12 may thus read a later batch's invoice, which is why
    // the number is compared before answering true.
    int rc = APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
    if (rc == 0) rc = APINVB.next();
    // Running out of rows is the ordinary answer for a batch without invoices, so those two codes
    // do not count as a failure.
    if (failed) *failed = rc != 0 && rc != klv::db::RecordNotAvailable && rc != klv::db::RecordNotFound;
    return rc == 0 && clip(APIB.BatchNo) == invoices::BatchNoText(batch);
  }

  // The data layer's failure told as the save's report: its sentence (a server's) or its
  // error and what it was doing.
  Level SaveFailed(const char* doing) {
    const std::string sentence = klv::db::error_sentence();
    const std::string failed = sentence.empty() ? klv::db::error() + doing : sentence + "|The batch was not saved.";
    // The text is gathered now and captured by value, since the message is shown later, when the
    // error state may have moved on. Left until after the save, the box does not keep the
    // transaction waiting for the clerk.
    ReportAfterSave([failed] { klv::ui::message(failed); });
    return Level::Notify;
  }

  // Invoices carry their batch's number, so a number is changed only while the batch has
  // none. Looked at again inside the save's transaction, under the lock every writer into
  // the batch takes: an invoice imported, saved, copied or moved into the batch at another
  // station since the form opened keeps the batch its number, and a writer that comes after
  // this save finds the old number gone.
  Level SaveRecord() override {
    // Any other save goes straight to the base class. With a batch opened as 12, only a changed
    // number such as 15 takes the lock and the second look.
    if (Request == ChangeRecord && OpenedBatch != 0 && APB.BatchID != OpenedBatch) {
      const std::string was = std::to_string(OpenedBatch);
      // The lock is taken on the old number, since that is the one arriving invoices would carry,
      // and before the look, so that none can slip in between. NoTransaction is let through and
      // the look is still made.
      if (const int rc = klvmisc::HoldInvoiceBatchLock(OpenedBatch); rc != 0 && rc != klv::db::NoTransaction)
        return SaveFailed(" Locking APBatch");
      // A failed read must stop the save: without this flag it would look the same as a batch with
      // no invoices.
      bool failed = false;
      const bool has = BatchHasInvoices(OpenedBatch, &failed);
      if (failed) return SaveFailed(" Reading APInvB");
      if (has) {
        // Captures the form itself, which stays open because Notify is returned below.
        ReportAfterSave([this, was] {
          // The form shows the number kept; OK saves the other changes under it.
          APB.BatchID = OpenedBatch;
          // With the old number back in APB and its entry disabled, the next OK finds no change of
          // number and goes directly to the base save.
          w.control("?APB:BATCHID").disabled = true;
          w.display();
          klv::ui::message("Invoices were added to batch " + was + " at another station while this form was open, "
                           "so its number was not changed and nothing was saved.|Press OK to save your other "
                           "changes under batch number " + was + ".",
                           "Batch Number Kept", MessageIcon::Exclamation);
        });
        return Level::Notify;
      }
    }
    return WindowManager::SaveRecord();
  }

  // The account selector for one of the two entries; true when an account was chosen.
  bool SelectAccount(const char* filter, klv::rt::Text<12>& field) {
    if (Request == ViewRecord) return false;
    // The selector takes its filter, its request and the current account from globals, and answers
    // through GLOBALRESPONSE and the GLM buffer. Unless it reports completion, `field` keeps its
    // value.
    REPORTFILTER = filter;
    GLMASTER.clear();
    GLM.Account = field.str();
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLMASTER();
    if (GLOBALRESPONSE != RequestCompleted) return false;
    field = GLM.Account.str();
    return true;
  }

  // A blank account is accepted, and so is one found in GLMASTER. Any other opens the selector,
  // and leaving that without a choice puts the focus back on the entry and returns Notify.
  Level AccountAccepted(const char* equate, const char* filter, klv::rt::Text<12>& field) {
    // While AcceptAll is set no lookup is made, so the selector cannot open in the middle of that
    // pass.
    if (AcceptAll) return Level::Benign;
    if (!clip(field).empty()) {
      GLMASTER.clear();
      GLM.Account = field.str();
      // The selector opens only when the read by account fails; the && skips it for an account
      // that is on file.
      if (GLMASTER.get(GLMASTER.KeyAccount) != 0 && !SelectAccount(filter, field)) {
        w.select(equate);
        return Level::Notify;
      }
    }
    w.display();
    return Level::Benign;
  }

  // Called with a non-empty entry only, which the ?GO branch checks. Every call counts as a try
  // and is logged, whatever the outcome.
  void TryPassword() {
    w.update();
    ++tries;
    const bool ok = SystemPasswordMatches(ENTEREDPASSWORD.str());
    // Gives "System password unlocked invoice batch (12)" or "Wrong system password for invoice
    // batch (12)".
    invoices::LogActivity(std::string(ok ? "System password unlocked" : "Wrong system password for") +
                          " invoice batch (" + std::to_string(APB.BatchID) + ")");
    // Emptied after right and wrong tries alike, and before any display, so the password does not
    // stay on the form. The ?GO branch relies on the blank to tell a second press from a new try.
    ENTEREDPASSWORD = "";
    if (ok) {
      locked = false;
      // Enables the group only. A batch number entry disabled on its own account, because the
      // batch has invoices, stays disabled.
      w.control("?SETTINGS").disabled = false;
      for (const char* c : {"?ENTEREDPASSWORD:Prompt", "?ENTEREDPASSWORD", "?GO", "?OVERRIDE"}) w.control(c).hidden = true;
      w.display();
      return;
    }
    klv::ui::message("Please enter the correct System Password.", "Incorrect Password", MessageIcon::Information);
    // Once the limit is reached the override controls go away and the settings stay disabled. With
    // a limit of 3, the third wrong try does this.
    if (tries >= SystemPasswordTries) {
      for (const char* c : {"?ENTEREDPASSWORD:Prompt", "?ENTEREDPASSWORD", "?GO", "?OVERRIDE"}) w.control(c).hidden = true;
      w.display();
      return;
    }
    w.display();
    w.select("?ENTEREDPASSWORD");
  }

  // Expects the screen and the chosen cost type to be in APB already, because RecordChanged judges
  // by the buffer. A change that altered nothing writes no line, and neither does a delete.
  void WriteLogLine() {
    if (GLO::LogUserActivity != 2) return;
    const std::string id = std::to_string(APB.BatchID);
    if (Request == InsertRecord) {
      invoices::LogActivity("Added invoice batch (" + id + ") " + APB.Description.str());
    } else if (Request == ChangeRecord) {
      if (RecordChanged())
        invoices::LogActivity("Changed invoice batch (" + id + ") " + APB.Description.str());
    }
  }

  // Handles the form's own controls first. Notify ends the handling here, while branches that fall
  // out of the chain go on to the base class, as OK must for the save to happen.
  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?LOC:SECURE") {
      // Brings the chosen text into LOC_SECURE before it is matched; "Hide from other users" is
      // index 2 and sets APB.SECURE to 2. A text that matches none leaves the number alone.
      w.update("?LOC:SECURE");
      for (int i = 0; i < 3; ++i)
        if (clip(LOC_SECURE) == kSecurity[i]) APB.SECURE = static_cast<klv::rt::Byte>(i);
    } else if (f == "?APB:CheckingAccount") {
      REPORTFILTER = "Checking Accounts";
      if (AccountAccepted("?APB:CheckingAccount", "Checking Accounts", APB.CheckingAccount) == Level::Notify)
        return Level::Notify;
    } else if (f == "?APB:CreditCardAccount") {
      REPORTFILTER = "CreditCardsOnly";
      if (AccountAccepted("?APB:CreditCardAccount", "CreditCardsOnly", APB.CreditCardAccount) == Level::Notify)
        return Level::Notify;
    } else if (f == "?LookupChecking" || f == "?LookupCreditCard") {
      // Brings in what was typed but not yet accepted, so the selector is handed the current
      // account and the display afterwards does not lose other edits.
      w.update();
      if (f == "?LookupChecking")
        SelectAccount("Checking Accounts", APB.CheckingAccount);
      else
        SelectAccount("CreditCardsOnly", APB.CreditCardAccount);
      w.display();
      return Level::Notify;
    } else if (f == "?OVERRIDE") {
      // Only reveals the password controls; the settings stay disabled until TryPassword succeeds.
      for (const char* c : {"?ENTEREDPASSWORD:Prompt", "?ENTEREDPASSWORD", "?GO"}) w.control(c).hidden = false;
      w.display();
      w.select("?ENTEREDPASSWORD");
      return Level::Notify;
    } else if (f == "?ENTEREDPASSWORD") {
      // Accepting the entry presses Go.
      if (!AcceptAll) w.post(Event::Accepted, "?GO");
      return Level::Notify;
    } else if (f == "?GO") {
      // A press that finds the entry emptied by the try just made is no new try.
      w.update("?ENTEREDPASSWORD");
      if (!AcceptAll && !clip(ENTEREDPASSWORD).empty()) TryPassword();
      return Level::Notify;
    } else if (f == "?OK") {
      // In view mode OK merely closes the form and reports a cancelled request, so nothing is
      // saved or logged.
      if (Request == ViewRecord) {
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      // Has to come before the log line, whose test for changes reads the buffer.
      w.update();
      const long row = w.control("?COSTTYPELIST").selected;
      // Row 4 gives kCodes[3], 'E'. Row 0, nothing marked, is left out by the range test and keeps
      // the stored code.
      if (row >= 1 && row <= 6) APB.DefaultCostType = std::string(1, kCodes[row - 1]);
      WriteLogLine();
    }
    return WindowManager::TakeAccepted();
  }

  // F2 in an account entry posts a press of its lookup button, so key and mouse share the one path
  // in TakeAccepted.
  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      if (w.keycode() == Key::F2 && f == "?APB:CheckingAccount") {
        w.post(Event::Accepted, "?LookupChecking");
        return Level::Notify;
      }
      if (w.keycode() == Key::F2 && f == "?APB:CreditCardAccount") {
        w.post(Event::Accepted, "?LookupCreditCard");
        return Level::Notify;
      }
      if (w.keycode() == Key::CtrlMouseLeft && f == "?APB:Description") {
        klvmisc::TextCaseMenu(w, "?APB:Description", "APB:Description", "DEF");
        return Level::Notify;
      }
      // A negative answer from the popup menu lets the right click go on to the base class.
      if (w.keycode() == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
    }
    if (w.event() == Event::Selected) {
      const std::string f(w.field());
      // Both account entries share the one REPORTFILTER, so it is set afresh as the focus arrives:
      // moving from the checking to the credit card account replaces "Checking Accounts" with
      // "CreditCardsOnly".
      if (f == "?APB:CheckingAccount") REPORTFILTER = "Checking Accounts";
      if (f == "?APB:CreditCardAccount") REPORTFILTER = "CreditCardsOnly";
    }
    return WindowManager::TakeFieldEvent();
  }

  // The keyboard navigator sees each event first, and one it takes goes no further.
  Level TakeEvent() override {
    if (nav.TakeEvent()) return Level::Benign;
    return WindowManager::TakeEvent();
  }

  // Unregisters before the base class shuts the window down, and only while the form is not yet
  // Dead, so a repeated Kill does not do it twice.
  Level Kill() override {
    if (!Dead) {
      EasyAutoEntry().Unregister(w);
    }
    return WindowManager::Kill();
  }
};

}  // namespace

// The caller sets GLOBALREQUEST and has the batch in APB beforehand for anything but an insert;
// the outcome comes back in GLOBALRESPONSE. It is assigned after Run because Init and the account
// selector use that global in between.
void UpdateAPBatch() {
  BatchForm win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
