// The purchase order line form (UpdatePODetail, "Update the PODetail File"): its window,
// opening, the defaults of a new line, the amount arithmetic, dates, text lines, keys,
// the checks and steps of OK, the budget test and closing; the record reads its parts
// share.
#include "klvap/purchasing/UpdatePODetail.hpp"

#include <algorithm>
#include <array>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/purchasing/OverBudgetWarning.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/UpdatePODetail_Form.hpp"
#include "klvap/shared/DateEntries.hpp"
#include "klvap/shared/LineStockEntries.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klveq/BROWSEEQCOST.hpp"
#include "siblings/klveq/BROWSEEQHEADER.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvin/UPDATEINVENDOR.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/BROWSETEXT.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::purchasing::po_line {

using namespace klvap::window_names;

// Sounds `s` when the AudibleBeeps setting is on and is silent otherwise, so callers beep without
// testing the setting themselves.
void Beep(klv::ui::Sound s) {
  if (GLO::AudibleBeeps) klv::ui::beep(s);
}

// ---- record reads ---------------------------------------------------------------------
bool ReadCatalogue(std::string_view item, Long vendor) {
  // The key is item and vendor together. The row found is left in the shared record INV, so a call
  // replaces whatever catalogue row was there; the buffer is cleared first so that nothing of the
  // earlier row stays beside the new key.
  INVENDOR.clear();
  INV.ItemID = clip(item);
  INV.VendorID = vendor;
  return INVENDOR.get(INVENDOR.KeyItemVendor) == 0;
}
// Reads the vendor through the alias and its own record APVA, so the row in APV, whose default
// account PrimeFields uses, is not moved by a look at another vendor.
bool ReadVendorAlias(Long vendor) {
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(vendor);
  return APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0;
}

namespace {

// The order of the rows matters: Build pairs them by index with the prompt names and Init with the
// company's show settings. A date added or moved here must be moved in both places too.
constexpr DateEntryButton kDates[] = {{"?POD:DeliverAfterDate", "?CAL:ACCEPT"},
                                      {"?POD:DeliveryDate", "?CAL:DELIVERY"},
                                      {"?POD:DeadlineDate", "?CAL:DEADLINE"}};

// Gives the record field behind a date entry, by reference, so the binding and the calendar steps
// write straight into POD. A name that is neither of the first two falls through to the deadline
// date, so a new date needs its own test here.
DateOf dates() {
  return [](std::string_view entry) -> Long& {
    if (entry == "?POD:DeliverAfterDate") return POD.DeliverAfterDate;
    if (entry == "?POD:DeliveryDate") return POD.DeliveryDate;
    return POD.DeadlineDate;
  };
}

// The entries F2 opens a lookup from, and their buttons.
constexpr std::pair<const char*, const char*> kLookupButtons[] = {
    {"?POD:ItemID", "?LOOKUP:ITEM"},         {"?POD:JobID", "?LOOKUP:JOB"},
    {"?POD:Account", "?LOOKUP:ACCOUNT"},     {"?POD:EquipmentID", "?LOOKUP:EQUIPMENT"},
    {"?POD:CostCode", "?LOOKUP:COSTCODE"},   {"?POD:CostCategory", "?LOOKUP:CATEGORY"},
    {"?POD:ChangeOrder", "?LOOKUP:CHANGEORDER"}, {"?POD:Text", "?LOOKUP:TEXT"}};

}  // namespace

