// The steps both order forms take alike: the opening's head, the tabs' registration, the
// saved order's vendor and locks, the entries' keys, OK, print and Help, the vendor list,
// the line buttons, the reconciliation rows, the save's booking steps, the print after a
// save and the closing.
#include "klvap/purchasing/OrderForm.hpp"

#include <utility>

#include "klvap/linked.hpp"
#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::purchasing {

using namespace klvap::window_names;

OrderForm::Level OrderForm::OpenOrderWindow(const char* procedure) {
  ProcedureName = procedure;
  Request = GLOBALREQUEST;
  if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  window = &w;
  w.icon = "Po.ico";
  w.help = "html/PO_Enter_Purchase_Orders.htm#po_insert_or_change_a_purchase_order_screen";
  return Level::Benign;
}

void OrderForm::RegisterTabs(int image_form, int note_form) {
  Tabs.Register(image_form, note_form);
  Tabs.VendorName = [this] { return LocalVendorName.str(); };
  Tabs.UpdateBuffer = [this] { Update(); };
  Tabs.Changed = [this] { BoldTabs(); };
  Tabs.Saved = [this] { return Request == ChangeRecord; };
  AddUpdateFile(POMASTER);
  OkControl = "?OK";
  CancelControl = "?Cancel";
}

void OrderForm::OpenOrderFiles(std::initializer_list<klv::db::File*> files) {
  OpenRelated(POMASTER);
  for (klv::db::File* f : files) OpenFile(*f);
  if (Request == ViewRecord) SetViewOnly();
  if (MOD::Reinsert == 1 && Request != ViewRecord) InsertAction = klv::abc::InsertMode::Batch;
  ConfirmCancel = GLO::ConfirmCancel != 0;
}

void OrderForm::ShowSavedOrder() {
  {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
    LocalVendorName = POM.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? APV.VendorName.str() : "";
  }
  if (Request != ChangeRecord) return;
  if (POM.Reconciled != 0)
    for (const char* c : {"?EnteredVendor", "?CallLookupVendor", "?LocalVendorName"}) w.control(c).disabled = true;
  if (!MayChangePONumber()) w.control("?POM:PONumber").disabled = true;
  if (MOD::ViewOnly == 1) w.control("?OK").disabled = true;
}

void OrderForm::SetEntryKeys(std::span<const std::pair<const char*, const char*>> caseFields,
                             std::span<const DateEntryButton> dates, std::initializer_list<const char*> lookupEntries) {
  for (auto [equate, key] : caseFields) {
    auto& c = w.control(equate);
    c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(std::string("000") + key), c.text_case));
    c.alert(Key::MouseRight);
  }
  for (const auto& d : dates) w.control(d.entry).alert(Key::F2);
  for (const char* c : lookupEntries) w.control(c).alert(Key::F2);
  w.alerts.insert(Key::Insert);
  w.alerts.insert(Key::AltI);
}

OrderForm::Level OrderForm::TakeEntryKeys(std::span<const std::pair<const char*, const char*>> caseFields,
                                          std::span<const DateEntryButton> dates,
                                          std::span<const std::pair<const char*, const char*>> lookups,
                                          const DateOf& dateOf, bool everyInsert) {
  if (w.event() == Event::AlertKey) {
    const std::string f(w.field());
    const int key = w.keycode();
    const bool view = Request == ViewRecord;
    if (TakeOrderEntryKey(w, f, key, view, caseFields, dates, lookups, dateOf)) return Level::Notify;
    if (key == Key::Insert || key == Key::AltI) {
      const long tab = w.control("?CurrentTab").selected;
      const char* button = view ? nullptr : tab <= 1 ? "?Insert:2" : tab == 4 ? "?INSERT" : nullptr;
      if (button) w.post(Event::Accepted, button);
      if (button || everyInsert) return Level::Notify;
    }
  }
  return WindowManager::TakeFieldEvent();
}

bool OrderForm::OpenListedLine(long row, int request, const char* procedure, const char* what) {
  const klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.DetailID = LineIDs[static_cast<std::size_t>(row - 1)];
  if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) {
    klv::ui::message(klv::db::error() + " Getting PODetail");
    return false;
  }
  GLOBALREQUEST = request;
  OpenLinked(procedure, what);
  return true;
}

void OrderForm::SetTitle(const char* adding, const char* changing) {
  switch (Request) {
    case ViewRecord: w.title = "View Record"; break;
    case InsertRecord: w.title = adding; break;
    default: w.title = changing; break;
  }
}

