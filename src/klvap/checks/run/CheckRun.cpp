// The check run behind the check options window's print, preview and alignment buttons: the
// validations and questions before anything prints, the note of a run under way, the
// transaction over the run's files, the building and printing of the checks, the reprint
// loop and the posting hand-off.
#include "klvap/checks/run/CheckRun.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/PrintAPCheckContinuation.hpp"
#include "klvap/checks/run/APCheckReprintWindow.hpp"
#include "klvap/checks/run/AttachCheckPDFs.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/checks/run/SwapPaperWindow.hpp"
#include "klvap/linked.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLBAL.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/PLDDEP.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/DATAINTEGRITYPROGRESS.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/TESTACCOUNTRECONCILIATIONSETUP.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "siblings/klvpr/EMAILVOUCHERS.hpp"

namespace klvap::checks {

namespace {

namespace fs = std::filesystem;
using namespace klvap::window_names;

constexpr std::string_view kActivity = "posting A/P Checks";
constexpr std::string_view kBusyLine = "You may print checks when they are finished.";
// How long a run on a company file waits for another station's write before its posting.
constexpr double PostingWaitSeconds = 10;

// ---- small helpers ---------------------------------------------------------------------

std::string Account() { return clip(ACCOUNTFIELD.view()); }

std::string Currency(const klv::rt::Decimal<15, 2>& amount) {
  return klvmisc::EDITCURRENCY(klv::rt::Value(amount), "Amount", "");
}

bool ReadSystems() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}

bool ReadUser() {
  USERFILE.clear();
  USR.UserID = USERID;
  return USERFILE.get(USERFILE.KeyUserID) == 0;
}

// The checks the run prints: the run list with "Print for Selected Vendors", else all.
bool HasChecksToPrint() { return SelectVendor ? PayQueue.records() > 0 : AvailableQueue.records() > 0; }

// ---- the note of a run under way ----------------------------------------------------------

// Written before anything prints, removed once the transaction ended (committed or rolled
// back). A note found when the window opens is what a run killed in between left.
void WriteUnfinishedRunNote(bool first_printing) {
  const std::string path = UnfinishedRunNotePath();
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, first_printing ? std::ios::trunc : std::ios::app);
  if (first_printing) {
    out << "pid " << ::getpid() << "\n";
    out << "start " << klvdata::process_start(::getpid()) << "\n";
    out << "station " << klv::db::station_name() << "\n";
    out << "company " << clip(COMPANYID.view()) << "\n";
    out << "account " << Account() << "\n";
  }
  // The numbers this printing gives out: checks from FirstCheck, vouchers from
  // VoucherNumber (or after the checks when vouchers print on check stock).
  const long long first = static_cast<long long>(klv::rt::Dec(FirstCheck).to_int64());
  long long checks = 0, vouchers = 0;
  for (const PayRow& p : PayQueue) (p.PayEFT == 3 ? vouchers : checks) += 1;
  if (checks > 0) out << "checks " << first << " " << first + checks - 1 << "\n";
  const long long v = static_cast<long long>(klv::rt::Dec(VoucherNumber).to_int64());
  if (vouchers > 0) out << "vouchers " << v << " " << v + vouchers - 1 << "\n";
}

}  // namespace

void NoteRunPrintRows(klv::rt::Long run_id) {
  std::ofstream(UnfinishedRunNotePath(), std::ios::app) << "printrun " << run_id << "\n";
}