// ---- the window ------------------------------------------------------------------------
void LineForm::Build() {
  w.help = "html/PO_Enter_Purchase_Orders.htm#po_insert_or_change_a_purchase_order_detail_screen";
  w.icon = "po.ico";
  // A prompt is named after its entry with ":Prompt" added. Show relies on that name to hide or
  // show the two together.
  auto prompt = [&](const std::string& equate, const char* text, klv::ui::Control* in, int x, int y, int width) {
    return &w.add(ControlKind::Prompt, equate + ":Prompt", text, in).place(x, y, width, 10);
  };
  auto entry = [&](const char* equate, klv::rt::Ref r, const char* picture, klv::ui::Control* in, int x, int y,
                   int width) -> klv::ui::Control& {
    return w.add(ControlKind::Entry, equate, "", in).bind(r).pict(picture).place(x, y, width, 11);
  };
  auto lookup = [&](const char* equate, const char* tip, klv::ui::Control* in, int x, int y) {
    auto& b = w.add(ControlKind::Button, equate, "...", in);
    b.tip = tip;
    b.place(x, y, 12, 11);
  };
  auto* line = &w.add(ControlKind::Group, "?GROUP:LINE", "Line Item Information").place(4, 4, 292, 170);
  prompt("?POD:ItemID", "Item ID", line, 10, 16, 60);
  entry("?POD:ItemID", ref(POD.ItemID), "@s15", line, 74, 15, 80).set_case(klv::ui::TextCase::Upper);
  lookup("?LOOKUP:ITEM", "Select an item", line, 156, 15);
  prompt("?POD:Description", "Description", line, 10, 30, 60);
  entry("?POD:Description", ref(POD.Description), "@s60", line, 74, 29, 214);
  prompt("?POD:VendorCatalogID", "Vendor Catalog", line, 10, 44, 60);
  entry("?POD:VendorCatalogID", ref(POD.VendorCatalogID), "@s20", line, 74, 43, 90);
  prompt("?POD:QtyOrdered", "Quantity", line, 10, 58, 60);
  entry("?POD:QtyOrdered", ref(POD.QtyOrdered), "@n-19.4", line, 74, 57, 70);
  prompt("?POD:UnitName", "Unit Name", line, 150, 58, 40);
  entry("?POD:UnitName", ref(POD.UnitName), "@s8", line, 194, 57, 50);
  // Lies on the same spot as the typed unit name and starts hidden: an inventory line picks its
  // unit from this list, other lines type it.
  w.add(ControlKind::DropList, "?PurchaseUnit", "", line)
      .bind(ref(PurchaseUnit))
      .list_format("40L(2)|M~Unit~@s8@80L(2)~Conversion~@s20@")
      .rows(klv::ui::queue_source(Units))
      .place(194, 57, 90, 11)
      .hidden = true;
  prompt("?POD:UnitPrice", "Unit Price", line, 10, 72, 60);
  entry("?POD:UnitPrice", ref(POD.UnitPrice), "@n-15.5", line, 74, 71, 70);
  prompt("?POD:TotalAmount", "Amount", line, 150, 72, 40);
  entry("?POD:TotalAmount", ref(POD.TotalAmount), "@n-13.2", line, 194, 71, 70);
  w.add(ControlKind::Check, "?POD:Taxable", "Taxable", line).bind(ref(POD.Taxable)).place(74, 86, 60, 10);
  // Shares its place with the Taxable box. The GST and PST boxes start hidden, and Init shows them
  // in place of Taxable when the country is Canada.
  w.add(ControlKind::Check, "?LOC:GST", "Subject to GST", line).bind(ref(LOC_GST)).place(74, 86, 70, 10).hidden = true;
  w.add(ControlKind::Check, "?LOC:PST", "Subject to PST", line).bind(ref(LOC_PST)).place(150, 86, 70, 10).hidden = true;
  const char* dateNames[] = {"Accept Date", "Delivery Date", "Deadline Date"};
  // The rows step down by 14: the three dates stand at 100, 114 and 128, which leaves y at 142, so
  // the shipping box below lands at 144.
  int y = 100;
  for (std::size_t i = 0; i < std::size(kDates); ++i) {
    prompt(kDates[i].entry, dateNames[i], line, 10, y + 1, 60);
    w.add(ControlKind::Spin, kDates[i].entry, "", line)
        .bind(ref(dates()(kDates[i].entry)))
        .pict("@d1b")
        .place(74, y, 70, 11);
    auto& cal = w.add(ControlKind::Button, kDates[i].calendar, "", line);
    cal.icon = "calendar.ico";
    cal.tip = "Select a Date";
    cal.place(146, y - 1, 14, 13);
    y += 14;
  }
  w.add(ControlKind::Check, "?POD:ApplyShipping", "Subject to Shipping", line)
      .bind(ref(POD.ApplyShipping))
      .place(74, y + 2, 90, 10);
  // Stands outside the groups on purpose: ApplyTextLine hides the line and distribution groups for
  // a text line, and this box must stay visible to switch back.
  w.add(ControlKind::Check, "?POD:TextFlag", "&Text Line Item").bind(ref(POD.TextFlag)).place(8, 178, 90, 10);
  prompt("?POD:Text", "Text", nullptr, 8, 8, 40)->hidden = true;
  // Covers the area of the line and distribution groups, so it and they must not be visible
  // together; ApplyTextLine shows one or the other.
  w.add(ControlKind::Text, "?POD:Text").bind(ref(POD.Text)).place(50, 8, 480, 160).hidden = true;
  lookup("?LOOKUP:TEXT", "Select a standard text", nullptr, 534, 8);
  w.control("?LOOKUP:TEXT").hidden = true;

  auto* dist = &w.add(ControlKind::Group, "?GROUP:DIST", "Distribution").place(300, 4, 256, 110);
  prompt("?POD:DetailType", "Detail Type", dist, 306, 16, 56);
  w.add(ControlKind::DropList, "?POD:DetailType", "", dist)
      .bind(ref(POD.DetailType))
      .choices("Job|G/L Account|Equipment|Inventory")
      .place(366, 15, 80, 11);
  // A distribution code: its prompt, its entry (upper case but for the account) and its
  // lookup button, on the row at `y`.
  auto code = [&](const char* equate, const char* name, klv::rt::Ref r, const char* picture, int y,
                  const char* button, const char* tip) {
    prompt(equate, name, dist, 306, y, 56);
    auto& e = entry(equate, r, picture, dist, 366, y - 1, 60);
    // The name is compared as a string_view because `equate` is a plain pointer; comparing it
    // directly would test addresses, not text.
    if (std::string_view(equate) != "?POD:Account") e.set_case(klv::ui::TextCase::Upper);
    lookup(button, tip, dist, 428, y - 1);
  };
  // Job, account and equipment all sit on row 30, and cost code and cost category on row 58.
  // ShowDetailType must leave at most one of them visible per row, or they cover each other.
  code("?POD:JobID", "Job ID", ref(POD.JobID), "@s10", 30, "?LOOKUP:JOB", "Select a job");
  code("?POD:Account", "Account", ref(POD.Account), "@s12", 30, "?LOOKUP:ACCOUNT", "Select an account");
  code("?POD:EquipmentID", "Equipment ID", ref(POD.EquipmentID), "@s10", 30, "?LOOKUP:EQUIPMENT", "Select equipment");
  w.add(ControlKind::String, "?Distribution1", "", dist).bind(ref(Distribution1)).pict("@s40").place(366, 43, 184, 10);
  code("?POD:CostCode", "Cost Code", ref(POD.CostCode), "@s14", 58, "?LOOKUP:COSTCODE", "Select a cost code");
  code("?POD:CostCategory", "Cost Category", ref(POD.CostCategory), "@s10", 58, "?LOOKUP:CATEGORY",
       "Select a cost category");
  w.add(ControlKind::String, "?Distribution2", "", dist).bind(ref(Distribution2)).pict("@s40").place(366, 71, 184, 10);
  code("?POD:ChangeOrder", "Change Order", ref(POD.ChangeOrder), "@s10", 86, "?LOOKUP:CHANGEORDER",
       "Select a change order");
  w.add(ControlKind::String, "?ChangeOrderDescription", "", dist)
      .bind(ref(ChangeOrderDescription))
      .pict("@s40")
      .place(366, 99, 184, 10);

  auto* priority = &w.add(ControlKind::Group, "?GROUP:PRIORITY", "Priority Vendors for this Item ID").place(300, 118, 256, 100);
  w.add(ControlKind::List, "?PriorityList", "", priority)
      .list_format("16R(2)|M~Pri.~@n3@[30R(2)|M@s10@110L(2)|M@s50@](140)|~Vendor~60L(2)|M~Price~@s30@40R(2)|M~Min.~@n-15.4@")
      .rows(klv::ui::queue_source(Vendors))
      .place(306, 130, 244, 66);
  w.add(ControlKind::Button, "?SELECT", "&Select", priority).place(390, 200, 50, 13);
  w.add(ControlKind::Button, "?ADDVENDOR", "&Add", priority).place(444, 200, 50, 13);
  w.add(ControlKind::Button, "?CHANGEVENDOR", "&Change", priority).place(498, 200, 50, 13);

  w.add(ControlKind::Button, "?OK", "OK").place(386, 224, 52, 14).make_default();
  w.add(ControlKind::Button, "?CANCEL", "Cancel").place(442, 224, 52, 14);
  w.add(ControlKind::Button, "?HELP", "Help").place(498, 224, 52, 14);
  w.place.width = 560;
  w.place.height = 244;
}