std::optional<OrderForm::Level> OrderForm::TakeOrderButton(const std::string& field) {
  const bool view = Request == ViewRecord;
  if (field == "?OK") {
    if (view) {
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    // OK posted by the print button saves as OK does and prints once saved (TakeCompleted);
    // the form then stays on the order printed, for the clerk's own OK.
    const bool print = std::exchange(PrintPressed, false);
    PrintAfterSave = print;
    if (TakeOK() != Level::Benign) {
      PrintAfterSave = false;
      return Level::Notify;
    }
    if (print) StayOpenAfterNextSave();
    return BrowseWindow::TakeAccepted();
  }
  if (field == "?PrintPO") {
    if (view) return Level::Notify;
    PrintPressed = true;
    w.post(Event::Accepted, "?OK");
    return Level::Benign;
  }
  if (field == "?Help") {
    w.press_key(Key::F1);
    return Level::Benign;
  }
  return std::nullopt;
}

OrderForm::Level OrderForm::TakeVendorLookup() {
  Update();
  const klv::abc::BufferGuard keep(REPORTFILTER);
  REPORTFILTER = "";
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendor();
  if (GLOBALRESPONSE != RequestCompleted) return Level::Notify;
  POM.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
  VendorPicked();
  return ValidateVendor();
}

bool OrderForm::VendorIdTyped() {
  const std::string typed = EnteredVendor.str();
  if (!AllDigits(typed) && !clip(typed).empty()) return false;
  const std::string d = Digits(typed);
  POM.VendorID = d.empty() ? 0 : static_cast<klv::rt::Long>(std::stol(d.substr(0, 9)));
  return true;
}

OrderForm::Level OrderForm::VendorFromWholeList() {
  {
    const klv::abc::BufferGuard keep(REPORTFILTER);
    REPORTFILTER = "";
    GLOBALREQUEST = SelectRecord;
    klvap::BrowseAPVendor();
    if (GLOBALRESPONSE != RequestCompleted) {
      EnteredVendor = "";
      w.display();
      w.select("?EnteredVendor");
      return Level::Notify;
    }
  }
  POM.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
  return ValidateVendor();
}

void OrderForm::ShowLineButtons() {
  const auto n = LineIDs.size();
  auto& list = w.control("?Browse:2");
  if (list.selected > static_cast<long>(n)) list.selected = static_cast<long>(n);
  if (list.selected == 0 && n != 0) list.selected = 1;
  const bool view = Request == ViewRecord;
  w.control("?Insert:2").disabled = view;
  w.control("?Change:2").disabled = n == 0;
  w.control("?Delete:2").disabled = view || n == 0;
}

long OrderForm::SelectedLine() const {
  const long row = w.control("?Browse:2").selected;
  return row >= 1 && row <= static_cast<long>(LineIDs.size()) ? row : 0;
}

void OrderForm::ReadReconciliation(bool quantities) {
  ReconRows->rows.clear();
  if (POM.POID == 0) return;
  for (const auto& inv : klv::db::rows(APINV, APINV.KeyPOID, POM.POID)) {
    klv::rt::Decimal<15, 2> qty, amount;
    for (const auto& d : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, inv.InvoiceID)) {
      qty.set_units(qty.units() + klv::rt::Decimal<15, 2>(d.Quantity).units());
      amount.set_units(amount.units() + d.Amount.units());
    }
    if (quantities)
      ReconRows->rows.push_back({klv::rt::Value(inv.InvoiceNo), klv::rt::Value(inv.InvoiceDate), klv::rt::Value(qty),
                                 klv::rt::Value(amount)});
    else
      ReconRows->rows.push_back({klv::rt::Value(inv.InvoiceNo), klv::rt::Value(inv.InvoiceDate), klv::rt::Value(amount)});
  }
}

void OrderForm::NoteNumberGiven() {
  const std::string number = clip(POM.PONumber);
  NumberSeenFree = !number.empty() && !PONumberTaken(number, POM.POID) ? number : std::string();
}

void OrderForm::AddBookingSteps(std::function<std::string()> between) {
  if (MOD::Reinsert == 1) w.control("?CurrentTab").selected = 1;
  // A number that was free when the order was given it is looked for again under the
  // numbers' lock: an order saved under it at another station since refuses the save, and
  // the order stays on the form for another number.
  AddSaveStep([this]() -> std::string {
    const std::string number = clip(POM.PONumber);
    if (number.empty() || number != NumberSeenFree) return {};
    std::string e = PONumberStillFree(number, POM.POID, "The purchase order was not saved.");
    if (!e.empty()) ReportAfterSave([this] { w.select("?POM:PONumber"); });
    return e;
  });
  // The activity line: a change only when the order differs from what was opened.
  std::string logged;
  if (GLO::LogUserActivity == 2 && (Request == InsertRecord || RecordChanged()))
    logged = Request == InsertRecord ? "Added Purchase Order" : "Changed Purchase Order";
  // A new order's lines are booked by its first save, whole: nothing booked them as they
  // were written (their order was not on file). An order on file books nothing here: each
  // line's own change was booked as it was written, against the line as stored then, so
  // what another station received, billed or saved on the order meanwhile is not booked
  // again and a close with nothing changed writes nothing.
  AddSaveStep([this]() -> std::string {
    if (OrderOnFile(POM.POID)) return {};
    CommitmentSnapshot booked;
    return BookLinesNow({}, POM.POID, booked);
  });
  if (between) AddSaveStep(std::move(between));
  if (!logged.empty()) AddSaveStep([logged] { return AddActivityLine(logged); });
}

void OrderForm::TakeCompleted() {
  LOC_RecordSaved = 1;
  if (PrintAfterSave) {
    PrintAfterSave = false;
    PrintSavedOrder();
  }
  if (MOD::Reinsert == 1) w.control("?CurrentTab").selected = 1;
  WindowManager::TakeCompleted();
}

// A new order that was not saved leaves nothing (its lines, notes and attachments go, its
// number is given back when no one took a later one); a changed order's lines were booked
// as each was written, so nothing is left to book.
void OrderForm::CloseUnsaved() {
  // A form that did not open (a refused request, a failed priming) has nothing of its own.
  if (!Ready || OriginalRequest == ViewRecord || POM.POID == 0) return;
  const bool unsaved_new = OriginalRequest == InsertRecord && LOC_RecordSaved == 0;
  PutBackUnsaved(unsaved_new);
  if (const std::string e = CloseUnsavedOrder(SaveSeconds, unsaved_new); !e.empty()) klv::ui::message(e);
}

OrderForm::Level OrderForm::Kill() {
  CloseUnsaved();
  EasyAutoEntry().Unregister(w);
  return WindowManager::Kill();
}

}  // namespace klvap::purchasing
