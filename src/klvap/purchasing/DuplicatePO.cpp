// The window "Duplicate Purchase Order" and the browse's duplicate action: the proposal of
// the copy's number and dates, the confirmation, and the copy with its lines written and
// booked in one transaction.
#include "klvap/purchasing/DuplicatePO.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/DateEntries.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
namespace pm = purchasing;

constexpr DateEntryButton kDuplicateDates[] = {{"?MOD:IssueDate", "?PopCalendar"},
                                      {"?MOD:DeliverAfterDate", "?PopCalendar:2"},
                                      {"?MOD:DeliveryDate", "?PopCalendar:3"},
                                      {"?MOD:DeadlineDate", "?PopCalendar:4"}};

struct OptionalDate {
  const char* group;
  const char* prompt_equate;
  const char* prompt;
  const char* original;  // the original order's date
  klv::rt::Long POMASTER_Record::*field;
};
constexpr OptionalDate kOptionalDates[] = {
    {"?AcceptDateGroup", "?Prompt4", "Accept Date", "?POM:DeliverAfterDate", &POMASTER_Record::DeliverAfterDate},
    {"?DeliveryDateGroup", "?Prompt5", "Delivery Date", "?POM:DeliveryDate", &POMASTER_Record::DeliveryDate},
    {"?DeadlineDateGroup", "?Prompt6", "Deadline Date", "?POM:DeadlineDate", &POMASTER_Record::DeadlineDate}};

klv::rt::Long& duplicate_date_of(std::string_view entry) {
  if (entry == "?MOD:DeliverAfterDate") return pm::MOD::DeliverAfterDate;
  if (entry == "?MOD:DeliveryDate") return pm::MOD::DeliveryDate;
  if (entry == "?MOD:DeadlineDate") return pm::MOD::DeadlineDate;
  return pm::MOD::IssueDate;
}