// Names that find no control are passed over, so the same call serves groups and buttons that have
// no prompt of their own.
void LineForm::Show(const std::string& equate, bool on) {
  if (auto* c = w.find(equate)) c->hidden = !on;
  if (auto* p = w.find(equate + ":Prompt")) p->hidden = !on;
}

// The distribution controls of the line's detail type (the change order's when asked).
void LineForm::ShowDetailType() {
  // An inventory or blank type matches none of the three tests, so all the job, account and
  // equipment controls are hidden.
  const std::string type = clip(POD.DetailType.str());
  const bool job = type == "Job", gl = type == "G/L Account", eq = type == "Equipment";
  for (const char* c : {"?POD:JobID", "?LOOKUP:JOB", "?POD:CostCode", "?LOOKUP:COSTCODE"}) Show(c, job);
  // Change orders need three things at once: a job line, the form's own switch (off for a new
  // line, see PrimeFields) and the company setting at 1.
  const bool changeOrders = job && ChangeOrdersShown && Company.POChangeOrders == 1;
  for (const char* c : {"?POD:ChangeOrder", "?LOOKUP:CHANGEORDER"}) Show(c, changeOrders);
  for (const char* c : {"?POD:Account", "?LOOKUP:ACCOUNT"}) Show(c, gl);
  for (const char* c : {"?POD:EquipmentID", "?LOOKUP:EQUIPMENT", "?POD:CostCategory", "?LOOKUP:CATEGORY"}) Show(c, eq);
}

// The text-line state: a text line keeps only its text; a distribution line no text.
void LineForm::ApplyTextLine() {
  const bool text = POD.TextFlag != 0;
  if (text) {
    // The fields are blanked in the record as soon as the box is ticked. Unticking it brings back
    // empty controls, not the earlier job or account, and the text is lost the same way on the
    // switch to a distribution line. Description, quantity and prices stay until SaveChecks.
    Blank(POD.DetailType, POD.Account, POD.JobID, POD.CostCode, POD.EquipmentID, POD.CostCategory, POD.LocationID,
          POD.BinID);
  } else {
    POD.Text = "";
  }
  Show("?GROUP:LINE", !text);
  Show("?GROUP:DIST", !text);
  Show("?GROUP:PRIORITY", !text && Company.POShowPriorityVendors == 1);
  Show("?POD:Text", text);
  Show("?LOOKUP:TEXT", text);
  // The type's controls are set after the distribution group is shown, since the group's own
  // switch does not say which of the codes sharing a row may be seen.
  if (!text) ShowDetailType();
}

// Quantity and unit price both set: the amount follows (not in the final pass).
bool LineForm::AmountRule() {
  // Remembering the price and quantity just used keeps TakeEvent from extending the same pair
  // again. When no amount is given the remembered pair stays as it was, so TakeEvent tries again
  // after a later event.
  if (AcceptAll || !line::ExtendAmount(POD)) return false;
  LOC_SavedUnitPrice = POD.UnitPrice;
  LOC_SavedQuantity = POD.QtyOrdered;
  w.display("?POD:TotalAmount");
  return true;
}

// ---- the budget test --------------------------------------------------------------------
void LineForm::BudgetSetUp() {
  // Sets the base that BudgetTest adds the line to. "0" for the job and cost code marks that no
  // stored job line is being changed, so the test then takes the whole committed cost.
  CurrentCommitted = 0;
  MOD::BudgetJobID = "0";
  MOD::BudgetCostCode = "0";
  if (Request != ChangeRecord || clip(POD.DetailType.str()) != "Job") return;
  if (!ReadBudget(POD.JobID.str(), POD.CostCode.str())) return;
  // The stored amount of this line is taken out so that it is not counted twice. With 5,000
  // committed, 800 of it from this line, the base is 4,200; a line changed to 1,000 is then tested
  // as 4,200 and 1,000. This must run before the user can alter the amount.
  CurrentCommitted = JCC.CommittedCost - POD.TotalAmount;
  MOD::BudgetJobID = POD.JobID;
  MOD::BudgetCostCode = POD.CostCode;
}

