// The instant check steps the invoice forms share: the questions before printing, the
// co-payee and copies, the printing itself with the form's buffer put back, the POSTLOG
// line, the next check number offered, and the lien waiver requested for the check.
#include "klvap/invoices/InstantCheck.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/ViewVendorInfo.hpp"
#include "klvap/shared/RunWaivers.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::instant_check {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::MessageIcon;

namespace {

// The check number as a number, when it is one (digits only, at most 15).
bool NumericCheckNumber(const std::string& number, klv::rt::Dec& value) {
  if (number.empty() || number.size() > 15) return false;
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const auto parsed = klv::rt::Dec::parse(number);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

}  // namespace

bool StillMayPrint(klv::ui::Window& w, bool& right) {
  if (UserMayPrintChecks()) return true;
  right = false;
  w.control("?PRINTCHECK").hidden = true;
  return false;
}

const char* MissingCheckEntry() {
  if (klv::rt::clip(klvdata::APIB.CheckNo).empty()) return "?APIB:CHECKNO";
  if (klv::rt::clip(klvdata::APIB.CheckingAccount).empty()) return "?APIB:CHECKINGACCOUNT";
  return nullptr;
}

std::string TimesText(int count) {
  if (count == 1) return "once";
  if (count == 2) return "twice";
  return std::to_string(count) + " times";
}

bool ConfirmPrint(Wording wording, int printed_before) {
  const bool trade = wording == Wording::Trade;
  std::string question;
  if (printed_before == 0)
    question = trade ? "This will print a check in the amount shown at|the bottom of the screen.  Before printing the|"
                       "check, make sure all information on the screen|is correct.||Are you sure you wish to print "
                       "the check now?"
                     : "This will print a check in the amount shown at the |bottom of the screen.  Before printing "
                       "the check,|make sure all information on the screen is correct.||Are you sure you wish to "
                       "print the check now?";
  else if (trade)
    question = "This check has already been generated " + TimesText(printed_before) +
               ".|If you choose to reprint this check, be sure to |void the existing check.||Are you sure you wish "
               "to reprint the check?";
  else
    question = "This check has already been generated " + TimesText(printed_before) +
               ".  |If you choose to reprint this check, be sure to|void the existing check.  Are you sure you "
               "wish |to reprint the check?";
  return klv::ui::message(question, printed_before == 0 ? "Print Check?" : "Re-Print Check?",
                          klv::ui::MessageIcon::Question, "&Yes|&No", 2) == 1;
}

void ReadInvoiceVendor() {
  APVENDOR.clear();
  APV.VendorID = APIB.VendorID;
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
  }
}

std::string VendorName(klv::rt::ULong id) {
  if (id == 0) return {};
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName) : std::string();
}

klv::rt::ULong AskCoPayee() {
  if (APV.CoPayeeRequired == 0) return 0;
  if (klv::ui::message("Do you wish to add a co-payee to this check?", "Add Co-Payee?", MessageIcon::Question,
                       "&Yes|&No", 2) != 1)
    return 0;
  PaySelectModule().CoPayee = 0;
  PaySelectModule().SelectedVendorName = "";
  if (!OpenLinked("GetCoPayee", "The co-payee window")) return 0;
  const klv::rt::Long chosen = PaySelectModule().CoPayee;
  return chosen > 0 && static_cast<klv::rt::ULong>(chosen) != APIB.VendorID ? static_cast<klv::rt::ULong>(chosen) : 0;
}

int AskCopies() {
  switch (klv::ui::message("How many copies of the check would you like to print?", "Indicate Number of Copies",
                           MessageIcon::Question, "&1 Copy|&2 Copies|&3 Copies|&Alignment|&Cancel")) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4:
      OpenLinked("PrintAlignmentAPCheck", "The alignment check");
      return 0;
    default: return 0;
  }
}