namespace {

void RemoveUnfinishedRunNote() {
  std::error_code ec;
  fs::remove(UnfinishedRunNotePath(), ec);
}

// A safe piece of a file name: letters and digits of a user or company id.
std::string NamePiece(std::string_view s) {
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out.empty() ? std::string("_") : out;
}

// ---- validations ----------------------------------------------------------------------------

// Step 1: the reconciliation export of the checking account. False ends the run.
bool ExportSetupAccepted() {
  const std::string account = Account();
  JCLIMITS.clear();
  if (JCLIMITS.set() != 0) return true;
  std::vector<klv::db::Position> rows;
  while (JCLIMITS.next() == 0) {
    if (clip(JCL.Report.view()) != "AP Check Export" || clip(JCL.ReportTitle.view()) != "AP Check Export") continue;
    if (clip(JCL.NameFrom.view()) == account && JCL.TypeB == 1) rows.push_back(JCLIMITS.position());
  }
  if (rows.empty() || JCLIMITS.get(rows.front()) != 0) return true;
  const std::string head = "Account " + account + " has been set up to export an|Account Reconciliation text file. However, the|";
  const std::string tail =
      "This can be corrected by going to Setup > Accounting|Options > Accounts Payable and clicking the \"Set Up|"
      "Account Reconciliation File Export\" button.||Do you wish to continue with this check run even|though the "
      "Account Reconciliation text file will|not be generated?";
  std::string caption = "Invalid Filename, Proceed with Check Run?";
  std::string text;
  const std::string file = clip(JCL.NameTo.view());
  if (file.empty()) {
    caption = "Missing Filename, Proceed with Check Run?";
    text = head + "Export Filename for account " + account + " has not been set.||";
  } else {
    const std::string status = klvmisc::TESTACCOUNTRECONCILIATIONSETUP(file);
    if (status == "Invalid") {
      text = head + "Export Filename for account " + account + " is invalid.||";
    } else if (status == "NoFilename") {
      text = head + "Export Filename for account " + account + " has a valid|folder name but no filename.||";
    } else if (status == "BadFolder") {
      text = head + "folder referenced in the Export Filename for |account " + account + " does not exist.||";
    } else if (status == "AddExtension") {
      const std::string letter = clip(JCL.FormatCode.view());
      if (letter == "F") JCL.NameTo = file + ".txt";
      if (letter == "C") JCL.NameTo = file + ".csv";
      if (letter == "S") JCL.NameTo = file + ".xls";
      if (JCLIMITS.put() != 0) klv::ui::message(klv::db::error() + " Saving JCLimits");
      return true;
    } else {
      return true;
    }
  }
  return klv::ui::message(text + tail, caption, MessageIcon::Question, "&Yes|&No") == 1;
}

// Whether check number `number` is already on the checking account.
bool CheckNumberUsed(const std::string& number) { return klvap::CheckNumberUsed(number, Account()); }

// The first number of the checks this run would print that the account has already used
// (its check history: payments and ledger rows); blank when every one is new.
std::string FirstUsedCheckNumber() {
  // The vouchers too: printed on check stock they take the numbers after the checks.
  const long long checks = static_cast<long long>(SelectVendor ? PayQueue.records() : AvailableQueue.records());
  const long long first = static_cast<long long>(klv::rt::Dec(FirstCheck).to_int64());
  for (long long n = first; n < first + checks; ++n)
    if (CheckNumberUsed(std::to_string(n))) return std::to_string(n);
  return {};
}

// The check numbers this run prints from FirstCheck, first and last: one for each check of
// the run list and, before the listed checks move into it, of the available list; and one
// for each voucher, which takes the numbers after the checks when printed on check stock
// (so that a hand check typed meanwhile at another station is refused them).
std::pair<long long, long long> RunCheckNumbers() {
  long long checks = static_cast<long long>(PayQueue.records());
  if (!SelectVendor) checks += static_cast<long long>(AvailableQueue.records());
  const long long first = static_cast<long long>(klv::rt::Dec(FirstCheck).to_int64());
  if (first <= 0) return {1, 0};
  return {first, first + checks - 1};
}

// The run's numbers published for the hand checks typed meanwhile (a printing of the
// reprint window adds its own); false, told, when they could not be.
bool PublishRunNumbers() {
  const auto [first, last] = RunCheckNumbers();
  if (klvap::HoldRunCheckNumbers(Account(), first, last) == 0) return true;
  klv::ui::message("The check run could not note the check numbers it is about to print: " + WhyFileWorkFailed() +
                       "|Nothing was printed or posted.",
                   "Check Run Not Started", MessageIcon::Exclamation);
  return false;
}

// Steps 2 to 8 and 10 to 12: the run's refusals and questions. False ends the run.
bool Validate(CheckOptionsFields& f, bool preview) {
  // The right to post checks, before anything prints; a user who could not be read is not
  // told that the right is missing.
  if (!ReadUser() && USERFILE.errorcode() != klv::db::RecordNotFound) {
    klv::ui::message("This station could not read the user's rights: " + WhyFileWorkFailed() +
                         "|Nothing was printed or posted.",
                     "Check Run Not Started", MessageIcon::Exclamation);
    return false;
  }
  if (USERFILE.errorcode() != 0 || USR.MayPostAP == 0) {
    klv::ui::message("This user is not allowed to post Accounts Payable Checks.", "Access Denied",
                     MessageIcon::Exclamation);
    return false;
  }
  if (!preview && !ExportSetupAccepted()) return false;
  // 2. Nothing to pay.
  const bool none = SelectVendor ? PayQueue.records() == 0 && HandPaymentQueue.records() == 0
                                 : AvailableQueue.records() == 0 && PayQueue.records() == 0 &&
                                       HandPaymentQueue.records() == 0;
  if (none) {
    klv::ui::message("No vendors have been selected for check printing.", "No Vendors Selected",
                     MessageIcon::Exclamation);
    return false;
  }
  // 3. No posting period.
  if (f.PostingFP == 0) {
    if (f.select) f.select("?PostingFP");
    return false;
  }
  // A check number the account has used already is never printed again.
  if (!preview) {
    if (const std::string used = FirstUsedCheckNumber(); !used.empty()) {
      klv::ui::message("Check number " + used + " has already been used on account " + Account() +
                           ", so this check run would print it a second time.|Enter the next unused number as the "
                           "Number of First Check and print the checks again.",
                       "Check Number Already Used", MessageIcon::Exclamation);
      if (f.select) f.select("?FirstCheck");
      return false;
    }
  }
  // 4. The "Missing Accounts" account.
  ReadSystems();
  {
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = SYS.MissingAccounts;
    if (GLMASTER.get(GLMASTER.KeyAccount) != 0) {
      klv::ui::message(
          "The ''Missing Accounts'' account specified in your accounting setup screen is not a valid General Ledger "
          "account.  This check run cannot proceed until the situation is remedied.",
          "Error", MessageIcon::Exclamation);
      return false;
    }
  }
  // 5. Electronic payments need the bank set up.
  if (f.TotalEFT > 0) {
    GLBANK.clear();
    GLBK.Account = Account();
    const bool ready = GLBANK.get(GLBANK.KeyAccount) == 0 && !clip(GLBK.BankName.view()).empty() &&
                       !clip(GLBK.BankAccount.view()).empty() && !clip(GLBK.RoutingNumber.view()).empty();
    if (!ready) {
      klv::ui::message("Account " + Account() +
                           " has not been set up for|Electronic Funds Transfer (EFT).|Complete the EFT setup "
                           "through GL Account|Entry before proceeding.",
                       "Incomplete Checking Account Setup", MessageIcon::Information);
      return false;
    }
  }
  // 6. The posting period.
  GLFISCAL.clear();
  GLF.FiscalPeriod = f.PostingFP;
  if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp) != 0) {
    klv::ui::message("The selected fiscal period is invalid.  Please Select Another", "Invalid Fiscal Period",
                     MessageIcon::Exclamation);
    if (f.select) f.select("?PostingFP");
    return false;
  }
  const GLFISCAL_Record period = GLF;
  if (!preview && clip(period.Status.view()) != "O") {
    klv::ui::message("The selected fiscal period is not open to new transactions.  Please Select Another",
                     "Fiscal Period Closed", MessageIcon::Exclamation);
    if (f.select) f.select("?PostingFP");
    return false;
  }
  if (!preview) {
    // 7. A future period.
    if (f.PostingFP > CURRENTFISCALPERIOD) {
      if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
      const std::string label = clip(period.Label.view());
      const int answer = klv::ui::message("  A future Fiscal Period (" + std::to_string(f.PostingFP) + " - " + label +
                                              ") was selected.|  Would you like to set the Current Fiscal Period to|  "
                                              "this new Fiscal Period?",
                                          "Future Fiscal Period", MessageIcon::Question, "&Yes|&No", 1);
      if (answer == 1) {
        CURRENTFISCALPERIOD = f.PostingFP;
        CURRENTFPLABEL = label;
        if (ReadSystems()) {
          if (klv::db::put_afresh(SYSTEMS, [&] {
                SYS.CurrentFiscalPeriod = f.PostingFP;
                SYS.CurrentFPLabel = label;
              }) != 0)
            klv::ui::message(klv::db::error() + " Saving Systems");
        }
      }
    }
    // 8. Dates.
    const auto outside = [&](klv::rt::Long d) { return d < period.StartDate || d > period.EndDate; };
    std::string question;
    if (HasChecksToPrint() && outside(CheckDate)) {
      question =
          "The selected check date does not fall within the |selected fiscal period.  Are you sure you wish to|proceed?";
    } else {
      for (klv::rt::Long i = 1; i <= HandPaymentQueue.records(); ++i)
        if (outside(HandPaymentQueue.at(i).HCCheckDate)) {
          question =
              "The payment date of one or more hand payments|does not fall within the selected fiscal period.|Are you "
              "sure you wish to proceed?";
          break;
        }
    }
    if (!question.empty() &&
        klv::ui::message(question, "Date - Fiscal Period Mismatch", MessageIcon::Question, "&Yes|&No", 2) != 1)
      return false;
    // 9. The backup when the user wants one, else the check of the company alone: a run
    // whose backup failed, or on a damaged company, prints and posts nothing.
    // A run whose lock went with its connection (the server restarted under a station held
    // up meanwhile) and that another station has begun is told so, not as a backup failed.
    if (!KeepCheckRunLock()) return false;
    ReadUser();
    if (klvmisc::PrepareToPost(USR.BackupBeforePosting != 0) != 0) return false;
  }
  // 10. Negative checks stay out of the run.
  if (NegativeCheckQueue.records() > 0) {
    std::string text =
        "Some invoices which were selected for payment will not be paid |during this check run.  This is because the "
        "total amount of the |check would turn out to be less than zero.  Below is a list of |the vendors that will be "
        "skipped.|";
    for (klv::rt::Long i = 1; i <= NegativeCheckQueue.records(); ++i) {
      const NegativeCheckRow& n = NegativeCheckQueue.at(i);
      // The amount is always below zero and carries its own sign: a colon parts it from
      // the name (a dash there read as "- -$130.63").
      text += "|          " + clip(n.NCVendorName.view()) + ": " +
              klvmisc::EDITCURRENCY(klv::rt::Value(n.NCAmount), "Amount", "");
    }
    if (text.size() > 500) text.resize(500);
    klv::ui::message(text, "Negative Payments Found", MessageIcon::Information);
  }
  // 11. The posting period and the laser height.
  SELECTEDFISCALPERIOD = f.PostingFP;
  SELECTEDFPLABEL = period.Label;
  if (ReadSystems()) {
    int height = 0;
    const std::string h = clip(PrintHeight.view());
    for (int i = 0; i <= 4; ++i)
      if (PrintHeightName(i) == h) height = i;
    if (SYS.LaserPrintHeight != height &&
        klv::db::put_afresh(SYSTEMS, [height] { SYS.LaserPrintHeight = static_cast<Byte>(height); }) != 0)
      klv::ui::message(klv::db::error() + " Saving Systems");
  }
  // 12. Overdraft.
  if (!preview) {
    ReadUser();
    if (USR.ViewBankBalance == 1) {
      const klv::rt::Decimal<15, 2> total = SelectVendor ? TotalCheckAmounts2 : TotalCheckAmounts;
      if (total > f.AccountBalance &&
          klv::ui::message("You have selected to print checks totaling " + Currency(total) +
                               ";|however, your account balance is only " + Currency(f.AccountBalance) +
                               ".|Do you wish to continue with the check run?",
                           "Overdraft Warning", MessageIcon::Question, "&Yes|&No") != 1)
        return false;
    }
  }
  return true;
}