// True when the line may be saved: within budget, or the warning answered "Continue".
bool LineForm::BudgetTest() {
  // Passes without a question when the warning is switched off, the line is not a job line or no
  // budget row is found. A text line passes too, its detail type having been blanked by
  // SaveChecks.
  if (Company.POBudgetWarning == 0 || clip(POD.DetailType.str()) != "Job") return true;
  if (!ReadBudget(POD.JobID.str(), POD.CostCode.str())) return true;
  const klv::rt::Decimal<15, 2> before = CurrentCommitted;
  // The base from BudgetSetUp holds just for the job and cost code the line was stored with. Moved
  // to another code with 3,000 committed, the line is tested against the full 3,000, because its
  // old amount is not part of that figure.
  if (clip(JCC.JobID.str()) != clip(MOD::BudgetJobID.str()) || clip(JCC.EntryMask.str()) != clip(MOD::BudgetCostCode.str()))
    CurrentCommitted = JCC.CommittedCost;
  if (!line::OverBudget(CurrentCommitted.dec(), POD.TotalAmount.dec(), JCC.CostToDate.dec(), JCC.CurrentBudget.dec()))
    return true;
  Beep();
  // Set to the refusing answer before the window opens, so a warning that leaves it untouched
  // stops the save.
  OverBudgetAnswer = 1;
  klvap::OverBudgetWarning();
  if (OverBudgetAnswer == 0) return true;
  // A refused save puts the earlier base back, so the user can return to the first job and cost
  // code and have the next OK tested against the right figure.
  CurrentCommitted = before;
  return false;
}

// ---- OK ------------------------------------------------------------------------------------
// Steps 1 to 11 before the save; false (the press ends) when a step sent the focus.
bool LineForm::SaveChecks() {
  const bool text = POD.TextFlag != 0;
  // Puts the focus on the entry at fault and returns false, so a check can fail in one statement
  // and the first failure ends the press.
  auto stop = [&](const char* equate) {
    w.select(equate);
    return false;
  };
  if (text) {
    POD.QtyOrdered = 0;
  } else {
    if (clip(POD.Description.str()).empty()) return stop("?POD:Description");
    // Tests for exactly zero, so a negative price passes. This check explains itself with a
    // message, where the ones around it simply move the focus.
    if (POD.UnitPrice == 0) {
      klv::ui::message("Please enter a unit price.", "No Unit Price", MessageIcon::Exclamation);
      return stop("?POD:UnitPrice");
    }
    const std::string type = clip(POD.DetailType.str());
    if (type.empty()) return stop("?POD:DetailType");
    if (type == "G/L Account") {
      // The code must be filled in and also be on file. The read leaves the account found in its
      // record, and a blank code is refused without a read. Jobs are tested the same way below.
      if (clip(POD.Account.str()).empty() || !ReadAccount(POD.Account.str())) return stop("?POD:Account");
    } else if (type == "Job") {
      if (clip(POD.JobID.str()).empty() || !ReadJob(POD.JobID.str())) return stop("?POD:JobID");
      if (clip(POD.CostCode.str()).empty()) return stop("?POD:CostCode");
      // A cost code is accepted when the job has a budget row for it, not merely when the code
      // exists; BudgetTest then reads the same row.
      if (!ReadBudget(POD.JobID.str(), POD.CostCode.str())) return stop("?POD:CostCode");
    } else if (type == "Equipment") {
      if (clip(POD.EquipmentID.str()).empty()) return stop("?POD:EquipmentID");
      if (clip(POD.CostCategory.str()).empty()) return stop("?POD:CostCategory");
    } else if (type == "Inventory") {
      if (!InventoryChecks()) return false;
    }
  }
  if (text) {
    // This clearing has to come before the budget test and the reconciliation below: with the
    // detail type blank the test passes, and with nothing invoiced the state comes out as 0.
    Blank(POD.Description, POD.QtyOrdered, POD.QtyThisPackSlip, POD.QtyRcvdNotInvoiced, POD.QtyInvoiced,
          POD.QtyBackord, POD.QtyThisInvoice, POD.INVQuantity);
    Blank(POD.PreTaxThisInvoice, POD.TaxThisInvoice, POD.TotalThisInvoice, POD.CommittedPrice, POD.PreTaxAmount,
          POD.TaxAmount, POD.TotalAmount, POD.AmountInvoiced);
    Blank(POD.PriceThisInvoice, POD.UnitPrice, POD.SerialID, POD.ConversionID, POD.Taxable,
          POD.DeliverAfterDate, POD.DeliveryDate, POD.DeadlineDate, POD.ReceiptDate);
    Blank(POD.UnitName, POD.DetailType, POD.Account, POD.JobID, POD.CostCode, POD.EquipmentID,
          POD.CostCategory, POD.Comment, POD.VendorCatalogID, POD.LocationID, POD.BinID);
  }
  if (!BudgetTest()) return false;
  // 0 is nothing invoiced, 1 partly, 2 fully. For 10 ordered, 0 invoiced gives 0, 4 gives 1, and
  // 10 or 12 gives 2.
  POD.Reconciliation = POD.QtyInvoiced.is_zero() ? 0 : POD.QtyInvoiced < POD.QtyOrdered ? 1 : 2;
  // In Canada the user ticks two boxes that are not record fields, so their combined code is put
  // into the record here, before the save; BoxesOf in Init does the reverse.
  if (Canada) POD.Taxable = line::TaxableOf(LOC_GST != 0, LOC_PST != 0);
  if (!text && clip(POD.DetailType.str()) == "Inventory") InventoryQuantity();
  if (text) POD.Text = line::PlainText(POD.Text.str());
  PriceMemory();
  // Tells TakeWindowEvent that the window closes after an OK, so the new vendor numbers left in
  // MOD are kept.
  LOC_OKPressed = 1;
  return true;
}