int PrintCopies(int copies, bool summary, Wording wording) {
  const std::string id = std::to_string(APIB.InvoiceID) + (summary ? ".1" : "");
  const std::string account = clip(APIB.CheckingAccount);
  // The check printing reads the invoice from its file: the buffer is the form's again after.
  const klv::abc::BufferGuard keep(APIB);
  invoices::SwapPaperType = 'C';
  SwapPaperWindowAP();
  int printed = 0;
  for (int copy = 0; copy < copies; ++copy) {
    REPORTFILTER = id;
    DECIMALVARIABLE = 3;
    ACCOUNTFIELD = account;  // the first 10 characters
    if (wording == Wording::Trade) DISABLEPRINTFROMPREVIEW = 0;
    GLOBALRESPONSE = RequestCancelled;
    if (!OpenLinked("PrintAPChecks", "The check printing")) break;
    if (GLOBALRESPONSE == RequestCompleted) ++printed;
  }
  invoices::SwapPaperType = 'P';
  SwapPaperWindowAP();
  // Each copy's printing gives back the copy before's; the last one's go now.
  if (const LinkedProcedure end = Linked("EndAPCPrintRun")) end();
  return printed;
}

namespace {

// How long the test of the number waits for a hand check's save of the account's numbers.
constexpr double NumberLockSeconds = 10;

// The company's check run lock for an instant check: refused while this program's check
// window is open (its run has read the next numbers), waited for while another program's
// is, and let go as the check's run ends.
class InstantCheckRunLock {
 public:
  InstantCheckRunLock() {
    if (HoldsCheckRunLock()) {
      klv::ui::message("The check printing window is open.|Finish or close that check run first.", "Check Printing",
                       MessageIcon::Exclamation);
      return;
    }
    had_ = TakeCheckRunLock(
        "An instant check takes its number from the account as a check run does, so it waits for the run to end.||"
        "Wait for it to end, or cancel and print the check later.",
        "&Cancel", true);
  }
  InstantCheckRunLock(const InstantCheckRunLock&) = delete;
  InstantCheckRunLock& operator=(const InstantCheckRunLock&) = delete;
  ~InstantCheckRunLock() {
    if (had_) ReleaseCheckRunLock();
  }
  bool had() const { return had_; }

 private:
  bool had_ = false;
};

// The instant check's number published and tested under the account's check numbers
// lock (in a transaction of its own); false, told, when another check carries it or when
// the lock or the publishing failed.
bool NumberStillFree(const std::string& number, const std::string& account) {
  klv::db::Transaction tx;
  int rc = tx.begin_all(NumberLockSeconds);
  if (rc == 0) rc = klvmisc::HoldCheckNumbersLock(account);
  if (rc == 0) rc = HoldInstantCheckNumber(account, number);
  const bool taken = rc == 0 && CheckNumberTaken(number, account, APIB.InvoiceID);
  if (rc == 0) rc = tx.commit();
  if (rc != 0) {
    // Another station's save of a hand check of the account kept it waiting, or the
    // server's own sentence.
    const std::string why = klv::db::error_sentence();
    klv::ui::message((why.empty() ? "Another station is saving a check of account " + account +
                                        ", so check number " + number + " could not be checked now."
                                  : why) +
                         "|Nothing was saved and no check printed. Print the check again in a moment.",
                     "Check Not Printed", MessageIcon::Exclamation);
    return false;
  }
  if (taken) {
    klv::ui::message("Check number " + number + " has already been used on account " + account +
                         ", so this check would print it a second time.|Enter the next unused number as the check "
                         "number and print the check again.",
                     "Check Number Already Used", MessageIcon::Exclamation);
    return false;
  }
  return true;
}

}  // namespace