// The files a run changes, opened by OpenRun: the run's transaction is opened over them.
std::vector<klv::db::File*> RunFiles;

// On the database server the run's transaction opens as the run starts and stays open
// through the printing and the clerk's answers (it locks only the rows it writes). On a
// company file a write transaction locks every file of the company, so the run holds its
// writes instead (CheckRunModule.hpp) and opens its transaction only for its posting.
bool HoldsWritesUntilPosting() { return !klv::db::is_server_path(klv::db::Database::path()); }

// Steps 13 to 17: the busy test, the activity, the integrity check, the files and the
// transaction. True with the transaction open, or on a company file with the run holding
// its writes until OpenPosting.
bool OpenRun(bool preview) {
  // The clerk may have answered the questions before it while the server restarted and
  // another station began a run: told so, not as that station's posting.
  if (!KeepCheckRunLock()) return false;
  const int state = (!preview && ADVISEPOSTING) ? 2 : -1;
  if (!klvmisc::ClaimPostingOrTell(kActivity, kBusyLine, state)) return false;
  klvmisc::WritePostingAlert("0");
  CLOSEALL = 0;
  klvmisc::DATAINTEGRITYPROGRESS();
  if (CLOSEALL == 9) {
    CLOSEALL = 0;
    return false;
  }
  struct Named {
    klv::db::File* file;
    const char* name;
    const char* what;
  };
  const Named files[] = {{&APVENDOR, "APVendor", "vendors"},
                         {&APINV, "APInv", "posted invoices"},
                         {&APINVPMT, "APInvPmt", "invoice payments"},
                         {&APDETAIL, "APDetail", "posted invoice lines"},
                         {&APDETPMT, "APDetPmt", "payments of invoice lines"},
                         {&GLTRANS, "GLTrans", "general ledger entries"},
                         {&GLBAL, "GLBal", "general ledger balances"},
                         {&GLMASTER, "GLMaster", "general ledger accounts"},
                         {&SYSTEMS, "Systems", "company settings"},
                         {&POSTLOG, "PostLog", "posting log"},
                         {&PLDDEP, "PLDDep", nullptr},
                         {&IMAGES, "Images", "attachments"},
                         {&APCHIST, "APCHist", "check history"}};
  std::vector<klv::db::File*>& list = RunFiles;
  list.clear();
  for (const Named& n : files) {
    if (!n.file->is_open() && n.file->open() != 0) {
      const std::string what = n.what ? std::string(" (") + n.what + ")" : std::string();
      klv::ui::message("The check run could not open the file " + std::string(n.name) + what + ": " + WhyFileWorkFailed() +
                           "|Nothing was printed or posted.",
                       "Check Run Not Started", MessageIcon::Exclamation);
      return false;
    }
    list.push_back(n.file);
  }
  if (HoldsWritesUntilPosting()) {
    HoldRunWrites(true);
    return true;
  }
  if (klv::db::logout(5, static_cast<const std::vector<klv::db::File*>&>(list)) != 0) {
    klv::ui::message(clip(klv::db::error()) + "The system could not process your check printing request, please call support.",
                     "File Logout Failed", MessageIcon::Exclamation);
    return false;
  }
  return true;
}

// ---- inside the transaction ---------------------------------------------------------------

void MoveAllToRun() {
  for (klv::rt::Long i = 1; i <= AvailableQueue.records(); ++i) {
    PayQueue.buf = PayRowOf(AvailableQueue.at(i));
    PayQueue.add();
  }
  AvailableQueue.free();
  TotalCheckAmounts2 += TotalCheckAmounts;
  TotalCheckAmounts = 0;
}

void SortRunList() {
  if (VendorSort == 1)
    PayQueue.sort(klv::rt::by(&PayRow::PayVendorName));
  else
    PayQueue.sort(klv::rt::by(&PayRow::PayVendorID));
}

// The payments carrying a run mark (APIP:Posted = mark), by position.
std::vector<klv::db::Position> PaymentsMarked(klv::rt::Long mark) {
  std::vector<klv::db::Position> out;
  APINVPMT.clear();
  APIP.Posted = mark;
  if (APINVPMT.set(APINVPMT.KeyPosted, APINVPMT.KeyPosted) != 0) return out;
  while (APINVPMT.next() == 0 && APIP.Posted == mark) out.push_back(APINVPMT.position());
  return out;
}