// ---- the window manager ------------------------------------------------------------------
Level LineForm::Init() {
  // The request is taken over here because the global one is set to 0 a few lines down, leaving
  // nothing for a procedure opened from this form to mistake for its own.
  Request = GLOBALREQUEST;
  ProcedureName = "UpdatePODetail";
  if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  // The order's number is read from the record the caller left in POD and kept aside, because a
  // new line starts from fresh fields; PrimeFields puts it back.
  CallerPOID = POD.POID;
  // A change order chosen in an earlier form and never taken must not reach this line.
  TEST = 0;
  for (klv::db::File* f : std::initializer_list<klv::db::File*>{
           &APVENDOR, &APVENDORALIAS, &EQCODE, &EQCOST, &GLMASTER, &INCNVRT, &SYSTEMS, &JCHEADER, &JCCOST,
           &JCCOD_FILE, &JCCOH_FILE, &EQHEADER, &POMASTER, &INMASTER, &INVENDOR, &NOTES})
    OpenFile(*f);
  OpenRelated(PODETAIL);
  SYSTEMS.clear();
  // The company settings are copied from the first SYSTEMS row, so later reads of that file cannot
  // change them under the form. With no row, Company keeps the values it had.
  if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) Company = SYS;
  Canada = clip(COUNTRY.str()) == "Canada";

  Build();
  switch (Request) {
    case InsertRecord: w.title = "Adding Purchase Order Detail"; break;
    case ChangeRecord: w.title = "Changing Purchase Order Detail"; break;
    case ViewRecord: w.title = "View Record"; break;
    default: w.title = "Update the PODetail File"; break;
  }
  // Must be set before PrimeUpdate: PrimeFields arranges the controls for a new line when `window`
  // is there, and skips that step otherwise.
  window = &w;
  AddUpdateFile(PODETAIL);
  CancelControl = "?CANCEL";
  HistoryKey = 734;
  AddHistoryFile(PODETAIL);
  for (auto [equate, field] :
       {std::pair{"?POD:ItemID", "ItemID"}, {"?POD:Description", "Description"},
        {"?POD:VendorCatalogID", "VendorCatalogID"}, {"?POD:QtyOrdered", "QtyOrdered"},
        {"?POD:UnitName", "UnitName"}, {"?POD:UnitPrice", "UnitPrice"}, {"?POD:TotalAmount", "TotalAmount"},
        {"?POD:Taxable", "Taxable"}, {"?POD:DeliverAfterDate", "DeliverAfterDate"},
        {"?POD:DeliveryDate", "DeliveryDate"}, {"?POD:DeadlineDate", "DeadlineDate"},
        {"?POD:ApplyShipping", "ApplyShipping"}, {"?POD:TextFlag", "TextFlag"}, {"?POD:Text", "Text"},
        {"?POD:DetailType", "DetailType"}, {"?POD:JobID", "JobID"}, {"?POD:Account", "Account"},
        {"?POD:EquipmentID", "EquipmentID"}, {"?POD:CostCode", "CostCode"}, {"?POD:CostCategory", "CostCategory"},
        {"?POD:ChangeOrder", "ChangeOrder"}})
    AddHistoryField(equate, field);
  SetProcedure(LookupJob, LookupProcedure(&klvjc::BROWSEJCHEADER));
  SetProcedure(LookupAccount, LookupProcedure(&klvgl::BROWSEGLMASTER));
  SetProcedure(LookupEquipment, LookupProcedure(&klveq::BROWSEEQHEADER));
  SetProcedure(LookupCostCode, LookupProcedure(&klvjc::BROWSEJCCOST));
  SetProcedure(LookupCategory, LookupProcedure(&klveq::BROWSEEQCOST));
  SetProcedure(LookupCatalogue, LookupProcedure(&klvin::UPDATEINVENDOR));
  if (Request == ViewRecord) {
    SetViewOnly();
  } else {
    OkControl = "?OK";
    // With Reinsert at 1 the form stays open after a save and goes on to another new line, which
    // TakeCompleted numbers; otherwise it closes.
    InsertAction = MOD::Reinsert == 1 ? klv::abc::InsertMode::Batch : klv::abc::InsertMode::Close;
  }
  ConfirmCancel = GLO::ConfirmCancel != 0;
  if (PrimeUpdate() != Level::Benign) return Level::Notify;

  ChangeOrdersShown = Request != InsertRecord;
  // Runs once the record is in place and before anything can be typed, while POD.TotalAmount is
  // still the stored amount.
  BudgetSetUp();
  LOC_OKPressed = 0;
  if (GENERIC) {
    // The type is held aside while the list is cut to three choices, then put back, so the record
    // keeps its value whatever the new list does to the field bound to it.
    const Text<11> type = POD.DetailType;
    w.control("?POD:DetailType").choices("G/L Account|Equipment|Inventory");
    POD.DetailType = type;
  }
  for (auto [equate, key] : {std::pair{"?POD:VendorCatalogID", "000POD:VendorCatalogID"},
                             {"?POD:Description", "000POD:Description"}}) {
    auto& c = w.control(equate);
    c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(key), c.text_case));
  }
  ApplyTextLine();
  // For a new line PrimeFields has already set the descriptions it needs, so this serves stored
  // lines and new inventory lines.
  if (Request != InsertRecord || clip(POD.DetailType.str()) == "Inventory") {
    FillDescriptions();
    if (clip(POD.DetailType.str()) == "Inventory") {
      FillUnits();
      ShowUnitList(true);
      PurchaseUnit = POD.UnitName;
    }
  }
  // Disabling the button also stops F10, since TakeKey presses OK when it is enabled.
  if (Request != InsertRecord && MOD::ViewOnly == 1) w.control("?OK").disabled = true;
  const std::array<std::pair<const char*, long>, 3> shown{{{kDates[0].entry, static_cast<long>(Company.ShowAcceptDate.to_double())},
                                                           {kDates[1].entry, static_cast<long>(Company.ShowDeliveryDate.to_double())},
                                                           {kDates[2].entry, static_cast<long>(Company.ShowDeadlineDate.to_double())}}};
  // A date the company does not use loses its entry, prompt and calendar button. The hiding lasts
  // while the form is open, because ApplyTextLine switches the whole group and not these controls.
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i].second == 0) {
      Show(kDates[i].entry, false);
      Show(kDates[i].calendar, false);
    }
  if (Canada) {
    // The hidden box is tied to a spare variable, so that a screen update cannot write a plain yes
    // or no over the code POD.Taxable holds for the two taxes.
    w.control("?POD:Taxable").bind(ref(UnusedTaxable)).hidden = true;
    w.control("?LOC:GST").hidden = false;
    w.control("?LOC:PST").hidden = false;
    line::BoxesOf(POD.Taxable, LOC_GST, LOC_PST);
  }
  if (Request == ChangeRecord) CatalogueRowAtOpen();
  ReadVendors();
  // Without these starting values the first event would find a changed price and work out the
  // amount of a stored line again, even if its amount had been typed by hand.
  LOC_SavedUnitPrice = POD.UnitPrice;
  LOC_SavedQuantity = POD.QtyOrdered;

  for (const char* c : {"?POD:Account", "?POD:ChangeOrder", "?POD:CostCategory", "?POD:CostCode", "?POD:Description",
                        "?POD:EquipmentID", "?POD:ItemID", "?POD:JobID", "?POD:UnitName", "?POD:VendorCatalogID"})
    EasyAutoEntry().Register(w, c, "UpdatePODetail");
  for (auto [entry, button] : kLookupButtons) w.control(entry).alert(Key::F2);
  for (const auto& d : kDates) {
    w.control(d.entry).alert(Key::F2);
    for (int k : klvmisc::DateKeys()) w.control(d.entry).alert(k);
  }
  for (int k : {Key::Keypad0 + 5, Key::Keypad0 + 6, Key::Keypad0 + 3, Key::KeypadPoint})
    w.control("?POD:DetailType").alert(k);
  for (const char* c : {"?POD:Description", "?POD:VendorCatalogID"}) w.control(c).alert(Key::CtrlMouseLeft);
  w.alert(Key::F10);
  w.alert(Key::F7);
  for (const auto& c : w.controls())
    if (c->kind() == ControlKind::Entry || c->kind() == ControlKind::Spin || c->kind() == ControlKind::Text)
      c->alert(Key::MouseRight);
  if (Request == ViewRecord)
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry || c->kind() == ControlKind::Text || c->kind() == ControlKind::Spin)
        c->read_only = true;
  // Opened after the controls, bindings and keys are settled; the focus below is then chosen by
  // the kind of line, as the item entry is hidden on a text line.
  Open();
  Navigator.ExcludeControl(w.control("?OK").number());
  Navigator.SetAlerts(0);
  w.select(POD.TextFlag != 0 ? "?POD:Text" : "?POD:ItemID");
  return Level::Benign;
}