klv::ui::Level SaveAndPrint(klv::abc::WindowManager& form, klv::ui::Window& w, const PrintRun& run) {
  using klv::ui::Level;
  // From the test of the number to the next number remembered, no check run of the
  // company prints and no other instant check: a number a run posted meanwhile, or another
  // station's instant check saved with its invoice while this one waited, is refused here,
  // and a run opened after this starts from the number this check leaves.
  const InstantCheckRunLock lock;
  if (!lock.had()) return Level::Notify;
  // The number published, then tested, under the account's check numbers lock that a hand
  // check's save holds from its look to its commit: whichever of the two comes second sees
  // the first. Published until the run ends, so the number offered at another station
  // passes over it before the invoice carrying it is saved.
  struct Published {
    ~Published() { ReleaseInstantCheckNumber(); }
  } const published;
  if (const std::string number = clip(APIB.CheckNo), account = clip(APIB.CheckingAccount);
      !NumberStillFree(number, account)) {
    return Level::Notify;
  }
  // From the save of the number to the end of the run, a note tells the next check window
  // of a check that may have printed when this program ends in between.
  struct Note {
    klv::rt::ULong invoice = APIB.InvoiceID;
    Note() { WriteInstantCheckNote(invoice, clip(APIB.InvoiceNo), clip(APIB.CheckingAccount), clip(APIB.CheckNo)); }
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    ~Note() { RemoveInstantCheckNote(invoice); }
  } const note;
  const int printed_before = APIB.ChecksPrinted;
  APIB.ChecksPrinted = static_cast<klv::rt::Byte>(printed_before + 1);
  form.DropSaveSteps();
  // The batch as it is now, under the lock its posting takes, before the payment is written:
  // a batch posted or deleted at another station since the form opened takes neither the
  // invoice nor its check's number, and no copy prints.
  form.AddSaveStep([&run]() -> std::string {
    if (std::string e = invoices::BatchStillOnFile(APIB.BatchNo.view(), "The invoice was not saved."); !e.empty())
      return e;
    return run.payment();
  });
  if (form.SaveWithoutClosing() != Level::Benign) {
    APIB.ChecksPrinted = static_cast<klv::rt::Byte>(printed_before);
    return Level::Notify;
  }
  if (run.saved) run.saved();
  w.display();
  if (PrintCopies(run.copies, run.summary, run.wording) == 0) {
    APIB.ChecksPrinted = static_cast<klv::rt::Byte>(printed_before);
    if (form.SaveWithoutClosing() != Level::Benign) klv::ui::message(klv::db::error() + " Saving APInvB");
    w.display();
    return Level::Notify;
  }
  LogInstantCheck(run.wording, run.amount(), invoices::MOD::InstantCheckCoPayee);
  OfferNextCheckNumber(run.wording);
  if (run.lien_waiver) RequestLienWaiver(invoices::MOD::InstantCheckCoPayee);
  w.display();
  return Level::Benign;
}

bool LogInstantCheck(Wording wording, const klv::rt::Dec& amount, klv::rt::ULong co_payee) {
  const klv::abc::BufferGuard keepSys(SYS);
  const klv::abc::BufferGuard keepCtrl(CTRL);
  const klv::abc::BufferGuard keepLog(PLG);
  CONTROL.clear();
  if (CONTROL.set() != 0 || CONTROL.next() != 0) CONTROL.clear();
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  const std::string amount_text = clip(klvmisc::EDITCURRENCY(klv::rt::Value(amount), "Amount", "").substr(0, 32));
  const bool trade = wording == Wording::Trade;
  std::string text = std::string("InstantCheck(AP)  ") + (trade ? "Amt: " : "Amount: ") + amount_text;
  text += "  Payee: (" + std::to_string(APIB.VendorID) + ")" + VendorName(APIB.VendorID);
  if (co_payee != 0) text += " AND (" + std::to_string(co_payee) + ")" + VendorName(co_payee);
  text += (trade ? "  Check#: " : "  Check No: ") + clip(APIB.CheckNo);
  text += (trade ? "  Date: " : "  Check Date: ") + klv::rt::format(klv::rt::Value(APIB.PaidDate), "@d01");
  text += (trade ? "  Account: " : "  GL Account: ") + clip(APIB.CheckingAccount);
  if (!clip(APIB.InvoiceNo).empty()) text += "  Inv #: " + clip(APIB.InvoiceNo);
  if (!clip(APIB.Description).empty()) text += "  Inv Desc: " + clip(APIB.Description);
  klv::rt::Byte users = 0;
  {
    const klv::abc::BufferGuard keep(NET);
    const auto rows = NETUSER.records();
    users = static_cast<klv::rt::Byte>(rows < 0 ? 0 : rows > 255 ? 255 : rows);
  }
  POSTLOG.clear();
  if (klv::abc::access(POSTLOG).TryPrimeRecord() != klv::ui::Level::Benign)
    klv::ui::message(POSTLOG.error() + " Autoincrementing PostLog");
  PLG.Kind = "C";
  PLG.Text = text.substr(0, 256);
  PLG.UserID = USERID;
  PLG.JournalNo = 0;
  PLG.DataVersion = SYS.DataVersion;
  PLG.Installation = clip(CTRL.InstallationID).substr(0, 20);
  PLG.SystemDate = SYS.SystemDate;
  PLG.UserCount = users;
  PLG.Date = klv::rt::today();
  PLG.Time = klv::rt::clock();
  PLG.Reserved = "";
  // Through the file manager that primed it: the audit line's number is given back as the
  // line is written.
  if (klv::abc::access(POSTLOG).TryInsert() != klv::ui::Level::Benign)
    klv::ui::message(POSTLOG.error() + " Inserting PostLog");
  return false;
}