// Step 19: pre-notifications become payments of kind 4 with no check number.
void PreparePreNotes() {
  for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i) {
    const PayRow& p = PayQueue.at(i);
    if (clip(p.PayCheckNo.view()) != "PreNote") continue;
    for (const auto& at : PaymentsMarked(p.PayAPIPID)) {
      if (APINVPMT.get(at) != 0) continue;
      const auto pre_note = [](APINVPMT_Record& r) {
        r.CheckNo = "";
        r.HandCheck = 4;
      };
      if (RunWritesHeld()) {
        WriteRunPayment(APIP.RecordID, pre_note);
        continue;
      }
      pre_note(APIP);
      if (APINVPMT.put() != 0) klv::ui::message(klv::db::error() + " Saving APInvPmt");
    }
  }
}

// The payments this run marked printed (its posting takes those only), and the printed
// checks whose payments no longer carried their marks (changed at another station).
std::vector<klv::rt::Long> RunPayments;
std::vector<std::string> ChecksWithoutPayments;

// Step 26: the payments of each check get APIP:Posted 2; partial-payment flags cleared.
void MarkPaid(klv::rt::Long mark, const std::string& check) {
  bool any = false;
  for (const auto& at : PaymentsMarked(mark)) {
    if (APINVPMT.get(at) != 0) continue;
    APIP.Posted = 2;
    if (APINVPMT.put() != 0) {
      klv::ui::message(klv::db::error() + " Saving APInvPmt");
      continue;
    }
    any = true;
    RunPayments.push_back(APIP.RecordID);
    const klv::abc::BufferGuard keep(API);
    APINV.clear();
    API.InvoiceID = APIP.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) == 0 && API.PartialPayment) {
      API.PartialPayment = 0;
      if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
    }
  }
  if (!any) ChecksWithoutPayments.push_back(check);
}

// The hand checks and card payments the window listed are posted with the run: each
// still pending (another station may have removed or posted it since) gets APIP:Posted 2.
void MarkHandPayments() {
  for (const klv::rt::Long id : HandPaymentsListed) {
    APINVPMT.clear();
    APIP.RecordID = id;
    if (APINVPMT.get(APINVPMT.KeyRecordID) != 0) continue;
    if (APIP.Posted != 0 || (APIP.HandCheck != 1 && APIP.HandCheck != 2)) continue;
    APIP.Posted = 2;
    if (APINVPMT.put() != 0) {
      klv::ui::message(klv::db::error() + " Saving APInvPmt");
      continue;
    }
    RunPayments.push_back(id);
  }
}

void MarkPaidPayments() {
  RunPayments.clear();
  ChecksWithoutPayments.clear();
  SortRunList();
  for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i)
    MarkPaid(PayQueue.at(i).PayAPIPID, clip(PayQueue.at(i).PayCheckNo.view()));
  if (VendorSort == 1)
    PaidQueue.sort(klv::rt::by(&PaidRow::PaidVendorName));
  else
    PaidQueue.sort(klv::rt::by(&PaidRow::PaidVendorID));
  for (klv::rt::Long i = 1; i <= PaidQueue.records(); ++i)
    MarkPaid(PaidQueue.at(i).PaidAPIPID, clip(PaidQueue.at(i).PaidCheckNo.view()));
  MarkHandPayments();
}

// The numbers of the checks and vouchers this run printed, for the clerk to void.
std::string PrintedNumbers() {
  std::vector<std::string> numbers;
  for (klv::rt::Long i = 1; i <= PaidQueue.records(); ++i) numbers.push_back(clip(PaidQueue.at(i).PaidCheckNo.view()));
  for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i) numbers.push_back(clip(PayQueue.at(i).PayCheckNo.view()));
  std::string out;
  for (const std::string& n : numbers) {
    if (n.empty()) continue;
    if (out.size() > 300) return out + ", ...";
    out += (out.empty() ? "" : ", ") + n;
  }
  return out;
}

// Removes the files of the run's folder whose names begin with one of the prefixes.
void RemoveRunFiles(std::initializer_list<std::string_view> prefixes) {
  std::error_code ec;
  const fs::path folder = RunPdfFolder();
  std::vector<fs::path> doomed;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec) || e.path().extension() != ".pdf") continue;
    const std::string name = e.path().filename().string();
    for (const auto p : prefixes)
      if (name.rfind(p, 0) == 0) doomed.push_back(e.path());
  }
  for (const auto& p : doomed) fs::remove(p, ec);
}

// The first check and voucher numbers from the checking account's next numbers.
void ReadNextNumbers() {
  GLMASTER.clear();
  GLM.Account = Account();
  if (GLMASTER.get(GLMASTER.KeyAccount) == 0) {
    FirstCheck = klvap::FirstUnusedCheckNumber(klv::rt::Dec(GLM.NextCheckNo), Account());
    VoucherNumber = GLM.NextVoucherNumber;
  }
}

// Step 24: the run is taken back; the numbers come again from the account. Whatever the
// run had written to its folder goes with it (checks, vouchers, continuation sheets).
void Undo(CheckOptionsFields& f) {
  CancelRun = 0;
  // A transaction that went with a lost connection kept nothing: the caller says so.
  if (klv::db::in_transaction() && klv::db::rollback() != 0 && klv::db::connection_lost().empty())
    klv::ui::message(klv::db::error() + " ROLLBACK failed, APCheckPosting");
  ForgetHeldRunWrites();
  RemoveUnfinishedRunNote();
  RemoveRunFiles({"Check", "Voucher", "Cont"});
  if (f.rebuild) f.rebuild();
  ReadSystems();
  ReadNextNumbers();
  UpdateRunTotals(f);
  if (f.redisplay) f.redisplay();
}

// The run undone because its connection to the database server was lost (a restart, or
// its session ended): its transaction went with the connection, so nothing of it was
// written. One box says so, with the numbers that printed when any did.
// A preview says so of itself: it marks and posts nothing either way.
void TellRunLost(CheckOptionsFields& f, const std::string& lost, bool printed, bool preview = false) {
  const std::string numbers = printed && !preview ? PrintedNumbers() : std::string();
  Undo(f);
  std::string why = lost;
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  klv::ui::message(why + (preview ? std::string(", so the preview of the check run was ended: nothing was marked or posted.")
                                  : std::string(", so this check run was undone: no payment was marked or posted, and "
                                                "the check and voucher numbers stay as they were.")) +
                       (numbers.empty() ? std::string()
                                        : "|These numbers printed: " + numbers +
                                              "||Void or destroy these checks before printing checks again."),
                   "Check Run Undone", MessageIcon::Exclamation);
}

// A connection the database server ended while this station sat idle (a restart while the
// clerk chose the checks) is found by a statement of no consequence before the run's first
// read, which then connects again, rather than that read failing and the run refused for
// a loss that is over.
void FindIdleLoss() {
  if (klv::db::in_transaction() || !klv::db::is_server_path(klv::db::Database::path())) return;
  try {
    klv::db::connection().exec("SELECT 1");
  } catch (const klv::db::DbError&) {
  }
}

