// "Create a Lien Waiver from a Previous Payment": the recent job payments grouped by check,
// paid date, vendor and job (checks that have a waiver left out), the list loaded as the
// cut-off date moves, the header sorts on the queue list, and the chosen row written as a
// waiver of an earlier run.
#include "klvap/liens/LookupAPLien.hpp"

#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/queue.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using klv::rt::by;
using klv::rt::by_desc;

// A payment row: one check, paid date, vendor and job. The columns show the first seven
// fields; the rest rides along for the waiver.
struct PaymentRow {
  klv::rt::ULong VendorID = 0;
  klv::rt::Text<50> VendorName{};
  klv::rt::Text<20> CheckNo{};
  klv::rt::Long PaidDate = 0;
  klv::rt::Decimal<21, 2> Amount{};
  klv::rt::Text<10> JobID{};
  klv::rt::Text<50> JobName{};
  klv::rt::Text<14> CostCode{};
  klv::rt::Text<50> CoPayee{};
  klv::rt::Long CutoffDate = 0;
  klv::rt::Long RowNo = 0;
  KLV_QUEUE_FIELDS(&PaymentRow::VendorID, &PaymentRow::VendorName, &PaymentRow::CheckNo, &PaymentRow::PaidDate,
                   &PaymentRow::Amount, &PaymentRow::JobID, &PaymentRow::JobName, &PaymentRow::CostCode,
                   &PaymentRow::CoPayee, &PaymentRow::CutoffDate, &PaymentRow::RowNo)
};

constexpr const char* kFormat =
    "[40R(2)|M*~ID~L(1)@n_7@120L(2)|M*~Name~L(1)@s50@](160)|~Vendor~L(1)"
    "70L(2)|M*~Check #~L(1)@s20@50L(2)|M*~Date~L(1)@d01b@60R(2)|M*~Amount~L(1)@n-21.2@"
    "50L(2)|M*~Job ID~L(1)@s10@160L(2)|M*~Job Name~L(1)@s50@";

// Whether a waiver is on file for check `check` (a card payment's "Card" never counts).
bool HasWaiver(const std::string& check) {
  if (check == "Card") return false;
  APLIEN.clear();
  APLW.CheckNumber = check;
  return APLIEN.set(APLIEN.KeyCheck, APLIEN.KeyCheck) == 0 && APLIEN.next() == 0 && clip(APLW.CheckNumber) == check;
}