bool AssignNextCheckNumber() {
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = APIB.CheckingAccount;
  if (GLMASTER.get(GLMASTER.KeyAccount) != 0) return false;
  // A number the account used already (an instant check whose station ended before the
  // next number was remembered), or one another station's check run or instant check is
  // printing, is passed over.
  const std::string next = FirstUnusedCheckNumber(klv::rt::Dec(GLM.NextCheckNo), clip(APIB.CheckingAccount)).to_string();
  if (klv::ui::message("Do you wish to assign the next available |check number for account " +
                           clip(APIB.CheckingAccount) + ", which is |" + "check number " + next + "?",
                       "Assign Next Available Check Number?", MessageIcon::Question, "&Yes|&No") != 1)
    return false;
  APIB.CheckNo = next;
  return true;
}

void OfferNextCheckNumber(Wording wording) {
  klv::rt::Dec number(0);
  if (!NumericCheckNumber(clip(APIB.CheckNo), number)) return;
  const klv::rt::Dec next = number + klv::rt::Dec(1);
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = APIB.CheckingAccount;
  const bool found = GLMASTER.get(GLMASTER.KeyAccount) == 0;
  // The account's next number never goes down.
  if (found && klv::rt::Dec(GLM.NextCheckNo) >= next) return;
  const std::string n = next.to_string();
  const std::string question = wording == Wording::Trade
                                   ? "Do you want the system to remember that " + n + " is the|" +
                                         "next available Accounts Payable check number?"
                                   : "Do you want the system to remember that " + n + "|" +
                                         "is the next available Accounts Payable check number?";
  if (klv::ui::message(question, "Remember Check Number?", MessageIcon::Question, "&Yes|&No") != 1) return;
  if (!found) {
    // The subcontract forms store it only in an account that exists; the trade form tells.
    if (wording == Wording::Trade) klv::ui::message(klv::db::error() + " Saving GLMaster");
    return;
  }
  GLM.NextCheckNo = next;
  if (GLMASTER.put() != 0) klv::ui::message(klv::db::error() + " Saving GLMaster");
}

void RequestLienWaiver(klv::rt::ULong co_payee) {
  const klv::abc::BufferGuard keep(APLW);
  // 1. Only this check's waiver is offered: the marks of earlier runs go (but for those a
  // run at another station is printing).
  ClearCurrentRun();
  // 2. A reprint of the check has its waiver already.
  APLIEN.clear();
  APLW.CheckNumber = clip(APIB.CheckNo);
  if (APLIEN.get(APLIEN.KeyCheck) == 0) return;
  // 3.
  APLIEN.clear();
  if (APLIEN.prime_number(APLIEN.KeyRecordID) != 0) klv::ui::message(klv::db::error() + " Autoincrementing APLien");
  else (void)HoldRunWaiver(APLW.RecordID);  // held while this check's clerk prints it
  APLW.VendorID = APIB.VendorID;
  APLW.CheckNumber = clip(APIB.CheckNo);
  APLW.Amount = klv::rt::Dec(APIB.ApprovedAmount) - klv::rt::Dec(APIB.Retention);
  APLW.CheckDate = APIB.PaidDate;
  APLW.CutoffDate = APIB.PaidDate;
  APLW.JobID = APIB.JobID;
  APLW.CurrentRun = 1;
  APLW.CoPayee = VendorName(co_payee);
  if (APLIEN.add() != 0) {
    klv::ui::message(klv::db::error() + " Inserting APLien");
    ReleaseRunWaivers();
    return;
  }
  // 4.
  if (klv::ui::message("Do you wish to print a lien waiver at this time?", "Print Lien Waiver?",
                       MessageIcon::Question, "&Yes|&No") == 1)
    OpenLinked("LimitLienWaivers", "The lien waiver window");
  ReleaseRunWaivers();
}

}  // namespace klvap::instant_check