// A new line: its defaults, its number, its detail type's controls.
void LineForm::PrimeFields() {
  POD.POID = CallerPOID;
  // The caller supplies the first number, and TakeCompleted moves it on after each save of a
  // repeated insert.
  POD.SequenceNo = MOD::NextSequenceNo;
  POD.QtyOrdered = 1;
  POD.ApplyShipping = 1;
  POD.Taxable = POM.Taxable;
  Distribution1 = "";
  Distribution2 = "";
  ChangeOrderDescription = "";
  PurchaseUnit = "";
  // A default job on the order outranks the company's default type: an order with one starts its
  // lines as job lines even if the company's default is Equipment. A company default of Job with
  // no job on the order gives a job line with a blank job.
  if (!clip(POM.DefaultJob.str()).empty() || clip(Company.PODefaultDetailType.str()) == "Job") {
    POD.DetailType = "Job";
    POD.JobID = POM.DefaultJob;
    // A blank or unknown job leaves the description blank; a name found is cut to the 40
    // characters the control shows.
    Distribution1 = !clip(POD.JobID.str()).empty() && ReadJob(POD.JobID.str()) ? JCH.JobName.str().substr(0, 40) : "";
    JOBFIELD = POD.JobID;
  } else {
    POD.DetailType = Company.PODefaultDetailType;
    const std::string type = clip(POD.DetailType.str());
    // APV is used as it stands, with no read here, so the caller must have the order's vendor in
    // that record. A blank default account leaves the entry empty.
    if (type == "G/L Account" && !clip(APV.DefaultAccount.str()).empty()) {
      POD.Account = APV.DefaultAccount;
      if (ReadAccount(POD.Account.str())) Distribution1 = GLM.Description.str().substr(0, 40);
    } else if (type == "Equipment") {
      FillDescriptions();
    }
  }
  // Has to be off before ApplyTextLine below, which reads it through ShowDetailType.
  ChangeOrdersShown = false;
  if (window) {
    ApplyTextLine();
    const bool inventory = clip(POD.DetailType.str()) == "Inventory";
    if (inventory) FillUnits();
    ShowUnitList(inventory);
    if (inventory) PurchaseUnit = POD.UnitName;
    ReadVendors();
    // The new line's price and quantity become the starting point for TakeEvent, in place of those
    // of the line just saved.
    LOC_SavedUnitPrice = POD.UnitPrice;
    LOC_SavedQuantity = POD.QtyOrdered;
    // The next line of a repeated insert starts where the first did, on the item.
    if (w.is_open()) w.select("?POD:ItemID");
  }
  WindowManager::PrimeFields();
}