struct LookupWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Create a Lien Waiver from a Previous Payment"};
  klv::rt::Queue<PaymentRow> Payments;
  klv::abc::QueueList<PaymentRow> List{Payments};
  klv::rt::Long LOC_CutoffDate = 0;
  klv::rt::Long CoveredSince = 0;  // the earliest paid date the list holds payments from
  klv::rt::Long NextRowNo = 0;

  LookupWindow() : klv::abc::WindowManager(w) {}

  void build() {
    w.help = "LookupAPLien";
    auto& list = w.add(ControlKind::List, "?PaymentList").list_format(kFormat).place(6, 6, 548, 180);
    List.Attach(list);
    // A header click sorts by the column (then the paid date, newest first, where the
    // column leaves ties); Shift+click by the paid date alone, newest first, marked on Date.
    const auto newest = by_desc(&PaymentRow::PaidDate);
    List.SetSortColumn(1, &PaymentRow::VendorID, newest);
    List.SetSortColumn(2, &PaymentRow::VendorName, newest);
    List.SetSortColumn(3, &PaymentRow::CheckNo);
    List.SetSortColumn(4, &PaymentRow::PaidDate);
    List.SetSortColumn(5, &PaymentRow::Amount);
    List.SetSortColumn(6, &PaymentRow::JobID, newest);
    List.SetSortColumn(7, &PaymentRow::JobName, newest);
    List.SetOwnOrder(newest);
    List.SetOwnOrderMark(4, true);
    List.SetRowKey(&PaymentRow::RowNo);
    List.SetRowColours([](const PaymentRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 0) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    w.add(ControlKind::Button, "?Select", "&Select").make_default().place(6, 192, 46, 14);
    w.add(ControlKind::Button, "?Close", "&Close").place(56, 192, 46, 14);
    w.add(ControlKind::Prompt, "?LOC:CutoffDate:Prompt", "Payments issued since").place(370, 194, 80, 10);
    w.add(ControlKind::Entry, "?LOC:CutoffDate").bind(klv::rt::ref(LOC_CutoffDate)).pict("@d01b").place(452, 193, 60, 11);
    auto& cal = w.add(ControlKind::Button, "?Calendar", "");
    cal.icon = "calendar.ico";
    cal.tip = "Select a Date";
    cal.place(516, 191, 16, 14);
    w.control("?LOC:CutoffDate").alert(Key::F2);
    for (int k : klvmisc::DateKeys()) w.control("?LOC:CutoffDate").alert(k);
    w.place.width = 560;
    w.place.height = 212;
    window = &w;
  }

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "LookupAPLien";
    build();
    OpenRelated(APLIEN);
    OpenFile(APINVPMT);
    OpenFile(APINV);
    OpenFile(APVENDOR);
    OpenFile(JCHEADER);
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    SavePosition = PRESERVEWINDOWLOCATIONS != 0;
    const klv::rt::Long today = klv::rt::today();
    LOC_CutoffDate = today - 360;
    CoveredSince = today + 360;
    Load();
    Open();
    return Level::Benign;
  }

  // The row of this check, paid date, vendor and job; 0 when there is none.
  long FindRow(const std::string& check, klv::rt::Long paid, klv::rt::ULong vendor, const std::string& job) const {
    for (long i = 1; i <= Payments.records(); ++i) {
      const PaymentRow& r = std::as_const(Payments).at(i);
      if (r.PaidDate == paid && r.VendorID == vendor && clip(r.CheckNo) == check && clip(r.JobID) == job) return i;
    }
    return 0;
  }

  // Reads the payments of [from, to) into the list.
  void Read(klv::rt::Long from, klv::rt::Long to) {
    klv::rt::Bindings::Scope scope;
    auto& names = klv::rt::Bindings::current();
    names.bind("LienLoadFrom", klv::rt::ref(from));
    names.bind("LienLoadTo", klv::rt::ref(to));
    klv::db::View view(APINVPMT);
    view.join(APINV, APINV.KeyInvoiceID, {"APIP:InvoiceID"});
    view.join(APVENDOR, APVENDOR.KeyVendorID, {"APIP:VendorID"});
    view.order(APINVPMT.KeyRecordID);
    view.filter("UPPER(APIP:JobID) <> '' and APIP:PaidDate >= LienLoadFrom and APIP:PaidDate < LienLoadTo");
    view.page_size(100);
    if (view.open() != 0) return;
    while (view.next() == 0) {
      const std::string check = clip(APIP.CheckNo);
      if (HasWaiver(check)) continue;
      const std::string job = clip(APIP.JobID);
      const klv::rt::ULong vendor = APV.VendorID;
      if (const long at = FindRow(check, APIP.PaidDate, vendor, job); at != 0) {
        PaymentRow& r = Payments.at(at);
        r.Amount = r.Amount.dec() + APIP.AmountPaid.dec() + APIP.RetentionPaid.dec();
        if (API.InvoiceDate > r.CutoffDate) r.CutoffDate = API.InvoiceDate;
        continue;
      }
      const std::string vendorName = clip(APV.VendorName);
      const klv::rt::Long copayee = APIP.CoPayee;
      const klv::rt::Long invoiceDate = API.InvoiceDate;
      const std::string costCode = clip(API.CostCode);
      JCHEADER.clear();
      JCH.JobID = job;
      if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCH.JobName = "";
      Payments.clear();
      auto& b = Payments.buf;
      b.VendorID = vendor;
      b.VendorName = vendorName;
      b.CheckNo = check;
      b.PaidDate = APIP.PaidDate;
      // What the check paid: a release of retention is paid too, as the check run's waivers count it.
      b.Amount = APIP.AmountPaid.dec() + APIP.RetentionPaid.dec();
      b.JobID = job;
      b.JobName = JCH.JobName;
      b.CostCode = costCode;
      b.CutoffDate = invoiceDate;
      b.RowNo = ++NextRowNo;
      if (copayee != 0) {
        // The co-payee is read apart from the view's vendor, whose buffer the view fills.
        const klv::abc::BufferGuard keep(APV);
        APVENDOR.clear();
        APV.VendorID = static_cast<klv::rt::ULong>(copayee);
        b.CoPayee = APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName) : std::string();
      }
      Payments.add();
    }
    view.close();
  }

  // Brings the list to LOC:CutoffDate: a later date drops rows, an earlier one reads only
  // the span not yet covered.
  void Load() {
    klv::ui::WaitCursor busy;
    if (LOC_CutoffDate > CoveredSince) {
      for (long i = Payments.records(); i >= 1; --i)
        if (std::as_const(Payments).at(i).PaidDate < LOC_CutoffDate) {
          Payments.get(i);
          Payments.del();
        }
    } else if (LOC_CutoffDate < CoveredSince) {
      Read(LOC_CutoffDate, CoveredSince);
      Payments.sort(by_desc(&PaymentRow::PaidDate), by(&PaymentRow::CheckNo));
      w.control("?PaymentList").selected = Payments.records() > 0 ? 1 : 0;
    }
    CoveredSince = LOC_CutoffDate;
    if (w.is_open()) w.display();
  }

  // The highlighted row becomes a waiver of an earlier run; the window closes.
  void Select() {
    const long row = w.control("?PaymentList").selected;
    if (row < 1 || row > Payments.records()) return;
    const PaymentRow r = std::as_const(Payments).at(row);
    const std::string check = clip(r.CheckNo);
    // The look for a waiver of the check is made again inside the insert's transaction,
    // under the check's lock: one made at another station since the list was read is not
    // made twice.
    klv::db::Transaction tx;
    (void)tx.begin(5, {&APLIEN});
    if (tx.owns() && klvmisc::HoldLienWaiverCheckLock(check) != 0) {
      tx.rollback();
      klv::ui::message("The lien waivers of check " + check +
                           " are being written at another station.|No waiver was made: try again in a moment.",
                       "Waiver Not Made", MessageIcon::Exclamation);
      return;
    }
    if (HasWaiver(check)) {
      tx.rollback();
      klv::ui::message("A lien waiver for check " + check +
                           " was made at another station since the list was read.|No second waiver was made.",
                       "Waiver Not Made", MessageIcon::Exclamation);
      Payments.get(row);
      Payments.del();
      if (w.is_open()) w.display();
      return;
    }
    APLIEN.clear();
    if (klv::abc::access(APLIEN).PrimeRecord() != Level::Benign) return;
    APLW.VendorID = r.VendorID;
    APLW.CheckNumber = r.CheckNo;
    APLW.Amount = r.Amount.dec();
    APLW.CheckDate = r.PaidDate;
    APLW.CutoffDate = r.CutoffDate;
    APLW.JobID = r.JobID;
    APLW.CostCode = r.CostCode;
    APLW.CurrentRun = 0;
    APLW.CoPayee = r.CoPayee;
    // Its errors are told by the file manager.
    if (klv::abc::access(APLIEN).Insert() != Level::Benign || tx.commit() != 0) return;
    Response = RequestCompleted;
    w.post(Event::CloseWindow);
  }

  Level TakeEvent() override {
    if (w.event() == Event::HeaderPressed && w.field() == "?PaymentList") {
      klv::ui::WaitCursor busy;
      (void)List.TakeEvent(w);
      return Level::Notify;
    }
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Select" || f == "?PaymentList") {
      Select();
      return Level::Notify;
    }
    if (f == "?Close") {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?LOC:CutoffDate") {
      Load();
      return Level::Notify;
    }
    if (f == "?Calendar") {
      w.update();
      klv::rt::Date pick = LOC_CutoffDate;
      if (klv::ui::calendar(pick, "Select a Date")) {
        LOC_CutoffDate = pick;
        w.display("?LOC:CutoffDate");
        Load();
      }
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.field() == "?LOC:CutoffDate") {
      const int k = w.keycode();
      if (k == Key::F2) {
        w.post(Event::Accepted, "?Calendar");
        return Level::Notify;
      }
      if (klvmisc::IsDateKey(k)) {
        w.update("?LOC:CutoffDate");
        LOC_CutoffDate = klvmisc::EDITDATE(LOC_CutoffDate, k);
        w.display("?LOC:CutoffDate");
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void LookupAPLien() {
  LookupWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