// On a company file, once the checks printed and the clerk answered: the run's transaction
// opened over its files (waiting a while for another station's write to end) and the
// writes the run held written in it. Empty with the transaction open (at once on the
// server, where it has been open since the run started); else why it could not be, with
// nothing written.
// `changed` gets the checks whose payments another station changed meanwhile.
std::string OpenPosting(std::vector<std::string>& changed) {
  if (!RunWritesHeld()) return {};
  if (klv::db::logout(PostingWaitSeconds, static_cast<const std::vector<klv::db::File*>&>(RunFiles)) != 0)
    return WhyFileWorkFailed();
  if (ApplyHeldRunWrites(changed) != 0) {
    const std::string why = WhyFileWorkFailed();
    klv::db::rollback();
    return why;
  }
  return {};
}

// ---- after a completed posting ------------------------------------------------------------

// The name of a vendor, blank when there is none.
std::string VendorName(klv::rt::ULong id) {
  if (id == 0) return {};
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = static_cast<decltype(APV.VendorID)>(id);
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName.view()) : std::string();
}

struct WaiverEntry {
  klv::rt::ULong vendor = 0;
  std::string job;
  std::string check;
  Byte eft = 0;
  klv::rt::Long cutoff = 0;
};

// Algorithm 3: the lien waivers of the checks just posted. Answers whether one qualified.
bool CreateLienWaivers(bool preview) {
  std::vector<WaiverEntry> entries;
  for (klv::rt::Long i = 1; i <= PaidQueue.records(); ++i) {
    const PaidRow& p = PaidQueue.at(i);
    entries.push_back({p.PaidVendorID, clip(p.PaidJobID.view()), clip(p.PaidCheckNo.view()), p.PaidEFT, p.PaidCutoffDate});
  }
  for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i) {
    const PayRow& p = PayQueue.at(i);
    entries.push_back({p.PayVendorID, clip(p.PayJobID.view()), clip(p.PayCheckNo.view()), p.PayEFT, p.PayCutoffDate});
  }
  // 1. The waivers of the previous run are no longer the current run's (but for those a
  // run at another station is printing).
  ClearCurrentRun();
  bool any = false;
  for (const WaiverEntry& e : entries) {
    if (e.job.empty()) continue;
    APVENDOR.clear();
    APV.VendorID = static_cast<decltype(APV.VendorID)>(e.vendor);
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0 || APV.PrintLienWaiver == 0) continue;
    any = true;
    const std::string payment_no = e.eft == 3 ? "EFT" + e.check : e.check;
    // The payments of the check.
    std::vector<APINVPMT_Record> payments;
    APINVPMT.clear();
    APIP.CheckNo = payment_no;
    if (APINVPMT.set(APINVPMT.KeyCheckNumber, APINVPMT.KeyCheckNumber) == 0)
      while (APINVPMT.next() == 0 && clip(APIP.CheckNo.view()) == payment_no) payments.push_back(APIP);
    for (const APINVPMT_Record& pay : payments) {
      if (clip(pay.JobID.view()).empty()) continue;
      APINV.clear();
      API.InvoiceID = pay.InvoiceID;
      if (APINV.get(APINV.KeyInvoiceID) != 0 || static_cast<klv::rt::ULong>(API.VendorID) != e.vendor) continue;
      const APINV_Record invoice = API;
      klv::rt::Decimal<15, 2> amount = pay.AmountPaid;
      amount += pay.RetentionPaid;
      // An existing waiver of the check and job grows.
      bool found = false;
      APLIEN.clear();
      APLW.CheckNumber = payment_no;
      if (APLIEN.set(APLIEN.KeyCheck, APLIEN.KeyCheck) == 0) {
        while (APLIEN.next() == 0 && clip(APLW.CheckNumber.view()) == payment_no) {
          if (!(APLW.JobID == pay.JobID)) continue;
          found = true;
          APLW.Amount += amount;
          if (!preview && invoice.InvoiceDate > APLW.CutoffDate) APLW.CutoffDate = invoice.InvoiceDate;
          if (APLIEN.put() != 0) klv::ui::message(klv::db::error() + " Saving APLien");
          break;
        }
      }
      if (found) continue;
      APLIEN.clear();
      if (APLIEN.prime_number(APLIEN.KeyRecordID) != 0) {
        klv::ui::message(klv::db::error() + " Autoincrementing APLien");
        continue;
      }
      // Held for this run from before it is written: no other station's run clears it
      // while this run's clerk prints it.
      (void)HoldRunWaiver(APLW.RecordID);
      APLW.VendorID = static_cast<decltype(APLW.VendorID)>(e.vendor);
      APLW.CheckNumber = payment_no;
      APLW.Amount = amount;
      APLW.CheckDate = CheckDate;
      APLW.CutoffDate = preview ? e.cutoff : invoice.InvoiceDate;
      APLW.JobID = pay.JobID;
      APLW.CostCode = invoice.CostCode;  // each payment's own invoice
      APLW.CurrentRun = 1;
      APLW.CoPayee = VendorName(pay.CoPayee);
      if (APLIEN.add() != 0) klv::ui::message(klv::db::error() + " Inserting APLien");
    }
  }
  return any;
}

// Step 28: what follows a committed posting.
void AfterPosting() {
  PrintingRoutines().AttachCheckPDFs();
  ReadUser();
  if (VoucherEmailQueue.records() > 0 && clip(CheckFormat.view()) != "FormMaker" && USR.EmailVouchers == 1) {
    // This posting's journal: the controller records it as the company's last journal.
    ReadSystems();
    DECIMALVARIABLE = SYS.LastJournalNo;
    REPORTFILTER = "APChecks";
    klvpr::EMAILVOUCHERS();
  }
  if (CreateLienWaivers(false) &&
      klv::ui::message("Do you wish to print lien waivers at this time?", "Print Lien Waivers", MessageIcon::Question,
                       "&Yes|&No") == 1)
    OpenLinked("LimitLienWaivers", "The lien waiver window");
  ReleaseRunWaivers();
}

// After a preview run the user's activity is cleared at once; the window, which stays
// open, shows it again to the other users (its own announcement).
void PreviewEnded() {
  klvmisc::ReleasePosting();
  klvmisc::AnnouncePosting(kActivity);
}

