// "Check Printing": the check options window, with its account, dates, period, check and
// voucher numbers, the split of checks, the lists of checks to print and hand payments with
// their totals, the moves between the lists, and the buttons that start the check run.
#include "klvap/checks/run/CheckOptions.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/GLBAL.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klvgl/BROWSEGLFISCAL.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETPOSTINGCLEARANCE.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using namespace klvap::checks;

// The same activity text goes to AnnouncePosting in both branches of Announce, whichever
// ADVISEPOSTING setting is in force.
constexpr const char* kActivity = "posting A/P Checks";
// The EFT column shows its icon alone: the indent puts the payment's kind (3) out of the
// column, so no number stands beside the icon.
constexpr const char* kAvailableFormat =
    "30R(2)|M*~Vendor~L(1)@n_6@110L(2)|M*~Name~L(1)@s50@44L(2)|M*~Job ID~L(1)@s10@90L(2)|M*~Co-Payee~L(1)@s63@"
    "20C(20)|*J~EFT~C(0)@n1b@60R(2)|M*~Amount~L(1)@n-15.2@";
// The layout follows the queue's fields: vendor number, name and amount. The amount uses the same
// picture as in the available list, so a payment reads alike on both sides of a move.
constexpr const char* kPayFormat = "30R(2)|M*~Vendor~L(1)@n_6@110L(2)|M*~Name~L(1)@s50@60R(2)|M*~Amount~L(1)@n-15.2@";
constexpr const char* kHandFormat =
    "30R(2)|M*~Vendor~L(1)@n_6@110L(2)|M*~Name~L(1)@s50@60L(2)|M*~Paid By~L(1)@s20@60R(2)|M*~Amount~L(1)@n-15.2@"
    "44R(2)|M*~Date~L(1)@d1b@50L(2)|M*~Account~L(1)@s12@";

// The laser formats show "Laser Print Height".
bool LaserFormat(std::string_view format) {
  // Only the first four characters count, so any longer name that begins with one of these codes
  // matches too. Text shorter than four characters, or blank, gives a shorter piece and so counts
  // as not laser.
  const std::string f = clip(format).substr(0, 4);
  return f == "9039" || f == "9085" || f == "9099" || f == "9209" || f == "Magn";
}

// Init opens the files, lays out the controls, fills the fields and builds the lists. After that
// TakeEvent, TakeNewSelection and TakeAccepted turn user actions into moves, lookups or a check
// run. The lists and most options are variables outside the class, shared with the run's own
// functions, while F carries the remaining fields and the hooks back into this window. Release
// undoes the announcements and marks at the end.
class CheckWindow : public klv::abc::WindowManager {
 public:
  // Base classes are constructed before members, so w does not exist yet when it is passed here.
  // The reference may be kept at this point but not used.
  CheckWindow() : klv::abc::WindowManager(w) {}
  klv::ui::Window w{"Check Printing"};
  CheckOptionsFields F;
  klv::rt::Byte OldSelectVendor = 0;
  // Makes Release run once. TakeWindowEvent, CloseDown and Kill each set it before they call
  // Release, and the first of them to arrive wins.
  bool Closing = false;