struct DuplicateWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Duplicate Purchase Order"};
  klv::rt::Text<70> VendorNameNum{};
  KeyboardNavigator nav;

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"DuplicatePO", "DuplicatePO", "po.ico"});
    OpenFile(APVENDOR);
    OpenFile(POMASTER);
    {
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
        APVENDOR.clear();
        APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
      }
      VendorNameNum = ("(" + std::to_string(APV.VendorID) + ") " + clip(APV.VendorName)).substr(0, 70);
    }
    Build();
    w.control("?AcceptDateGroup").hidden = pm::MOD::ShowAcceptDate != 1;
    w.control("?DeliveryDateGroup").hidden = pm::MOD::ShowDeliveryDate != 1;
    w.control("?DeadlineDateGroup").hidden = pm::MOD::ShowDeadlineDate != 1;
    w.control("?MOD:PONumber").disabled = !pm::MayChangePONumber();
    EasyAutoEntry().Register(w, "?MOD:PONumber", "DuplicatePO");
    Open();
    // Enter and the arrows move on as Tab does; Proceed is left out of the chain.
    nav.ExcludeControl(w.control("?Proceed").number());
    nav.SetAlerts(0);
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (nav.TakeEvent()) return Level::Benign;
    return WindowManager::TakeEvent();
  }

  void Build() {
    w.add(ControlKind::Prompt, "?Prompt1",
          "This will create a new, unreconciled purchase order that is an exact duplicate of the highlighted purchase "
          "order.")
        .place(8, 6, 300, 20);
    w.add(ControlKind::String, "?VendorNameNum").bind(klv::rt::ref(VendorNameNum)).pict("@s70").place(50, 30, 250, 10);
    w.add(ControlKind::Prompt, "?Prompt2", "Vendor:").place(8, 30, 40, 10);
    w.add(ControlKind::Prompt, "?Prompt7", "Original Purchase Order").place(70, 46, 100, 10);
    w.add(ControlKind::Prompt, "?Prompt8", "New Purchase Order").place(180, 46, 100, 10);
    w.add(ControlKind::Prompt, "?Prompt9", "PO Number").place(8, 60, 60, 10);
    w.add(ControlKind::String, "?POM:PONumber").bind(klv::rt::ref(POM.PONumber)).pict("@s15").place(70, 60, 100, 10);
    w.add(ControlKind::Entry, "?MOD:PONumber").bind(klv::rt::ref(pm::MOD::PONumber)).pict("@s15").place(180, 58, 80, 12);
    w.add(ControlKind::Prompt, "?Prompt3", "Issue Date").place(8, 76, 60, 10);
    w.add(ControlKind::String, "?POM:IssueDate").bind(klv::rt::ref(POM.IssueDate)).pict("@d1b").place(70, 76, 100, 10);
    DateEntry(kDuplicateDates[0], nullptr, 74);
    // The three optional dates, a group each, 16 apart: the prompt, the original's date and
    // the new order's entry with its calendar button.
    int y = 90;
    for (std::size_t i = 0; i < std::size(kOptionalDates); ++i, y += 16) {
      const OptionalDate& d = kOptionalDates[i];
      auto* group = &w.add(ControlKind::Group, d.group).place(0, y, 310, 16);
      w.add(ControlKind::Prompt, d.prompt_equate, d.prompt, group).place(8, y + 2, 60, 10);
      w.add(ControlKind::String, d.original, "", group)
          .bind(klv::rt::ref(POM.*d.field))
          .pict("@d1b")
          .place(70, y + 2, 100, 10);
      DateEntry(kDuplicateDates[i + 1], group, y);
    }
    w.add(ControlKind::Button, "?Proceed", "&Proceed").make_default().place(180, 142, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").cancels = true;
    w.control("?Cancel").place(234, 142, 50, 14);
    auto& pop = w.add(ControlKind::Button, "?PopCalendar").tip_text("Select a Date").place(264, 74, 14, 12);
    pop.icon = "calendar.ico";
    w.place.width = 316;
    w.place.height = 162;
  }

  // The new order's date entry; in a group, its calendar button beside it (the issue date's
  // comes last, after the buttons).
  void DateEntry(const DateEntryButton& d, klv::ui::Control* parent, int y) {
    auto& e = w.add(ControlKind::Entry, d.entry, "", parent)
                  .bind(klv::rt::ref(duplicate_date_of(d.entry)))
                  .pict("@d1b")
                  .place(180, y, 80, 12);
    for (int k : klvmisc::DateKeys()) e.alert(k);
    e.alert(Key::F2);
    if (parent)
      w.add(ControlKind::Button, d.calendar, "", parent).tip_text("Select a Date").place(264, y, 14, 12).icon =
          "calendar.ico";
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?Proceed") {
      w.update();
      pm::MOD::DuplicateConfirmed = 1;
      return EndWindow(*this, RequestCompleted);
    }
    if (f == "?Cancel") return EndWindow(*this, RequestCancelled);
    if (f == "?MOD:PONumber") {
      const Level l = WindowManager::TakeAccepted();
      pm::NoteDuplicateNumber();
      return l;
    }
    if (TakeCalendarButton(w, f, kDuplicateDates, duplicate_date_of, [this] { w.update(); })) return Level::Notify;
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      const int key = w.keycode();
      if (key == Key::F2 && PressCalendarOfEntry(w, f, kDuplicateDates)) return Level::Notify;
      if (TakeDateKey(w, f, key, kDuplicateDates, duplicate_date_of)) return Level::Notify;
    }
    return WindowManager::TakeFieldEvent();
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }
};

}  // namespace

void DuplicatePO() {
  DuplicateWindow win;
  win.Run();
}