Level LineForm::Kill() {
  // The entries are unregistered while the window still exists, ahead of the base class closing
  // down.
  EasyAutoEntry().Unregister(w);
  return WindowManager::Kill();
}

void LineForm::TakeCompleted() {
  // The next new line of a repetitive insert follows the one just saved.
  if (OriginalRequest == InsertRecord && MOD::Reinsert == 1) MOD::NextSequenceNo = POD.SequenceNo + 1;
}

// The line's own change (the line as written less the line as stored now) is booked in the
// save's transaction, when its order is on file; a new order's lines are booked by the
// order's first save. A line another station changed or deleted since this form read it
// (read again inside the transaction) books nothing here: a change is refused as changed by
// another station, an OK with nothing changed writes nothing.
Level LineForm::SaveRecord() {
  if (Request == ChangeRecord) {
    const auto stored = purchasing::CompareStoredLine(Loaded);
    if (stored == purchasing::StoredLine::Changed) return SaveChangedElsewhere();
    if (stored == purchasing::StoredLine::Gone) return WindowManager::SaveRecord();  // told by the write
  }
  if (Request == InsertRecord || Request == ChangeRecord) {
    // An empty text means the booking worked. Otherwise the line is not written: the text is
    // copied into the deferred report, so it is shown when the save is over and not in the middle
    // of its transaction.
    if (std::string e = purchasing::BookLineSave(); !e.empty()) {
      ReportAfterSave([e] { klv::ui::message(e); });
      return Level::Notify;
    }
  }
  return WindowManager::SaveRecord();
}

// ---- events --------------------------------------------------------------------------------
Level LineForm::TakeEvent() {
  const Event e = w.event();
  // F10 and F2 are dealt with ahead of the navigator and the base class, so neither sees them. The
  // action runs on AlertKey, not on the PreAlertKey before it, which would otherwise make it run
  // twice.
  if ((e == Event::AlertKey || e == Event::PreAlertKey) && (w.keycode() == Key::F10 || w.keycode() == Key::F2)) {
    if (e == Event::PreAlertKey) {
      w.cycle();
      return Level::Notify;
    }
    // With no control in focus an empty name is passed: F10 still works, and F2 finds no button to
    // press.
    return TakeKey(w.field_control() ? std::string(w.field()) : std::string(), w.keycode());
  }
  if (Navigator.TakeEvent()) return Level::Notify;
  const Level l = WindowManager::TakeEvent();
  // After every event: a unit price changed, or a quantity changed while neither the
  // quantity nor the unit price is being typed into, gives the amount again.
  if (window && !AcceptAll && POD.TextFlag == 0) {
    const auto* qty = w.find("?POD:QtyOrdered");
    const auto* price = w.find("?POD:UnitPrice");
    // A caret in either entry counts as typing. A quantity changed from 5 to 6 therefore waits
    // until both entries are left, while a changed unit price gives the amount at once.
    const bool typing = (qty && qty->sel_start != 0) || (price && price->sel_start != 0);
    if (POD.UnitPrice != LOC_SavedUnitPrice || (!(POD.QtyOrdered == LOC_SavedQuantity) && !typing)) AmountRule();
  }
  return l;
}

Level LineForm::TakeKey(const std::string& f, int k) {
  if (k == Key::F10) {
    // The key obeys the same limits as the mouse: a hidden or disabled OK is not pressed, though
    // the key is used up either way.
    if (!w.control("?OK").hidden && w.control("?OK").enabled()) Press("?OK");
    return Level::Notify;
  }
  // F2 comes down to pressing the button that belongs to the entry, so key and mouse share one
  // path; a date entry is matched by the calendar call that follows.
  for (auto [entry, button] : kLookupButtons)
    if (f == entry) Press(button);
  PressCalendarOfEntry(w, f, kDates);
  return Level::Notify;
}