// Steps 18 to 29, with the transaction open.
RunEnd PrintAndPost(CheckOptionsFields& f) {
  CheckPrintingRoutines& r = PrintingRoutines();
  // 18. Without selected vendors every listed check is printed.
  if (!SelectVendor) {
    MoveAllToRun();
    SortRunList();
  }
  PreparePreNotes();  // 19
  PaidQueue.free();
  if (PayQueue.records() > 0) {  // 20: only hand payments go straight to the marking
    // 21. Check stock.
    CheckSortOrder = VendorSort == 1 ? "A" : "N";
    AlignmentMode = 0;
    DISABLEPRINTFROMPREVIEW = 0;
    PaperKind = "C";
    CancelRun = 0;
    bool any_check = false;
    for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i) any_check = any_check || PayQueue.at(i).PayEFT != 3;
    if (any_check) {
      r.SwapPaperWindow();
      if (CancelRun == 1) {
        Undo(f);
        return RunEnd::Undone;
      }
    }
    // 22. Print and verify.
    ReprintDone = 0;
    bool first_printing = true;
    for (;;) {
      WriteUnfinishedRunNote(first_printing);
      first_printing = false;
      if (!PublishRunNumbers()) {
        Undo(f);
        return RunEnd::Undone;
      }
      DECIMALVARIABLE = 0;
      // A pass that could not print (an invalid format, a missing form file, pages that
      // reached no printer) or was cancelled undoes the run; a failed one says so, since
      // the checks may look printed on the screen. A pass during which the connection to
      // the database server was lost printed from nothing, whatever it answered: the run
      // is undone and the sentence says why.
      const int outcome = r.PrintAPChecks(CheckRunPrint);
      if (const std::string lost = klv::db::connection_lost(); !lost.empty()) {
        TellRunLost(f, lost, outcome == static_cast<int>(PrintChecksOutcome::Printed));
        return RunEnd::Undone;
      }
      if (outcome != static_cast<int>(PrintChecksOutcome::Printed)) {
        Undo(f);
        if (outcome == static_cast<int>(PrintChecksOutcome::Failed))
          klv::ui::message(
              "The checks could not be printed, so this check run was undone: no payment was marked or posted, and "
              "the check and voucher numbers stay as they were.",
              "Check Run Undone", MessageIcon::Exclamation);
        return RunEnd::Undone;
      }
      if (f.redisplay) f.redisplay();
      ReadSystems();
      if (SYS.CheckCopies != 1) break;
      if (klv::ui::message("Did all checks print properly?", "Check Printing", MessageIcon::Question, "&Yes|&No") == 1)
        break;
      r.APCheckReprintWindow();
      if (ReprintDone == 1 || CancelRun == 1) break;
    }
    // 23. Plain paper.
    if (CancelRun == 1) {
      Undo(f);
      return RunEnd::Undone;
    }
    PaperKind = "P";
    r.SwapPaperWindow();
    if (CancelRun == 1) {
      Undo(f);
      return RunEnd::Undone;
    }
    // 25. Continuation sheets.
    if (ContinuationQueue.records() > 0) {
      r.PrintAPCheckContinuation();
      MergeContinuationPdfs();
    }
  }
  // On a company file the run's transaction opens only now, with what the run held.
  std::vector<std::string> changed;
  if (const std::string why = OpenPosting(changed); !why.empty()) {
    const std::string printed = PrintedNumbers();
    Undo(f);
    klv::ui::message("The check run could not save its posting: " + why + "|Nothing was posted." +
                         (printed.empty() ? std::string()
                                          : "|These numbers printed: " + printed +
                                                "||Void or destroy these checks before printing checks again."),
                     "Check Run Undone", MessageIcon::Exclamation);
    return RunEnd::Undone;
  }
  MarkPaidPayments();  // 26
  // The connection lost since the run began (while the clerk answered, or as the payments
  // were marked): the payments could not be read, which is no change at another station.
  if (const std::string lost = klv::db::connection_lost(); !lost.empty()) {
    TellRunLost(f, lost, true);
    return RunEnd::Undone;
  }
  for (const std::string& check : changed)
    if (std::find(ChecksWithoutPayments.begin(), ChecksWithoutPayments.end(), check) == ChecksWithoutPayments.end())
      ChecksWithoutPayments.push_back(check);
  // A printed check whose payments another station took meanwhile (deselected, or
  // released as a run of an ended program), or changed while the run held its writes,
  // cannot be posted: the run is undone and the clerk told which numbers printed, rather
  // than posting part of the run or nothing.
  if (!ChecksWithoutPayments.empty()) {
    const std::string printed = PrintedNumbers();
    Undo(f);
    klv::ui::message("The payments of " + std::string(ChecksWithoutPayments.size() == 1 ? "check " : "checks ") +
                         [] {
                           std::string list;
                           for (const std::string& n : ChecksWithoutPayments) list += (list.empty() ? "" : ", ") + n;
                           return list;
                         }() +
                         " were changed at another station while this run printed, so this check run was undone: "
                         "nothing was posted.|These numbers printed: " + printed +
                         "||Void or destroy these checks before printing checks again.",
                     "Check Run Undone", MessageIcon::Exclamation);
    return RunEnd::Undone;
  }
  // The files still to be attached once the posting is committed: a process that ends
  // in between leaves this note for the next check window to finish.
  if (CheckPdfQueue.records() > 0) {
    const auto printed = PaymentsMarked(2);
    if (!printed.empty() && APINVPMT.get(printed.front()) == 0) NoteUnattachedRun(APIP.RecordID);
  }
  // 27. The posting controller commits the run's transaction; it moves the account's next
  // numbers past what printed (vouchers on check stock continue the check numbers).
  GLOBALDATE = CheckDate;
  POSTTYPE = 6;
  DECIMALVARIABLE = 0;
  klvmisc::CheckRunVouchersOnCheckStock(clip(VoucherPaperMark.view()) != "EFT");
  // Once committed, and before the clerk is told what was posted, the window shows the
  // run gone: the hand payments posted, the run's checks paid (they leave the run list for
  // the paid list, where the lien waivers find them), the account's next numbers past what
  // printed, and the counts of what is left to print taken again from the lists; the
  // window then reads the account's balance again.
  klvmisc::CheckRunCommitted([&f] {
    // Posted: no longer a run that may have printed without being saved.
    RemoveUnfinishedRunNote();
    HandPaymentQueue.free();
    HandPaymentsListed.clear();
    for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i) {
      PaidQueue.buf = PaidRowOf(PayQueue.at(i));
      PaidQueue.add();
    }
    PayQueue.free();
    TotalCheckAmounts2 = 0;  // the run list's total (a reprint left only part of the run in it)
    ReadNextNumbers();
    UpdateRunTotals(f);
    if (f.show_posted) f.show_posted();
  });
  // What the run tells its posting is said right before it and forgotten right after, so
  // that nothing of this run reaches a later posting on this thread (the run's payments
  // filtered a later posting's down to none).
  klvmisc::CheckRunPayments(RunPayments);
  klvmisc::POSTINGCONTROL();
  klvmisc::ForgetCheckRun();
  // A controller that returned with the transaction still open posted nothing.
  if (klv::db::in_transaction()) klv::db::rollback();
  RemoveUnfinishedRunNote();
  if (POSTTYPE == 99) {
    AfterPosting();
    RemoveRunFiles({"Check", "Voucher", "Cont"});  // attached: the run's files go
    ForgetUnattachedRun();
    return RunEnd::Posted;
  }
  // Not posted: the controller rolled the run back, the payments carry their run marks
  // again and the window's close gives them back (pending).
  RemoveRunFiles({"Check", "Voucher", "Cont"});
  ForgetUnattachedRun();
  return RunEnd::NotPosted;
}

}  // namespace