  // ---- opening ----
  Level Init() override {
    ProcedureName = "CheckOptions";
    // Any level other than Benign from the base ends the opening here, before a file is opened or
    // a control exists.
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    w.help = "html/AP_Print_Post_Checks.htm";
    for (klv::db::File* f : std::initializer_list<klv::db::File*>{
             &APINVPMT, &APCPRINT, &APDETPMT, &APVENDOR, &GLBAL, &GLBANK, &JCLIMITS, &NETUSER, &POSTLOG, &SYSTEMS,
             &USERFILE, &GLMASTER, &GLFISCAL, &APINV, &JCHEADER, &GLTRANS, &APLIEN, &ARSHIPTO, &IMAGES})
      OpenFile(*f);
    TellUnfinishedRun();
    TellUnfinishedInstantCheck();
    FinishLeftRun();
    SYSTEMS.clear();
    // The single settings record is read as the first one in file order. A failed read is told,
    // and the window still opens, with the SYS defaults used below taken from a cleared buffer.
    if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) {
      klv::ui::message(klv::db::error() + " Getting Systems");
      SYSTEMS.clear();
    }
    // The controls have to exist before the steps below, since LoadCheckFormat, ShowHandPayments
    // and others look them up by name. Values assigned after this point still reach the screen,
    // because the controls are bound to the variables by reference.
    Layout();
    // 2. The fields.
    OFFSETDATE = klv::rt::today();
    F.PostingFP = static_cast<klv::rt::Short>(CURRENTFISCALPERIOD);
    SeparateChecksByJob = 0;
    SeparateChecksBySub = SYS.PrintSubcontractSummary;
    // Set before LoadCheckFormat, ReadNumbers and ReadBalance, which all look up their records by
    // this account.
    ACCOUNTFIELD = SYS.CheckingAccount;
    CheckDate = klv::rt::today();
    SelectVendor = 0;
    ShowGroup();  // the run list shows only once "Print for Selected Vendors" is ticked
    VendorSort = 1;
    F.IncludeEFTInCount = 0;
    LoadCheckFormat();
    ReadNumbers();
    // 4. Hand payments.
    BuildHandPaymentList();
    ShowHandPayments();
    // 5. Job costing.
    if (GENERIC != 0) {
      // Column index 2 is Job ID, after Vendor and Name. Its width becomes zero instead of the
      // column being removed, so the columns after it keep their positions against the queue's
      // fields.
      auto& cols = w.control("?AvailableList").format.columns;
      if (cols.size() > 2) cols[2].width = 0;
      for (const char* e : {"?SeparateChecksByJob", "?SeparateChecksBySub", "?IncludeJobInfo"}) w.control(e).hidden = true;
    } else {
      // The leading "0" keeps std::stoi from throwing on an empty entry: "" becomes "0" and gives
      // off, "1" becomes "01" and gives on. With no entry at all the default "1" turns the option
      // on. Release writes the choice back under the same key.
      const std::string ini = (std::filesystem::path(INIPATH.clipped()) / "Kelvora.ini").string();
      IncludeJobInfo = static_cast<klv::rt::Byte>(
          std::stoi("0" + klv::rt::getini("Brintacor Kelvora", "IncludeJobInfoOnCheckStubs", "1", ini)) != 0);
    }
    // 6. The balance.
    ReadUser();
    // Unless the user's record holds 1, both the balance and its prompt are hidden and the balance
    // is not even read.
    w.control("?AccountBalance").hidden = USR.ViewBankBalance != 1;
    w.control("?AccountBalance:Prompt").hidden = USR.ViewBankBalance != 1;
    if (USR.ViewBankBalance == 1) ReadBalance();
    // 7. The checks.
    BuildCheckRunQueue();
    // Comes after ReadNumbers and BuildCheckRunQueue because the announced range is worked out
    // from the first number and the count of rows.
    AnnounceNumbers();
    // 8. The user's activity.
    if (!Announce()) return Level::Notify;
    ContinuationQueue.free();
    ReprintDone = 0;
    // 10. Nothing to print: only hand payments.
    if (AvailableQueue.records() == 0) {
      // With no check to print, the controls that shape a check run are switched off. The button
      // text set here replaces the one ShowHandPayments gave it earlier, so this step has to stay
      // after that call.
      for (const char* e : {"?SeparateChecksByJob", "?SeparateChecksBySub", "?ACCOUNTFIELD", "?AccountLookup",
                            "?CheckDate", "?FirstCheck", "?VoucherNumber", "?SelectVendor"})
        w.control(e).disabled = true;
      w.control("?PrintChecks").text = "&Post Hand Payments";
    }
    // 11.
    UpdateRunTotals(F);
    SetPeriodRange();
    ShowPostingPeriod();
    Open();
    return Level::Benign;
  }

  // Builds every control once. The "?" names are the keys by which all other methods find a
  // control, so a renamed control must be renamed in the event tests too. The positions that
  // depend on the lists are adjusted later by ArrangeRows and ShowGroup.
  void Layout() {
    w.add(ControlKind::Prompt, "?OFFSETDATE:Prompt", "Post to the following date && fiscal period:").place(8, 8, 150, 10);
    w.add(ControlKind::Entry, "?OFFSETDATE").bind(klv::rt::ref(OFFSETDATE)).pict("@d1").alert(Key::F2).place(160, 6, 56, 12);
    w.add(ControlKind::Button, "?OffsetCalendar", "...").place(218, 6, 12, 12);
    // F2 is alerted on this field, the account and both dates. TakeEvent answers it with the same
    // lookup or calendar as the "..." button beside the field.
    w.add(ControlKind::Spin, "?PostingFP").bind(klv::rt::ref(F.PostingFP)).pict("@n3").alert(Key::F2).place(236, 6, 34, 12);
    w.add(ControlKind::Button, "?PeriodLookup", "...").place(272, 6, 12, 12);
    w.add(ControlKind::String, "?PostingFPDesc").bind(klv::rt::ref(F.PostingFPDesc)).pict("@s30").place(290, 8, 140, 10);

    w.add(ControlKind::Check, "?SeparateChecksByJob", "Print Separate Checks by Job")
        .bind(klv::rt::ref(SeparateChecksByJob)).place(8, 24, 140, 12);
    w.add(ControlKind::Check, "?SeparateChecksBySub", "Print Subcontract Summary on Check Stub")
        .bind(klv::rt::ref(SeparateChecksBySub)).place(150, 24, 170, 12);
    w.add(ControlKind::Check, "?IncludeJobInfo", "Print Job Number and Name for Job Invoices")
        .bind(klv::rt::ref(IncludeJobInfo)).place(330, 24, 180, 12);

    w.add(ControlKind::Prompt, "?ACCOUNTFIELD:Prompt", "Checking Account").place(8, 42, 64, 10);
    w.add(ControlKind::Entry, "?ACCOUNTFIELD").bind(klv::rt::ref(ACCOUNTFIELD)).pict("@s10").alert(Key::F2).place(74, 40, 56, 12);
    w.add(ControlKind::Button, "?AccountLookup", "...").place(132, 40, 12, 12);
    w.add(ControlKind::Prompt, "?CheckDate:Prompt", "Check Date").place(150, 42, 44, 10);
    w.add(ControlKind::Entry, "?CheckDate").bind(klv::rt::ref(CheckDate)).pict("@d1").alert(Key::F2).place(196, 40, 56, 12);
    w.add(ControlKind::Button, "?CheckCalendar", "...").place(254, 40, 12, 12);
    w.add(ControlKind::Prompt, "?AccountBalance:Prompt", "Current Balance").place(274, 42, 60, 10);
    w.add(ControlKind::String, "?AccountBalance").bind(klv::rt::ref(F.AccountBalance)).pict("@n-17.2").place(336, 42, 70, 10);

    w.add(ControlKind::Prompt, "?FirstCheck:Prompt", "Number of First Check").place(8, 58, 82, 10);
    w.add(ControlKind::Entry, "?FirstCheck").bind(klv::rt::ref(FirstCheck)).pict("@n_15b").place(92, 56, 66, 12);
    w.add(ControlKind::Prompt, "?VoucherNumber:Prompt", "Number of First Voucher").place(166, 58, 86, 10);
    w.add(ControlKind::Entry, "?VoucherNumber").bind(klv::rt::ref(VoucherNumber)).pict("@n_9b").place(254, 56, 50, 12);
    w.add(ControlKind::Prompt, "?PrintHeight:Prompt", "Laser Print Height").place(312, 58, 66, 10);
    w.add(ControlKind::DropList, "?PrintHeight").bind(klv::rt::ref(PrintHeight)).choices("Highest|Higher|Normal|Lower|Lowest")
        .place(380, 56, 60, 12);

    w.add(ControlKind::Check, "?SelectVendor", "Print for Selected Vendors").bind(klv::rt::ref(SelectVendor)).place(8, 74, 120, 12);
    // The option owns the two radio buttons, and the value of the chosen one lands in VendorSort:
    // 1 sorts by name, 2 by ID. SortLists tests only for 1.
    auto& sort = w.add(ControlKind::Option, "?VendorSort", "Sort by").bind(klv::rt::ref(VendorSort)).place(376, 70, 202, 26);
    w.add(ControlKind::Radio, "?VendorSort:Name", "Vendor Name", &sort).place(384, 81, 80, 10).value = klv::rt::Value(1);
    w.add(ControlKind::Radio, "?VendorSort:ID", "Vendor ID", &sort).place(470, 81, 70, 10).value = klv::rt::Value(2);

    w.add(ControlKind::Prompt, "?AvailableList:Prompt", "Checks That Can Be Printed This Session").place(8, 100, 200, 10);
    auto& avail = w.add(ControlKind::List, "?AvailableList").list_format(kAvailableFormat).place(8, 112, 362, 190);
    avail.rows(klv::ui::queue_source(AvailableQueue));
    avail.icons = {"~Checkoff.ico", "~eft.ico"};
    // Drag and drop ids are crossed: rows from this list travel as FromList1, which the run list
    // accepts, and rows from the run list travel as FromList2, accepted here. TakeEvent compares
    // the same texts, so they must change together.
    avail.drag_id = "FromList1";
    avail.drop_ids = {"FromList2"};

    auto& group = w.add(ControlKind::Group, "?UserSelected", "User-Selected Checks").place(376, 100, 202, 222);
    w.add(ControlKind::Button, "?AddOne", ">", &group).place(380, 124, 20, 14);
    w.add(ControlKind::Button, "?RemoveOne", "<", &group).place(380, 142, 20, 14);
    w.add(ControlKind::Button, "?AddAll", ">>", &group).place(380, 160, 20, 14);
    w.add(ControlKind::Button, "?RemoveAll", "<<", &group).place(380, 178, 20, 14);
    w.add(ControlKind::Prompt, "?PayList:Prompt", "Vendors to Pay This Run", &group).place(404, 110, 120, 10);
    auto& pay = w.add(ControlKind::List, "?PayList", "", &group).list_format(kPayFormat).place(404, 122, 170, 180);
    pay.rows(klv::ui::queue_source(PayQueue));
    pay.drag_id = "FromList2";
    pay.drop_ids = {"FromList1"};
    w.add(ControlKind::String, "?TotalCheckAmounts2", "", &group).bind(klv::rt::ref(TotalCheckAmounts2))
        .pict("@n-17.2b").place(494, 306, 76, 10);

    // The y values of the totals and counts are only starting values. ArrangeRows places them
    // again as soon as ShowHandPayments runs during Init.
    w.add(ControlKind::Prompt, "?TotalCheckAmounts:Prompt", "Total Amount for All Checks:").place(180, 306, 110, 10);
    w.add(ControlKind::String, "?TotalCheckAmounts").bind(klv::rt::ref(TotalCheckAmounts)).pict("@n-17.2b").place(292, 306, 76, 10);
    w.add(ControlKind::Prompt, "?TotalChecks:Prompt", "Checks to be Printed:").place(8, 246, 80, 10);
    w.add(ControlKind::String, "?TotalChecks").bind(klv::rt::ref(F.TotalChecks)).pict("@n6").place(90, 246, 30, 10);
    w.add(ControlKind::Prompt, "?HighestNumber:Prompt", "Highest Check Number Needed:").place(126, 246, 112, 10);
    w.add(ControlKind::String, "?HighestNumber").bind(klv::rt::ref(F.HighestNumber)).pict("@n_15").place(240, 246, 66, 10);
    w.add(ControlKind::Prompt, "?TotalEFT:Prompt", "EFT Payments:").place(8, 260, 60, 10);
    w.add(ControlKind::String, "?TotalEFT").bind(klv::rt::ref(F.TotalEFT)).pict("@n6").place(90, 260, 30, 10);
    w.add(ControlKind::Check, "?IncludeEFTInCount", "Include EFT in Count").bind(klv::rt::ref(F.IncludeEFTInCount))
        .place(126, 258, 100, 12);

    w.add(ControlKind::Prompt, "?HandList:Prompt", "Hand Payments that Will Be Processed During Check Run").place(8, 276, 240, 10);
    auto& hand = w.add(ControlKind::List, "?HandList").list_format(kHandFormat).place(8, 288, 570, 50);
    hand.rows(klv::ui::queue_source(HandPaymentQueue));

    w.add(ControlKind::Button, "?PrintChecks", "&Print Checks").place(8, 346, 120, 16);
    w.add(ControlKind::Button, "?Preview", "Preview").place(132, 346, 50, 16);
    w.add(ControlKind::Button, "?Alignment", "Print &Alignment Check").place(186, 346, 90, 16);
    w.add(ControlKind::Button, "?Backup", "Backup Data Files").place(280, 346, 80, 16);
    w.add(ControlKind::Button, "?Training", "Training Video").place(364, 346, 70, 16);
    w.add(ControlKind::Button, "?Help", "&Help").place(476, 346, 48, 16);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").hot_key(Key::F10).place(528, 346, 50, 16);
    CancelControl = "?Cancel";
    w.place.width = 586;
    w.place.height = 368;
    // These hooks let code that holds only F work on the window. Each captures this, so none may
    // be called after the window object is destroyed.
    F.select = [this](std::string_view e) { w.select(std::string(e)); };
    F.redisplay = [this] { Redisplay(); };
    // Announcing comes last because its range is counted from the rebuilt lists.
    F.rebuild = [this] {
      BuildCheckRunQueue();
      BuildHandPaymentList();
      ShowHandPayments();
      AnnounceNumbers();
    };
    F.show_posted = [this] {
      // The posting moved the account's balance; the posting controller's buffers stay.
      const klv::abc::BufferGuard keep_user(USR);
      // ReadUser overwrites the USR buffer, and ReadBalance walks through GLF and GLBL. The three
      // guards therefore cover exactly the buffers this hook disturbs, and put them back when the
      // lambda ends.
      const klv::abc::BufferGuard keep_period(GLF);
      const klv::abc::BufferGuard keep_balance(GLBL);
      if (ReadUser() && USR.ViewBankBalance == 1) ReadBalance();
      ShowHandPayments();
      Redisplay();
    };
    ShowGroup();
  }

  // ---- routines ----
  bool ReadUser() {
    // The keyed reads in this class follow one pattern: clear the record buffer, fill in the key
    // field, then get by key, where 0 means found. On success the whole record is in the buffer,
    // here USR, for the caller to use.
    USERFILE.clear();
    USR.UserID = USERID;
    return USERFILE.get(USERFILE.KeyUserID) == 0;
  }

  void ReadNumbers() {
    // GLM is put back afterwards, so callers keep whatever account record they had loaded. The
    // account's next check number is only the starting point for FirstUnusedCheckNumber. An
    // unknown account sets both numbers to zero, so those of the previously chosen account do not
    // linger.
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = ACCOUNTFIELD;
    if (GLMASTER.get(GLMASTER.KeyAccount) == 0) {
      FirstCheck = FirstUnusedCheckNumber(klv::rt::Dec(GLM.NextCheckNo), clip(ACCOUNTFIELD.view()));
      VoucherNumber = GLM.NextVoucherNumber;
    } else {
      FirstCheck = 0;
      VoucherNumber = 0;
    }
  }

  // The numbers this window will take, announced from the time it shows its first number:
  // its first check and one number after it for each row of its lists (a check, or a
  // voucher printed on check stock after the checks). Another station's offer of the
  // account's next number passes over them. Not announced (a busy write lock): the window
  // works as before, its run publishing its numbers when it prints.
  void AnnounceNumbers() {
    const long long first = klv::rt::Dec(FirstCheck).to_int64();
    // With first check 1001, 12 rows available and 3 in the run, the range is 1001 to 1001 + 15 -
    // 1 = 1015. Empty lists count as one row, giving 1001 to 1001. A move between the lists leaves
    // the sum unchanged, so AfterMove has no need to announce again.
    const long long rows = static_cast<long long>(AvailableQueue.records() + PayQueue.records());
    (void)AnnounceCheckWindowNumbers(clip(ACCOUNTFIELD.view()), first, first + std::max(rows, 1LL) - 1);
  }

  // The balance of the checking account in the latest fiscal period.
  void ReadBalance() {
    // Goes through the fiscal periods from the highest down and takes the first that has a balance
    // record for the account. If the newest period has none, the one before it is tried, and so
    // on. With no record in any period the balance stays zero. GLF and GLBL are left changed, so a
    // caller that needs them must guard them.
    F.AccountBalance = 0;
    GLFISCAL.clear();
    if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodDown) != 0) return;
    while (GLFISCAL.next() == 0) {
      GLBAL.clear();
      GLBL.AccountNumber = ACCOUNTFIELD;
      GLBL.FiscalPeriod = GLF.FiscalPeriod;
      if (GLBAL.get(GLBAL.KeyAccountFP) == 0) {
        F.AccountBalance = GLBL.Balance;
        return;
      }
    }
  }

  void LoadCheckFormat() {
    // The company's format is the starting value, and the account's own format replaces it unless
    // that one is "Default". SYS must therefore be loaded first. For example, company "9085" with
    // account "Default" stays "9085" and shows the laser height, while account "Custom" hides the
    // height and disables the subcontract summary box.
    CheckFormat = SYS.CheckFormat;
    CheckFormFile = SYS.CheckFormFile;
    GLBANK.clear();
    GLBK.Account = ACCOUNTFIELD;
    if (GLBANK.get(GLBANK.KeyAccount) == 0) {
      // A blank format is stored as "Default", so the test below treats both alike. If the save
      // fails the user is told, but the value in the buffer still counts for this window.
      if (clip(GLBK.CheckFormat.view()).empty()) {
        GLBK.CheckFormat = "Default";
        if (GLBANK.put() != 0) klv::ui::message(klv::db::error() + " Saving GLBank");
      }
      if (clip(GLBK.CheckFormat.view()) != "Default") {
        CheckFormat = GLBK.CheckFormat;  // the account's own form file is the company's
      }
    }
    w.control("?SeparateChecksBySub").disabled = clip(CheckFormat.view()) == "Custom";
    const bool laser = LaserFormat(CheckFormat.view());
    w.control("?PrintHeight").hidden = !laser;
    w.control("?PrintHeight:Prompt").hidden = !laser;
    // The stored number is turned into its name because the drop list works with names. Release
    // searches for the number again from the chosen name. Without a laser format PrintHeight is
    // left as it was.
    if (laser) PrintHeight = std::string(PrintHeightName(SYS.LaserPrintHeight));
  }

  void ShowPostingPeriod() {
    // The guard matters because callers may have their own fiscal period in GLF. An unknown period
    // gives an empty description. A label "March" with status "L" shows as "March (LOCKED)"; this
    // only informs and does not refuse the period.
    const klv::abc::BufferGuard keep(GLF);
    GLFISCAL.clear();
    GLF.FiscalPeriod = F.PostingFP;
    if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp) != 0) {
      F.PostingFPDesc = "";
    } else {
      std::string s = clip(GLF.Label.view());
      if (clip(GLF.Status.view()) == "L") s += " (LOCKED)";
      if (clip(GLF.Status.view()) == "C") s += " (CLOSED)";
      F.PostingFPDesc = s;
    }
    w.display("?PostingFPDesc");
  }

  void SetPeriodRange() {
    // The first record in ascending order gives the low end of the spin, and the first in
    // descending order the high end. If a read fails, that end of the range stays as it was.
    const klv::abc::BufferGuard keep(GLF);
    auto& spin = w.control("?PostingFP");
    GLFISCAL.clear();
    if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0 && GLFISCAL.next() == 0) spin.range_low = klv::rt::Value(GLF.FiscalPeriod);
    GLFISCAL.clear();
    if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodDown) == 0 && GLFISCAL.next() == 0) spin.range_high = klv::rt::Value(GLF.FiscalPeriod);
  }

  // The two check lists are tall without hand payments; with them the lists are shorter
  // and the totals and counts move up above the hand-payment list.
  void ArrangeRows(bool hand) {
    // With hand payments the list is 112 high, so the totals sit at 112 + 112 + 4 = 228 and the
    // counts at 244 and 258, above the hand list's prompt at 276. Without them the totals sit at
    // 112 + 180 + 4 = 296. The run list starts 10 lower than the available list, so it is made 10
    // shorter to end level with it.
    const int list_h = hand ? 112 : 180;
    const int totals = 112 + list_h + 4;
    w.control("?AvailableList").height = list_h;
    w.control("?PayList").height = list_h - 10;
    w.control("?UserSelected").height = list_h + 32;
    for (const char* e : {"?TotalCheckAmounts:Prompt", "?TotalCheckAmounts", "?TotalCheckAmounts2"}) w.control(e).y = totals;
    for (const char* e : {"?TotalChecks:Prompt", "?TotalChecks", "?HighestNumber:Prompt", "?HighestNumber"})
      w.control(e).y = totals + 16;
    for (const char* e : {"?TotalEFT:Prompt", "?TotalEFT"}) w.control(e).y = totals + 30;
    w.control("?IncludeEFTInCount").y = totals + 28;
  }

  void ShowHandPayments() {
    const bool any = HandPaymentQueue.records() > 0;
    ArrangeRows(any);
    w.control("?HandList").hidden = !any;
    w.control("?HandList:Prompt").hidden = !any;
    if (any) w.control("?PrintChecks").text = "&Print Checks / Post Hand Payments";
    ColourHandPaymentList();
  }

  // While the run list is hidden the available list takes its room, with its total under
  // its right edge: a long vendor name beside a long co-payee then shows whole without a
  // sideways scroll.
  void ShowGroup() {
    // The group's right edge is at 376 + 202 = 578 and the available list's at 8 + 362 = 370. The
    // difference, 208, lets the widened list end where the group ended, and the total moves by the
    // same amount to stay under its edge.
    const bool shown = SelectVendor != 0;
    w.control("?UserSelected").hidden = !shown;
    const int widened = shown ? 0 : 208;
    w.control("?AvailableList").width = 362 + widened;
    w.control("?TotalCheckAmounts:Prompt").x = 180 + widened;
    w.control("?TotalCheckAmounts").x = 292 + widened;
  }

  // ADVISEPOSTING picks the behaviour. At 0 the activity is only announced. At 1 the company's
  // other users are flagged with a posting alert. At 2 their clearance is asked for when there are
  // any, and a refusal closes down and returns false, so Init stops before Open.
  bool Announce() {
    if (ADVISEPOSTING) klvmisc::WritePostingAlert("1");
    if (ADVISEPOSTING == 0) {
      klvmisc::AnnouncePosting(kActivity);
      return true;
    }
    klvmisc::AnnouncePosting(kActivity, ADVISEPOSTING == 2 ? 9 : 1);
    bool others = false;
    // Positions are collected first and the records are read again one by one afterwards, so the
    // writes do not happen in the middle of the sequential read.
    std::vector<klv::db::Position> rows;
    NETUSER.clear();
    if (NETUSER.set() == 0)
      while (NETUSER.next() == 0)
        if (NET.CompanyID == COMPANYID && !(NET.UserID == USERID)) rows.push_back(NETUSER.position());
    for (const auto& at : rows) {
      // A record that can no longer be read, such as that of a user who has left since, is skipped
      // and does not count as another user.
      if (NETUSER.get(at) != 0) continue;
      others = true;
      if (ADVISEPOSTING == 1) {
        NET.PostingAlert = 1;
        if (NETUSER.put() != 0) klv::ui::message(klv::db::error() + " Saving NetUser");
      }
    }
    if (ADVISEPOSTING == 2 && others) {
      // Cleared first so that a permission granted earlier cannot pass for an answer to this
      // request.
      PERMISSIONGRANTED = 0;
      klvmisc::GETPOSTINGCLEARANCE();
      if (PERMISSIONGRANTED == 0) {
        CloseDown();
        return false;
      }
    }
    return true;
  }

  void Redisplay() {
    ColourAvailableList();
    ColourPayList();
    ColourHandPaymentList();
    w.display();
  }

  // ---- moves between the lists ----
  void SortLists() {
    // Sorts the two check lists only. Hand payments never move between lists, so they are sorted
    // just when the sort choice itself changes.
    if (VendorSort == 1)
      PayQueue.sort(klv::rt::by(&PayRow::PayVendorName));
    else
      PayQueue.sort(klv::rt::by(&PayRow::PayVendorID));
    SortAvailableQueue();
  }

  void AddToRun(klv::rt::Long i) {
    // Rows are counted from 1. The row is copied before it is deleted, because the amount is still
    // needed for the totals. TotalCheckAmounts covers only what remains available: from 5,000 and
    // 0, moving a check of 1,200 gives 3,800 and 1,200. Sorting and redrawing are left to
    // AfterMove.
    const AvailableRow a = AvailableQueue.at(i);
    PayQueue.buf = PayRowOf(a);
    PayQueue.add();
    AvailableQueue.get(i);
    AvailableQueue.del();
    TotalCheckAmounts -= a.AVAmount;
    TotalCheckAmounts2 += a.AVAmount;
  }

  void RemoveFromRun(klv::rt::Long i) {
    // The mirror of AddToRun. AvailableRowOf gets only the pay row, so details of the available
    // row that must survive a round trip have to travel in PayRow. Both totals change by the same
    // amount, which keeps their sum constant.
    const PayRow p = PayQueue.at(i);
    AvailableQueue.buf = AvailableRowOf(p);
    AvailableQueue.add();
    PayQueue.get(i);
    PayQueue.del();
    TotalCheckAmounts2 -= p.PayAmount;
    TotalCheckAmounts += p.PayAmount;
  }

  void AfterMove() {
    // Moved rows are added without regard to order, so sorting comes before the totals and the
    // redraw. A bulk move calls this once at the end and not after each row.
    SortLists();
    UpdateRunTotals(F);
    Redisplay();
  }

  void AddHighlighted() {
    const long row = w.control("?AvailableList").selected;
    // This covers no highlight, an empty list and a highlight left beyond the end after rows were
    // removed.
    if (row < 1 || row > AvailableQueue.records()) return;
    AddToRun(static_cast<klv::rt::Long>(row));
    AfterMove();
  }

  void RemoveHighlighted() {
    const long row = w.control("?PayList").selected;
    if (row < 1 || row > PayQueue.records()) return;
    RemoveFromRun(static_cast<klv::rt::Long>(row));
    AfterMove();
  }

  // Takes the last row each time, so no remaining row changes its index, and the loop ends because
  // each pass removes one row from the available list.
  void AddEvery() {
    while (AvailableQueue.records() > 0) AddToRun(AvailableQueue.records());
    AfterMove();
  }

  void RemoveEvery() {
    while (PayQueue.records() > 0) RemoveFromRun(PayQueue.records());
    AfterMove();
  }

  // ---- events ----
  Level TakeAccepted() override {
    // Each control handled here ends with Notify, and everything else goes on to the base class.
    // The run, preview and alignment branches call update first, so that an entry still being
    // edited reaches its variable before it is used.
    const std::string f(w.field());
    if (f == "?PrintChecks") {
      w.update();
      const RunEnd end = RunChecks(F);
      // Both of these ends close the window, and the response is "completed" even for NotPosted.
      // After any other end the window stays open, and since the run may have changed the first
      // number or the rows through F, the range is announced again.
      if (end == RunEnd::Posted || end == RunEnd::NotPosted) {
        Response = klv::ui::RequestCompleted;
        w.post(Event::CloseWindow);
      } else {
        AnnounceNumbers();
      }
      Redisplay();
      return Level::Notify;
    }
    if (f == "?Preview") {
      w.update();
      PreviewChecks(F);
      Redisplay();
      return Level::Notify;
    }
    if (f == "?Alignment") {
      w.update();
      PrintAlignmentCheckRun(F);
      Redisplay();
      return Level::Notify;
    }
    // Accepting a row in the available list moves it only while the run list is shown. The run
    // list needs no such test, as it is hidden in the other case.
    if (f == "?AddOne" || (f == "?AvailableList" && SelectVendor)) {
      AddHighlighted();
      return Level::Notify;
    }
    if (f == "?RemoveOne" || f == "?PayList") {
      RemoveHighlighted();
      return Level::Notify;
    }
    if (f == "?AddAll") {
      AddEvery();
      return Level::Notify;
    }
    if (f == "?RemoveAll") {
      RemoveEvery();
      return Level::Notify;
    }
    if (f == "?FirstCheck") {
      // The test may set the number back to zero, so the announcement and the highest number
      // needed are worked out after it.
      TestCheckNumber();
      AnnounceNumbers();
      UpdateRunTotals(F);
      return Level::Notify;
    }
    if (f == "?PostingFP") {
      ShowPostingPeriod();
      return Level::Notify;
    }
    if (f == "?PeriodLookup") {
      LookupPeriod();
      return Level::Notify;
    }
    if (f == "?ACCOUNTFIELD") {
      AccountAccepted(false);
      return Level::Notify;
    }
    if (f == "?AccountLookup") {
      AccountAccepted(true);
      return Level::Notify;
    }
    if (f == "?OffsetCalendar" || f == "?CheckCalendar") {
      klv::rt::Date& d = f == "?OffsetCalendar" ? OFFSETDATE : CheckDate;
      // The calendar works on a copy, so leaving it without a choice keeps the date as it was.
      klv::rt::Date pick = d;
      if (klv::ui::calendar(pick, "Select a Date")) d = pick;
      w.display();
      return Level::Notify;
    }
    if (f == "?SeparateChecksByJob" || f == "?SeparateChecksBySub") {
      BuildCheckRunQueue();
      UpdateRunTotals(F);
      Redisplay();
      return Level::Notify;
    }
    if (f == "?SelectVendor") {
      // Unticking sends every chosen row back before the run list is hidden. Otherwise those
      // checks would stay in a list nobody can see and be missing from the available total.
      if (!SelectVendor) RemoveEvery();
      ShowGroup();
      UpdateRunTotals(F);
      Redisplay();
      return Level::Notify;
    }
    if (f == "?IncludeEFTInCount") {
      UpdateRunTotals(F);
      return Level::Notify;
    }
    if (f == "?VendorSort") {
      SortLists();
      if (VendorSort == 1)
        HandPaymentQueue.sort(klv::rt::by(&HandPaymentRow::HCVendorName));
      else
        HandPaymentQueue.sort(klv::rt::by(&HandPaymentRow::HCVendorID));
      Redisplay();
      return Level::Notify;
    }
    if (f == "?Backup") {
      klvmisc::PREPOSTBACKUP();
      return Level::Notify;
    }
    if (f == "?Training") {
      klvmisc::PLAYTRAINING("APChecks");
      return Level::Notify;
    }
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeNewSelection() override {
    // Stepping the spin does not by itself fill the variable, so this one field is updated first
    // and the description then follows the period on screen.
    if (w.field() == "?PostingFP") {
      w.update("?PostingFP");
      ShowPostingPeriod();
    }
    return WindowManager::TakeNewSelection();
  }

  Level TakeEvent() override {
    const Event e = w.event();
    const std::string f(w.field());
    if (e == Event::Drop) {
      // The row that moves is the highlighted one in the source list; the drop only says which
      // way. The target and the drag id are both tested, so a drop from anywhere else does
      // nothing.
      if (f == "?PayList" && w.drop_id() == "FromList1") AddHighlighted();
      if (f == "?AvailableList" && w.drop_id() == "FromList2") RemoveHighlighted();
      return Level::Notify;
    }
    if (e == Event::AlertKey && w.keycode() == Key::F2) {
      if (f == "?PostingFP") LookupPeriod();
      if (f == "?ACCOUNTFIELD") AccountAccepted(true);
      if (f == "?OFFSETDATE" || f == "?CheckDate") {
        klv::rt::Date& d = f == "?OFFSETDATE" ? OFFSETDATE : CheckDate;
        klv::rt::Date pick = d;
        if (klv::ui::calendar(pick, "Select a Date")) d = pick;
        w.display();
      }
      return Level::Notify;
    }
    return WindowManager::TakeEvent();
  }

  void TestCheckNumber() {
    // Zero means no number was given, so there is nothing to look up. Otherwise the postings are
    // read from this number on until the number changes. The same number on another account is
    // passed over, and the first one on this account is enough to warn.
    if (FirstCheck == 0) return;
    const std::string number = std::to_string(klv::rt::Dec(FirstCheck).to_int64());
    const klv::abc::BufferGuard keep(GLT);
    GLTRANS.clear();
    GLT.CheckNo = number;
    bool posted = false;
    if (GLTRANS.set(GLTRANS.KeyCheckNo, GLTRANS.KeyCheckNo) == 0)
      while (GLTRANS.next() == 0) {
        const std::string c = clip(GLT.CheckNo.view());
        if (c != number) break;
        if (GLT.AccountNumber == ACCOUNTFIELD) {
          posted = true;
          break;
        }
      }
    if (!posted) return;
    // No is the default button, and any answer but Yes clears the number and returns the focus to
    // the field, so the number must be entered afresh.
    if (klv::ui::message("Check Number " + number + " for account " + clip(ACCOUNTFIELD.view()) +
                             " has already been posted.  Are you sure you want to use this check number?",
                         "Duplicate Check Number Warning", MessageIcon::Exclamation, "&Yes|&No", 2) != 1) {
      FirstCheck = 0;
      w.display("?FirstCheck");
      w.select("?FirstCheck");
    }
  }

  void LookupPeriod() {
    // GLF carries the period both ways: the browse is called with the present period in it, and
    // the chosen one is read from it afterwards. That is why no guard is used here. Without a
    // choice PostingFP stays unchanged.
    GLFISCAL.clear();
    GLF.FiscalPeriod = F.PostingFP;
    GLOBALREQUEST = 4;
    klvgl::BROWSEGLFISCAL();
    if (GLOBALRESPONSE == 1) {
      F.PostingFP = GLF.FiscalPeriod;
      w.display("?PostingFP");
      ShowPostingPeriod();
    }
  }

  void AccountAccepted(bool lookup) {
    // A typed account that exists is taken at once; an unknown one, or a call with lookup set,
    // opens the browse. The guard covers only the first check, because after the browse the chosen
    // account is read from GLM.
    bool known = false;
    if (!lookup) {
      const klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLM.Account = ACCOUNTFIELD;
      known = GLMASTER.get(GLMASTER.KeyAccount) == 0;
    }
    if (!known) {
      if (ReadOnly()) return;
      GLMASTER.clear();
      GLM.Account = ACCOUNTFIELD;
      GLOBALREQUEST = klv::ui::SelectRecord;
      klvgl::BROWSEGLMASTER();
      if (GLOBALRESPONSE != klv::ui::RequestCompleted) {
        w.select("?ACCOUNTFIELD");
        return;
      }
      ACCOUNTFIELD = GLM.Account;
    }
    // Everything that hangs on the account is renewed here in order: the balance, the numbers,
    // their announcement, and then the totals, which depend on the first number.
    ReadUser();
    if (USR.ViewBankBalance == 1) ReadBalance();
    ReadNumbers();
    AnnounceNumbers();
    UpdateRunTotals(F);
    // LoadCheckFormat starts from the SYS values, so the settings record is read again before it
    // is called.
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0) (void)SYSTEMS.next();
    LoadCheckFormat();
    w.display();
  }

  bool ReadOnly() const { return false; }

  // ---- closing ----
  Level TakeWindowEvent() override {
    if ((w.event() == Event::CloseWindow || w.event() == Event::CloseDown) && !Closing) {
      Closing = true;
      Release();
    }
    return WindowManager::TakeWindowEvent();
  }

  void Release() {
    // Every mark this window gave out, those of the run list too, and the numbers it
    // announced. The company's check run stays held until the window is gone (CheckOptions).
    ReleaseRunMarks();
    ReleaseCheckWindowNumbers();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
      // Starts from the stored height, so a PrintHeight that matches none of the five names
      // changes nothing. The record is written only when the number differs: stored 2 with the
      // name for 3 chosen saves 3, while the name for 2 saves nothing.
      int height = SYS.LaserPrintHeight;
      const std::string h = clip(PrintHeight.view());
      for (int i = 0; i <= 4; ++i)
        if (PrintHeightName(i) == h) height = i;
      if (SYS.LaserPrintHeight != height &&
          klv::db::put_afresh(SYSTEMS, [height] { SYS.LaserPrintHeight = static_cast<klv::rt::Byte>(height); }) != 0)
        klv::ui::message(klv::db::error() + " Saving Systems");
    }
    const std::string ini = (std::filesystem::path(INIPATH.clipped()) / "Kelvora.ini").string();
    klv::rt::putini("Brintacor Kelvora", "IncludeJobInfoOnCheckStubs", IncludeJobInfo ? "1" : "0", ini);
    // Takes back what Announce set: the user's own posting state and the alerts of the company's
    // other users, then the general alert. As there, positions are collected before the records
    // are written.
    if (ADVISEPOSTING) {
      std::vector<klv::db::Position> rows;
      NETUSER.clear();
      if (NETUSER.set() == 0)
        while (NETUSER.next() == 0)
          if (NET.CompanyID == COMPANYID) rows.push_back(NETUSER.position());
      for (const auto& at : rows) {
        if (NETUSER.get(at) != 0) continue;
        if (NET.UserID == USERID)
          NET.PostingState = 0;
        else
          NET.PostingAlert = 0;
        if (NETUSER.put() != 0) klv::ui::message(klv::db::error() + " Saving NetUser");
      }
      klvmisc::WritePostingAlert("0");
    }
    // Stands outside the condition because Announce calls AnnouncePosting for every ADVISEPOSTING
    // setting.
    klvmisc::ReleasePosting();
  }

  void CloseDown() {
    // Used when clearance is refused during Init, before the window is opened and so before a
    // close event could do this work.
    Closing = true;
    Release();
  }

  Level Kill() override {
    // Covers an ending in which no close event came through TakeWindowEvent, so the marks and
    // announcements are still given back.
    if (!Closing) {
      Closing = true;
      Release();
    }
    return WindowManager::Kill();
  }
};

}  // namespace