Level LineForm::TakeFieldEvent() {
  if (w.event() == Event::AlertKey) {
    const std::string f(w.field());
    const int k = w.keycode();
    // A negative result from the popup menu leaves the click to the handling below.
    if (k == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
    if (k == Key::CtrlMouseLeft && (f == "?POD:Description" || f == "?POD:VendorCatalogID")) {
      // Dropping the leading "?" turns "?POD:Description" into "POD:Description", the name that
      // Init reads the saved case under, with "000" in front.
      klvmisc::TextCaseMenu(w, f, f.substr(1));
      return Level::Notify;
    }
    if (f == "?POD:DetailType") {
      const char* type = k == Key::Keypad0 + 5 ? "Job" : k == Key::Keypad0 + 6 ? "G/L Account"
                         : k == Key::Keypad0 + 3 ? "Inventory" : k == Key::KeypadPoint ? "Equipment" : nullptr;
      if (type) {
        // The type is looked for among the choices the list really has, so the Job key does
        // nothing once Init has taken Job off the list. Posting Accepted sends a match through the
        // same steps as a pick with the mouse.
        auto& list = w.control("?POD:DetailType");
        for (long n = 1; n <= list.choice_count(); ++n)
          if (list.choice_text(n) == type) {
            POD.DetailType = type;
            w.display("?POD:DetailType");
            w.post(Event::Accepted, "?POD:DetailType");
          }
        return Level::Notify;
      }
    }
    if (TakeDateKey(w, f, k, kDates, dates())) return Level::Notify;
  }
  return WindowManager::TakeFieldEvent();
}

Level LineForm::TakeSelected() {
  const Level l = WindowManager::TakeSelected();
  if (l != Level::Benign || AcceptAll) return l;
  const std::string f(w.field());
  // Reaching the unit name or the shipping box means the user has left quantity and price, so the
  // amount can be settled here.
  if (f == "?POD:UnitName" || f == "?POD:ApplyShipping") AmountRule();
  // Hands the line's equipment over in a shared variable on entering the category, so it is up to
  // date with what was last typed.
  if (f == "?POD:CostCategory") EQUIPFIELD = POD.EquipmentID;
  return Level::Benign;
}

Level LineForm::TakeWindowEvent() {
  // A close without a successful OK forgets the new vendor numbers, so they cannot be picked up
  // after an abandoned line. LOC_OKPressed is set at the end of SaveChecks.
  if (w.event() == Event::CloseWindow && LOC_OKPressed == 0) {
    MOD::NewVendorID = 0;
    MOD::NewVendorDetailID = 0;
  }
  return WindowManager::TakeWindowEvent();
}

Level LineForm::TakeAccepted() {
  const std::string f(w.field());
  if (!AcceptAll) EasyAutoEntry().TakeAccepted(w, f);
  if (f == "?OK") {
    // In view mode OK just closes the window, answered as a cancel, so neither the checks nor the
    // save run.
    if (Request == ViewRecord) return EndWindow(*this, RequestCancelled);
    // Brings what is on the screen into the record first, since the checks read POD. The display
    // after them shows what they changed, and the base class then carries out the save.
    w.update();
    if (!SaveChecks()) return Level::Notify;
    w.display();
    return WindowManager::TakeAccepted();
  }
  if (f == "?CANCEL") return WindowManager::TakeAccepted();
  if (f == "?HELP") {
    w.press_key(Key::F1);
    return Level::Notify;
  }
  if (f.rfind("?LOOKUP:", 0) == 0) return TakeLookupButton(f);
  if (f.rfind("?CAL:", 0) == 0) {
    TakeCalendarButton(w, f, kDates, dates(), [this] { w.update(); });
    return Level::Notify;
  }
  if (f == "?SELECT") {
    TakePriorityVendor();
    return Level::Notify;
  }
  if (f == "?ADDVENDOR" || f == "?CHANGEVENDOR") {
    EditCatalogueRow(f == "?ADDVENDOR" ? InsertRecord : ChangeRecord);
    return Level::Notify;
  }
  // The base class has its say on the entry first; if it objects, the form's own step for that
  // entry is not run.
  if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
  Level l = Level::Benign;
  if (f == "?POD:TextFlag") {
    if (!AcceptAll) ApplyTextLine();
  } else if (f == "?POD:DetailType") {
    if (!AcceptAll) DetailTypeChosen();
  } else if (f == "?POD:JobID") {
    // The job, cost code, account, equipment and category steps also run in the final pass over
    // all entries, and their result can stop it. The steps guarded by AcceptAll would change other
    // fields, so they wait for a real entry by the user.
    l = JobAccepted();
  } else if (f == "?POD:CostCode") {
    l = CostCodeAccepted();
  } else if (f == "?POD:ChangeOrder") {
    if (!AcceptAll) ChangeOrderAccepted();
  } else if (f == "?POD:Account") {
    l = AccountAccepted();
  } else if (f == "?POD:EquipmentID") {
    l = EquipmentAccepted();
  } else if (f == "?POD:CostCategory") {
    l = CategoryAccepted();
  } else if (f == "?POD:ItemID") {
    if (!AcceptAll) {
      // The item is applied before the vendor list is read, so the list follows the line as the
      // item left it.
      ApplyItem();
      ReadVendors();
    }
  } else if (f == "?POD:QtyOrdered") {
    if (!AcceptAll) {
      // A quantity that fails the minimum order check ends the step before any amount is worked
      // out from it.
      if (!MinimumOrderCheck()) return Level::Notify;
      AmountRule();
    }
  } else if (f == "?POD:UnitPrice") {
    // Needs no AcceptAll test, because AmountRule makes that test itself.
    AmountRule();
  } else if (f == "?POD:TotalAmount") {
    // A typed amount can change the price or quantity. Remembering both here keeps TakeEvent from
    // seeing a new price and putting a worked-out amount over the typed one.
    if (!AcceptAll && line::AmountTyped(POD)) {
      LOC_SavedUnitPrice = POD.UnitPrice;
      LOC_SavedQuantity = POD.QtyOrdered;
    }
  } else if (f == "?PurchaseUnit") {
    if (!AcceptAll) UnitChosen();
  } else if (f == "?POD:UnitName") {
    if (!AcceptAll) UnitTyped();
  }
  if (!AcceptAll) w.display();
  return l;
}

}  // namespace klvap::purchasing::po_line

namespace klvap {

// Before the call the caller sets GLOBALREQUEST and POD.POID, which Init reads. A new line also
// needs MOD::NextSequenceNo and the order and vendor rows in POM and APV, which PrimeFields takes
// its defaults from.
void UpdatePODetail() { RunForResponse<purchasing::po_line::LineForm>(); }

}  // namespace klvap