CheckPrintingRoutines& PrintingRoutines() {
  static CheckPrintingRoutines r{
      [](int mode) { return static_cast<int>(PrintAPChecks(mode)); },
      [] { SwapPaperWindow(); },
      [] { APCheckReprintWindow(); },
      [] { PrintAPCheckContinuation(); },
      [] { AttachCheckPDFs(); },
  };
  return r;
}

std::string UnfinishedRunNotePath() {
  return (fs::path(RunPdfFolder()) /
          ("Unfinished check run " + NamePiece(clip(COMPANYID.view())) + " " + NamePiece(clip(USERID.view())) + ".txt"))
      .string();
}

namespace {

// What a run note says: the process that wrote it, the account and the numbers given out.
struct RunNote {
  bool found = false;
  long long pid = 0;
  std::string start, station, account, numbers;
  std::vector<klv::rt::Long> print_runs;  // the print runs whose rows the run wrote
  std::string invoice, check;              // an instant check's invoice number and check
  klv::rt::ULong invoice_id = 0;           // and its invoice's id (0: a former version's note)
};

RunNote ReadRunNote(const std::string& path) {
  RunNote note;
  std::ifstream in(path);
  if (!in) return note;
  note.found = true;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    long long a = 0, b = 0;
    if (key == "pid") s >> note.pid;
    if (key == "start") std::getline(s >> std::ws, note.start);
    if (key == "station") std::getline(s >> std::ws, note.station);
    if (key == "account") std::getline(s >> std::ws, note.account);
    if (key == "printrun" && (s >> a) && a > 0) note.print_runs.push_back(static_cast<klv::rt::Long>(a));
    if (key == "invoice" && (s >> a)) {
      note.invoice_id = a > 0 ? static_cast<klv::rt::ULong>(a) : 0;
      std::getline(s >> std::ws, note.invoice);
    }
    if (key == "check") std::getline(s >> std::ws, note.check);
    if ((key == "checks" || key == "vouchers") && (s >> a >> b))
      note.numbers += std::string("|") + (key == "checks" ? "Checks " : "Vouchers ") + std::to_string(a) +
                      (b > a ? " to " + std::to_string(b) : std::string());
  }
  return note;
}

// The note's run goes on in another program, at this station or another.
bool RunGoesOn(const RunNote& note) {
  if (note.pid <= 0 || note.pid == ::getpid()) return false;
  return !klvdata::named_process_ended(note.station, note.pid, note.start);
}

}  // namespace

void TellUnfinishedRun() {
  const std::string path = UnfinishedRunNotePath();
  // The note is read once: what is decided below is decided of what was read.
  const RunNote note = ReadRunNote(path);
  if (!note.found || RunGoesOn(note)) return;
  // A run that posted removed its note as it committed: gone by now, nothing to tell. A
  // program that has ended removes nothing.
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  const std::string numbers = note.numbers.empty() ? "|None: nothing had been sent to the printer." : note.numbers;
  klv::ui::message("The last check run for account " + note.account +
                       " ended before it was posted, so nothing of it was saved.|These numbers may have printed:" +
                       numbers + "||Void or destroy any checks printed with them before printing checks again.",
                   "Unfinished Check Run", MessageIcon::Exclamation);
  // Nothing of it was saved: the print rows it wrote before its posting go too.
  for (const klv::rt::Long run : note.print_runs)
    if (klv::db::remove_rows(APCPRINT, APCPRINT.KeyRunID, run) != 0)
      klv::ui::message(klv::db::error() + " Deleting APCPrint");
  fs::remove(path, ec);
}

namespace {

// What the company's rows hold of an unfinished instant check's invoice and check, read
// when it is told: its program may have ended before the save, after it, or (a damaged
// file) with the save lost.
std::string InstantCheckOnFile(const RunNote& note) {
  if (note.invoice_id == 0) return "; its invoice was saved with the check number.";
  {
    const klv::abc::BufferGuard keep(APIB);
    APINVB.clear();
    APIB.InvoiceID = note.invoice_id;
    if (APINVB.get(APINVB.KeyInvoiceID) == 0) {
      if (clip(APIB.CheckNo.view()) == note.check) return "; its invoice was saved with the check number.";
      return "; its invoice is on file without the check number, so its check was not saved.";
    }
  }
  if (const std::string holder = CheckNumberHolder(note.check, note.account, 0); !holder.empty())
    return "; its invoice is no longer in its batch, and check " + note.check + " is on file as " + holder + ".";
  return ", and its invoice is not on file: neither the invoice nor its check was saved.";
}

}  // namespace

void TellUnfinishedInstantCheck() {
  // Each check's note: a check whose program ended is told once, then its note goes; a
  // check still printing in another program keeps its note.
  for (const std::string& path : klvap::InstantCheckNotes()) {
    const RunNote note = ReadRunNote(path);
    if (!note.found || RunGoesOn(note)) continue;
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    klv::ui::message("The last instant check for account " + note.account +
                         (note.invoice.empty() ? std::string() : " (invoice " + note.invoice + ")") +
                         " ended before it was finished" + InstantCheckOnFile(note) +
                         "|This number may have printed:|Check " + note.check +
                         "||Void or destroy any check printed with it before printing the invoice's check again.",
                     "Unfinished Instant Check", MessageIcon::Exclamation);
    fs::remove(path, ec);
  }
}

bool RunOfLiveProcess(const std::string& note) { return RunGoesOn(ReadRunNote(note)); }

void FinishLeftRun() {
  if (!FinishUnattachedRun()) return;  // another program's posting is attaching its files
  if (RunOfLiveProcess(UnfinishedRunNotePath())) return;  // another program's run prints
  RemoveRunPdfs();
}

void UpdateRunTotals(CheckOptionsFields& f) {
  f.TotalChecks = 0;
  f.TotalEFT = 0;
  if (SelectVendor) {
    for (klv::rt::Long i = 1; i <= PayQueue.records(); ++i) PayQueue.at(i).PayEFT == 3 ? ++f.TotalEFT : ++f.TotalChecks;
  } else {
    for (klv::rt::Long i = 1; i <= AvailableQueue.records(); ++i)
      AvailableQueue.at(i).AVEFT == 3 ? ++f.TotalEFT : ++f.TotalChecks;
  }
  const long long first = static_cast<long long>(klv::rt::Dec(FirstCheck).to_int64());
  if (f.TotalChecks == 0 && f.TotalEFT == 0) {
    f.HighestNumber = static_cast<Long>(first);
  } else {
    f.HighestNumber = static_cast<Long>(first + f.TotalChecks - 1 + (f.IncludeEFTInCount ? f.TotalEFT : 0));
  }
  if (f.redisplay) f.redisplay();
}