namespace purchasing {

namespace {

bool read_duplicate_company() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}

// The number ProposeDuplicate() took from the company's sequence for the copy (0: none),
// until the copy is written or the number given back.
klv::rt::ULong taken_for_copy = 0;
// The copy's number when no order had it as it was proposed or, typed, when Proceed was
// pressed; "" when it stood on another order then. The write refuses it when another
// station has saved an order under it since.
std::string seen_free_for_copy;

// A date of the source moved by the days since its issue; none stays none.
klv::rt::Long moved(klv::rt::Long date, klv::rt::Long shift) { return date == 0 ? 0 : date + shift; }

// The copied line's quantity in the item's stocking unit: all of it is open.
void open_stock_quantity(PODETAIL_Record& line) {
  double factor = 1.0;
  const klv::abc::BufferGuard keepINM(INM);
  const klv::abc::BufferGuard keepINC(INC);
  INMASTER.clear();
  INM.ItemID = line.ItemID;
  if (INMASTER.get(INMASTER.KeyItemID) == 0 && clip(line.UnitName) != clip(INM.StockUnit)) {
    INCNVRT.clear();
    INC.ItemID = line.ItemID;
    INC.UnitName = line.UnitName;
    if (INCNVRT.get(INCNVRT.KeyItemUnit) == 0) factor = static_cast<double>(INC.Factor);
  }
  line.INVQuantity.set_units(std::llround(static_cast<double>(line.QtyOrdered.units()) * factor));
}

}  // namespace

std::string ProposeDuplicate() {
  const klv::abc::BufferGuard keep(SYS);
  std::string error;
  taken_for_copy = 0;
  if (!read_duplicate_company()) SYSTEMS.clear();
  if (SYS.AutoPONumber != 0) {
    // Taken as the order form takes its number when it opens: the next number moves past
    // it at once, so that a copy made at another station meanwhile gets a number of its own.
    const auto source_number = POM.PONumber;
    taken_for_copy = TakeNextPONumber(error);
    POM.PONumber = source_number;
    if (!read_duplicate_company()) SYSTEMS.clear();
    MOD::PONumber = std::to_string(taken_for_copy != 0 ? taken_for_copy : FirstFreePONumber(SYS.NextPONumber));
  } else {
    MOD::PONumber = ("Copy of " + clip(POM.PONumber)).substr(0, 15);
  }
  NoteDuplicateNumber();
  const klv::rt::Long today = klv::rt::today();
  const klv::rt::Long shift = POM.IssueDate == 0 ? 0 : today - POM.IssueDate;
  MOD::IssueDate = today;
  MOD::DeliverAfterDate = moved(POM.DeliverAfterDate, shift);
  MOD::DeliveryDate = moved(POM.DeliveryDate, shift);
  MOD::DeadlineDate = moved(POM.DeadlineDate, shift);
  MOD::ShowAcceptDate = SYS.ShowAcceptDate.to_double() == 1 ? 1 : 0;
  MOD::ShowDeliveryDate = SYS.ShowDeliveryDate.to_double() == 1 ? 1 : 0;
  MOD::ShowDeadlineDate = SYS.ShowDeadlineDate.to_double() == 1 ? 1 : 0;
  return error;
}

void NoteDuplicateNumber() {
  const std::string number = clip(MOD::PONumber);
  seen_free_for_copy = PONumberTaken(number, 0) ? std::string() : number;
}

std::string GiveBackDuplicateNumber() {
  const klv::rt::ULong n = taken_for_copy;
  taken_for_copy = 0;
  return n == 0 ? std::string() : GiveBackPONumber(std::to_string(n));
}