void CheckOptions() {
  // Two conditions must hold before the window is built: no such window open already, and the
  // check run lock obtained. Each refusal reports RequestCancelled to the caller.
  if (!BeginCheckWindow()) {
    klv::ui::message("The check printing window is already open.|Finish or close that check run first.",
                     "Check Printing", MessageIcon::Exclamation);
    GLOBALRESPONSE = klv::ui::RequestCancelled;
    return;
  }
  // Another station's check run open: told, and the window opens once it ends (or not).
  if (!TakeCheckRunLock()) {
    GLOBALRESPONSE = klv::ui::RequestCancelled;
    return;
  }
  // The run is let go once the window is gone, after all it gave back as it closed.
  struct Ended {
    // Declaring a copy constructor, even a deleted one, removes the implicit default constructor,
    // so it is asked for by name. With copying ruled out, EndCheckWindow runs once for this
    // object.
    Ended() = default;
    Ended(const Ended&) = delete;
    Ended& operator=(const Ended&) = delete;
    ~Ended() { EndCheckWindow(); }
  } const ended;
  // Must stay declared after ended. Locals are destroyed in reverse order, so the window goes
  // first and EndCheckWindow follows, also when an exception leaves Run.
  CheckWindow window;
  GLOBALRESPONSE = window.Run();
}

}  // namespace klvap