namespace {
// The print run's work rows and its reserved id go when the run ends, whichever way, and
// with them the mark that continuation sheets follow the checks printed.
struct PrintRunEnds {
  PrintRunEnds() = default;
  PrintRunEnds(const PrintRunEnds&) = delete;
  PrintRunEnds& operator=(const PrintRunEnds&) = delete;
  ~PrintRunEnds() {
    EndAPCPrintRun();
    ContinuationSheetsFollow = 0;
    HoldRunWrites(false);  // whatever was held and not written goes with the run
  }
};
}  // namespace

namespace {
// The numbers a run published go when it ends, whichever way: by then it posted them or
// printed nothing that is kept.
struct RunNumbersEnd {
  RunNumbersEnd() = default;
  RunNumbersEnd(const RunNumbersEnd&) = delete;
  RunNumbersEnd& operator=(const RunNumbersEnd&) = delete;
  ~RunNumbersEnd() { klvap::ReleaseRunCheckNumbers(); }
};
}  // namespace

RunEnd RunChecks(CheckOptionsFields& f) {
  FindIdleLoss();
  if (!KeepCheckRunLock()) return RunEnd::Refused;
  // Published before the test of the numbers: a hand check saved at another station from
  // then on finds them, one saved before is found by the test.
  const RunNumbersEnd numbers;
  if (!PublishRunNumbers()) return RunEnd::Refused;
  if (!Validate(f, false)) return RunEnd::Refused;
  if (!OpenRun(false)) return RunEnd::Refused;
  const PrintRunEnds rows;
  return PrintAndPost(f);
}

RunEnd PreviewChecks(CheckOptionsFields& f) {
  FindIdleLoss();
  if (!KeepCheckRunLock()) return RunEnd::Refused;
  if (!Validate(f, true)) return RunEnd::Refused;
  if (!OpenRun(true)) return RunEnd::Refused;
  const PrintRunEnds rows;
  CheckPrintingRoutines& r = PrintingRoutines();
  if (!SelectVendor) {
    MoveAllToRun();
    SortRunList();
  }
  PreparePreNotes();
  PaidQueue.free();
  RunEnd end = RunEnd::NotPosted;
  bool cancelled = false;
  if (PayQueue.records() > 0) {
    CheckSortOrder = VendorSort == 1 ? "A" : "N";
    AlignmentMode = 0;
    PaperKind = "C";
    CancelRun = 0;
    // Without printing from the preview, the paper windows speak of the preview.
    struct PreviewWords {
      PreviewWords() { PreviewOnly = PREVIEWCHECKS != 1 ? 1 : 0; }
      PreviewWords(const PreviewWords&) = delete;
      PreviewWords& operator=(const PreviewWords&) = delete;
      ~PreviewWords() { PreviewOnly = 0; }
    } const words;
    r.SwapPaperWindow();
    if (CancelRun == 1) {
      Undo(f);
      PreviewEnded();
      return RunEnd::Undone;
    }
    const Byte was_preview = PREVIEWCHECKS;
    DISABLEPRINTFROMPREVIEW = was_preview != 1 ? 1 : 0;
    PREVIEWCHECKS = 1;
    DECIMALVARIABLE = 0;
    const int printed = r.PrintAPChecks(CheckRunPrint);
    PREVIEWCHECKS = was_preview;
    if (const std::string lost = klv::db::connection_lost(); !lost.empty()) {
      TellRunLost(f, lost, false, true);
      PreviewEnded();
      return RunEnd::Undone;
    }
    if (printed != static_cast<int>(PrintChecksOutcome::Printed)) {
      Undo(f);
      PreviewEnded();
      return RunEnd::Undone;
    }
    PaperKind = "P";
    r.SwapPaperWindow();
    if (ContinuationQueue.records() > 0) {
      r.PrintAPCheckContinuation();
      MergeContinuationPdfs();
    }
    cancelled = CancelRun == 1;
  }
  if (cancelled) {
    Undo(f);
    PreviewEnded();
    return RunEnd::Undone;
  }
  std::vector<std::string> changed;  // a preview posts nothing: what it shows is as read
  if (const std::string why = OpenPosting(changed); !why.empty()) {
    Undo(f);
    PreviewEnded();
    klv::ui::message("The preview of the check run could not be finished: " + why + "|Nothing was posted.",
                     "Check Run Undone", MessageIcon::Exclamation);
    return RunEnd::Undone;
  }
  MarkPaidPayments();
  if (const std::string lost = klv::db::connection_lost(); !lost.empty()) {
    TellRunLost(f, lost, false, true);
    PreviewEnded();
    return RunEnd::Undone;
  }
  GLOBALDATE = CheckDate;
  POSTTYPE = 6;
  DECIMALVARIABLE = 1;
  // What the run tells its posting is said right before it and forgotten right after, so
  // that nothing of this run reaches a later posting on this thread (the run's payments
  // filtered a later posting's down to none).
  klvmisc::CheckRunPayments(RunPayments);
  klvmisc::POSTINGCONTROL();
  klvmisc::ForgetCheckRun();
  DECIMALVARIABLE = 0;
  // A preview posts nothing: whatever the controller answered, the run is taken back.
  if (klv::db::in_transaction()) klv::db::rollback();
  if (POSTTYPE != 99) RemoveRunPdfs();
  end = POSTTYPE == 99 ? RunEnd::Posted : RunEnd::NotPosted;
  RemoveUnfinishedRunNote();
  if (f.rebuild) f.rebuild();
  PreviewEnded();
  // The preview gave out numbers it never used: the next printing starts from the
  // account's next numbers again.
  ReadNextNumbers();
  UpdateRunTotals(f);
  return end;
}

void PrintAlignmentCheckRun(CheckOptionsFields& f) {
  CheckPrintingRoutines& r = PrintingRoutines();
  const PrintRunEnds rows;
  if (ReadSystems()) {
    int height = 0;
    const std::string h = clip(PrintHeight.view());
    for (int i = 0; i <= 4; ++i)
      if (PrintHeightName(i) == h) height = i;
    if (SYS.LaserPrintHeight != height &&
        klv::db::put_afresh(SYSTEMS, [height] { SYS.LaserPrintHeight = static_cast<Byte>(height); }) != 0)
      klv::ui::message(klv::db::error() + " Saving Systems");
  }
  PaperKind = "C";
  AlignmentMode = 1;
  r.SwapPaperWindow();
  DECIMALVARIABLE = 1;
  r.PrintAPChecks(SamplePrint);
  DECIMALVARIABLE = 0;
  PaperKind = "P";
  r.SwapPaperWindow();
  AlignmentMode = 0;
  if (klv::ui::message("Do you wish to increase the Next Available Check Number by 1?", "Increase Check Number?",
                       MessageIcon::Question, "&Yes|&No") == 1)
    FirstCheck += 1;
  UpdateRunTotals(f);
  if (!SYSTEMS.is_open() && SYSTEMS.open() != 0) klv::ui::message(klv::db::error() + " accessing systems");
  ReadSystems();
}

}  // namespace klvap::checks