std::string WriteDuplicate() {
  const POMASTER_Record source = POM;
  const klv::abc::BufferGuard keepPOD(POD);
  const klv::abc::BufferGuard keepSYS(SYS);
  const std::string number = clip(MOD::PONumber);
  if (number != seen_free_for_copy) seen_free_for_copy = PONumberTaken(number, 0) ? std::string() : number;
  klv::db::Transaction tx;
  const int rc = tx.begin_all(kWaitSeconds);
  if (rc != 0 && rc != klv::db::TransactionActive) return klv::db::error() + " Committing Files";
  auto fail = [&](std::string e) {
    tx.rollback();
    POM = source;
    return e;
  };
  // A number that was free is looked for again under the numbers' lock: an order saved
  // under it at another station since refuses the copy.
  if (!number.empty() && number == seen_free_for_copy)
    if (std::string e = PONumberStillFree(number, 0, "The copy was not made."); !e.empty()) return fail(e);
  // A number typed over the one taken for the copy gives that one back (when no other has
  // been taken since); a typed number of the company's sequence moves the next number past it.
  if (taken_for_copy != 0 && NumericPONumber(MOD::PONumber.str()) != static_cast<std::int64_t>(taken_for_copy))
    if (std::string e = GiveBackPONumber(std::to_string(taken_for_copy)); !e.empty()) return fail(e);
  if (read_duplicate_company() && SYS.AutoPONumber != 0) {
    const std::int64_t n = NumericPONumber(MOD::PONumber.str());
    if (n >= 0 && static_cast<klv::rt::ULong>(n) >= SYS.NextPONumber &&
        static_cast<klv::rt::ULong>(n) == FirstFreePONumber(SYS.NextPONumber))
      if (std::string e = WriteNextPONumber(static_cast<klv::rt::ULong>(n) + 1); !e.empty()) return fail(e);
  }
  // The header: the source's, as a new open order.
  POMASTERALIAS.clear();
  POM1 = source;
  POM1.POID = 0;
  POM1.PONumber = MOD::PONumber;
  POM1.PreparedDate = klv::rt::today();
  POM1.IssueDate = MOD::IssueDate;
  POM1.DeliverAfterDate = MOD::DeliverAfterDate;
  POM1.DeliveryDate = MOD::DeliveryDate;
  POM1.DeadlineDate = MOD::DeadlineDate;
  Blank(POM1.PaidDate, POM1.Reconciled, POM1.RecTF, POM1.Attachments, POM1.QuantityReconciled, POM1.AmountReconciled);
  POM1.SortVendorID = source.VendorID;
  POM1.SortPONumber = POM1.PONumber;
  if (POMASTERALIAS.add() != 0) return fail(klv::db::error() + " Inserting POMaster");
  const klv::rt::Long copy = POM1.POID;
  // The lines, numbered 1, 2, 3 ... in the source's order, nothing received or invoiced.
  klv::rt::Long n = 0;
  for (PODETAIL_Record line : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, source.POID)) {
    ++n;
    line.DetailID = 0;
    line.POID = copy;
    line.SequenceNo = n;
    Blank(line.QtyThisPackSlip, line.QtyRcvdNotInvoiced, line.QtyInvoiced, line.QtyBackord, line.AmountInvoiced,
          line.QtyThisInvoice, line.TotalThisInvoice, line.Reconciliation);
    if (line.TextFlag != 1 && klv::rt::upper(line.DetailType.clipped()) == "INVENTORY") open_stock_quantity(line);
    PODETAIL.clear();
    POD = line;
    if (PODETAIL.add() != 0) return fail(klv::db::error() + " Inserting PODetail");
  }
  // What the copy commits, booked as a new order's save books it.
  CommitmentSnapshot booked;
  if (std::string e = BookLinesNow({}, copy, booked); !e.empty()) return fail(e);
  if (tx.commit() != 0) {
    POM = source;
    return klv::db::error() + " Committing Files";
  }
  taken_for_copy = 0;
  POMASTER.clear();
  POM.POID = copy;
  if (POMASTER.get(POMASTER.KeyPOID) != 0) POM = source;
  return {};
}

}  // namespace purchasing

void DuplicateHighlightedPO() {
  pm::MOD::DuplicateConfirmed = 0;
  if (POM.POID == 0) return;
  const klv::rt::Long poid = POM.POID;
  POMASTER.clear();
  POM.POID = poid;
  if (POMASTER.get(POMASTER.KeyPOID) != 0) return;
  if (std::string e = pm::ProposeDuplicate(); !e.empty()) klv::ui::message(e);
  DuplicatePO();
  if (pm::MOD::DuplicateConfirmed != 1) {
    if (std::string e = pm::GiveBackDuplicateNumber(); !e.empty()) klv::ui::message(e);
    return;
  }
  klv::ui::WaitCursor wait;
  if (std::string e = pm::WriteDuplicate(); !e.empty()) {
    pm::MOD::DuplicateConfirmed = 0;
    klv::ui::message(e);
    (void)pm::GiveBackDuplicateNumber();
  }
}

}  // namespace klvap
