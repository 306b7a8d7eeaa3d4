// The distribution line form (UpdateAPDetail, "Distribution Line Item"): its window and
// layout, opening, priming, closing; the record reads its parts share. The form's files
// are mapped in UpdateAPDetail_Form.hpp.
#include "klvap/invoices/UpdateAPDetail.hpp"

#include <algorithm>
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/DistributionLineRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPDetail_Form.hpp"
#include "klvap/shared/LineStockEntries.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/ARTITEM.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klveq/BROWSEEQCOST.hpp"
#include "siblings/klveq/BROWSEEQHEADER.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvin/BROWSEINBIN.hpp"
#include "siblings/klvin/BROWSEINLOC.hpp"
#include "siblings/klvin/BROWSEINMASTER.hpp"
#include "siblings/klvin/BROWSEINVENDOR.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"
#include "siblings/klvm2/BROWSETAXCODES.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::line_form {


// The serial numbers in stock of the item on the line: one list for every opening of
// the form, refilled each time it is built.
klv::rt::Queue<SerialRow> SerialList;

// Looks a tax code up by its key and leaves the record found in ART for the caller. The code is
// cut to ten characters first, the width of the tax code entry on the form, so "ABCDEFGHIJKL" is
// looked up as "ABCDEFGHIJ". The answer is false when the read gives any error.
bool ReadTaxCode(std::string_view code) {
  ARTCODE.clear();
  ART.TaxCode = clip(code.substr(0, std::min<std::size_t>(code.size(), 10)));
  return ARTCODE.get(ARTCODE.KeyTaxCode) == 0;
}
// Reads a change order line by its id into JCCOD, where OverBudgetConfirmed takes its budget and
// cost from. An id of zero means no line and gives false without a read, but JCCOD has been
// cleared by then, so what it held before the call is lost either way.
bool ReadChangeOrderLine(klv::rt::ULong id) {
  JCCOD_FILE.clear();
  JCCOD.CODID = static_cast<klv::rt::Long>(id);
  return id != 0 && JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0;
}

// ---- the form --------------------------------------------------------------------------

// ---- building ----------------------------------------------------------------------
void LineForm::Build() {
  // The controls are bound straight to the APDB record and to the form's own variables, so what is
  // typed lands there without a copying step. The equates given here are the names by which
  // ShowLayout, Init and the checks find a control again; a changed equate must be changed there
  // too.
  w.help = "UpdateAPDetail";
  // The prompt's equate is the control's own with ":Prompt" added. Show relies on this to hide or
  // show the two together.
  auto prompt = [&](const char* equate, const char* text) -> klv::ui::Control& {
    return w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", text);
  };
  auto entry = [&](const char* equate, klv::rt::Ref r, const char* picture) -> klv::ui::Control& {
    return w.add(ControlKind::Entry, equate).bind(r).pict(picture);
  };
  // An entry with its prompt; a figure shown with its prompt (hidden with it unless `shown`).
  auto typed = [&](const char* equate, const char* text, klv::rt::Ref r, const char* picture) -> klv::ui::Control& {
    prompt(equate, text);
    return entry(equate, r, picture);
  };
  // With `shown` false both the prompt and the figure start hidden. The PST amount is built this
  // way and is shown by Init when the company works with GST and PST.
  auto figure = [&](const char* equate, const char* text, klv::rt::Ref r, bool shown = true) {
    prompt(equate, text).hidden = !shown;
    w.add(ControlKind::String, equate).bind(r).pict("@n-15.2").hidden = !shown;
  };
  // A drop list of the rows of `rows` in the format `format`.
  auto pick_list = [&](const char* equate, klv::rt::Ref r, const char* format, auto& rows) {
    w.add(ControlKind::DropList, equate).bind(r).list_format(format).rows(klv::ui::queue_source(rows));
  };
  auto button = [&](const char* equate, const char* tip) {
    auto& b = w.add(ControlKind::Button, equate, "...");
    b.tip = tip;
  };
  prompt("?APDB:DETAILTYPE", "Detail Type");
  // The words of this list are the values ShowLayout, FirstField, PrimeFields and SaveChecks
  // compare DetailType with, so they must stay the same in all these places. The generic form
  // offers no "Job".
  w.add(ControlKind::DropList, "?APDB:DETAILTYPE")
      .bind(ref(APDB.DetailType))
      .choices(GENERIC ? "G/L Account|Inventory|Equipment" : "Job|G/L Account|Equipment|Inventory");
  // The first field of each type (one of them shows), then the descriptions under the
  // fields they describe.
  auto description = [&](const char* equate, klv::rt::Ref r, const char* picture) {
    prompt(equate, "");
    w.add(ControlKind::String, equate).bind(r).pict(picture);
  };
  // An entry with its prompt and its lookup button ("..."), typed in capitals when `upper`.
  auto picked = [&](const char* equate, const char* text, klv::rt::Ref r, const char* picture, bool upper,
                    const char* lookup, const char* tip) {
    auto& e = typed(equate, text, r, picture);
    if (upper) e.set_case(klv::ui::TextCase::Upper);
    button(lookup, tip);
  };
  // The first fields of all four types are built, although one shows at a time; ShowLayout picks
  // it from the detail type. Building them all lets the clerk change the type without the window
  // being built again.
  picked("?APDB:JobID", "Job", ref(APDB.JobID), "@s10", true, "?CALLLOOKUP:2", "Select a job");
  picked("?APDB:ControlAccount", "G/L Account", ref(APDB.ControlAccount), "@s12", false, "?CALLLOOKUP", "Select an account");
  picked("?APDB:EquipmentID", "Equipment ID", ref(APDB.EquipmentID), "@s10", true, "?CALLLOOKUP:3", "Select equipment");
  picked("?APDB:ItemID", "Item ID", ref(APDB.ItemID), "@s25", true, "?CALLLOOKUP:8", "Select an item");
  description("?DISTRIBUTION1", ref(DISTRIBUTION1), "@s30");
  picked("?APDB:CostCode", "Cost Code", ref(APDB.CostCode), "@s14", true, "?CALLLOOKUP:4", "Select a cost code");
  picked("?APDB:CostCategory", "Cost Category", ref(APDB.CostCategory), "@s10", true, "?CALLLOOKUP:5", "Select a cost category");
  picked("?APDB:LocationID", "Location", ref(APDB.LocationID), "@s10", true, "?CALLLOOKUP:6", "Select a location");
  description("?DISTRIBUTION2", ref(DISTRIBUTION2), "@s30");
  picked("?APDB:ChangeOrder", "Change Order", ref(APDB.ChangeOrder), "@s10", true, "?CALLLOOKUP:CHANGEORDER", "Select a change order");
  description("?DISTRIBUTION4", ref(DISTRIBUTION4), "@s30");
  picked("?APDB:BinID", "Area", ref(APDB.BinID), "@s10", true, "?CALLLOOKUP:7", "Select an area");
  description("?DISTRIBUTION3", ref(DISTRIBUTION3), "@s40");
  typed("?APDB:METER", "Meter Reading", ref(APDB.Meter), "@n-12");
  typed("?SerialNumber", "Serial Number", ref(SerialNumber), "@s40");
  // The second control on the same SerialNumber variable: a number can be typed in the entry above
  // or picked from this list. SaveChecks sends the clerk to whichever of the two is not hidden.
  pick_list("?SERIALNUMBER:2", ref(SerialNumber), "160L(2)|M~Serial Number~@s40@", SerialList);
  typed("?APDB:QUANTITY", "Quantity", ref(APDB.Quantity), "@n-15.3");
  typed("?APDB:UnitName", "Unit Name", ref(APDB.UnitName), "@s8");
  // Inventory lines pick a unit here, with its conversion beside it, while job and equipment lines
  // type the unit name in the entry above.
  pick_list("?LOCALUNITNAME", ref(LOCALUNITNAME), "40L(2)|M~Unit~@s8@60L(2)~Conversion~@s30@", Units);
  typed("?APDB:UNITCOST", "Unit Cost", ref(APDB.UnitCost), "@n-15.5");
  typed("?APDB:AMOUNT", "Amount", ref(APDB.Amount), "@n-15.2");
  w.add(ControlKind::Check, "?APDB:TAXABLE", "Subject to Sales Tax").bind(ref(APDB.Taxable));
  // The GST and PST boxes start hidden; Init shows them in place of the single taxable box when
  // GstPst is set.
  w.add(ControlKind::Check, "?LOC:GST", "Subject to GST").bind(ref(LOC_GST)).hidden = true;
  w.add(ControlKind::Check, "?LOC:PST", "Subject to PST").bind(ref(LOC_PST)).hidden = true;
  figure("?APDB:TAXAMOUNT", "Sales Tax", ref(APDB.TaxAmount));
  figure("?APDB:PSTAMOUNT", "PST", ref(APDB.PSTAmount), false);
  figure("?APDB:FREIGHTAMOUNT", "Shipping ", ref(APDB.FreightAmount));
  figure("?APDB:TOTALAMOUNT", "Total Amount", ref(APDB.TotalAmount));
  w.add(ControlKind::Check, "?APDB:APPLYSHIPPING", "Subject to Shipping").bind(ref(APDB.APPLYSHIPPING));
  typed("?APDB:CoPayeeName", "Use Tax Code", ref(APDB.CoPayeeName), "@s10").set_case(klv::ui::TextCase::Upper);
  button("?CALLLOOKUP:USETAXCODE", "Select a tax code");
  description("?LOC:TAXCODEDESC", ref(LOC_TAXCODEDESC), "@s50");
  typed("?APDB:Description:2", "Description", ref(APDB.Description), "@s100");
  w.add(ControlKind::Button, "?OK", "&OK").make_default();
  w.add(ControlKind::Button, "?CANCEL", "&Cancel");
  w.add(ControlKind::Button, "?HELP", "&Help");
  w.alias_key(Key::F10, Key::F10);
}

// The controls of each detail type, each entry with its prompt and lookup button.
void LineForm::Show(const char* equate, bool on) {
  // Either part may be missing: the lookup buttons have no prompt, and find then gives null, which
  // is passed over. An equate that is misspelt is passed over just as quietly.
  if (auto* c = w.find(equate)) c->hidden = !on;
  if (auto* p = w.find(std::string(equate) + ":Prompt")) p->hidden = !on;
}

// Sets which fields show from the detail type alone, so it must run again whenever DetailType
// changes. For "Job" it shows the job, the cost code and the unit name and hides the account,
// equipment and item fields. A blank or unknown type hides the fields of all four types.
void LineForm::ShowLayout() {
  const std::string type = clip(APDB.DetailType.str());
  const bool job = type == "Job", gl = type == "G/L Account", eq = type == "Equipment", inv = type == "Inventory";
  for (const char* c : {"?APDB:JobID", "?CALLLOOKUP:2", "?APDB:CostCode", "?CALLLOOKUP:4"}) Show(c, job);
  // The change order field needs both a job line and the company's switch; ShowDescriptions makes
  // the same test for the text that goes with it.
  const bool changeOrders = job && Company.UseChangeOrders != 0;
  for (const char* c : {"?APDB:ChangeOrder", "?CALLLOOKUP:CHANGEORDER"}) Show(c, changeOrders);
  for (const char* c : {"?APDB:ControlAccount", "?CALLLOOKUP"}) Show(c, gl);
  for (const char* c : {"?APDB:EquipmentID", "?CALLLOOKUP:3", "?APDB:CostCategory", "?CALLLOOKUP:5"}) Show(c, eq);
  // The meter is hidden for other types but not shown here for equipment, so that being an
  // equipment line is not by itself enough to bring it up.
  if (!eq) Show("?APDB:METER", false);
  for (const char* c : {"?APDB:ItemID", "?CALLLOOKUP:8", "?APDB:LocationID", "?CALLLOOKUP:6", "?APDB:BinID",
                        "?CALLLOOKUP:7", "?LOCALUNITNAME"})
    Show(c, inv);
  // As with the meter, the two serial controls are only hidden here. An inventory line leaves them
  // as they were, since which of them applies is not a matter of the type.
  if (!inv) {
    Show("?SerialNumber", false);
    Show("?SERIALNUMBER:2", false);
  }
  Show("?APDB:UnitName", job || eq);
  // The descriptions depend on the type as well, so they are settled last, once the fields they
  // belong to have been set.
  ShowDescriptions();
}

// Gives the equate of the field that identifies what the line is charged to. The account is the
// answer for "G/L Account" and also for a blank or unknown type, so the caller gets a control that
// exists in any case.
const char* LineForm::FirstField() const {
  const std::string type = clip(APDB.DetailType.str());
  if (type == "Job") return "?APDB:JobID";
  if (type == "Equipment") return "?APDB:EquipmentID";
  if (type == "Inventory") return "?APDB:ItemID";
  return "?APDB:ControlAccount";
}

// ---- the window manager ------------------------------------------------------------
Level LineForm::Init() {
  // The request is copied before GLOBALREQUEST is set to zero below. The title, the opening field
  // and SaveRecord go by this copy.
  Request = GLOBALREQUEST;
  ProcedureName = "UpdateAPDetail";
  ConfirmDelete = false;
  if (auto l = WindowManager::Init(); l != Level::Benign) return l;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  // The invoice's id, batch number and invoice number are kept as they stand at the opening.
  // SaveRecord hands them to InvoiceStillUnposted much later, when the shared APDB and APIB
  // buffers may hold something else.
  CallerInvoiceID = APDB.InvoiceID;
  InvoiceBatchNo = clip(APIB.BatchNo);
  InvoiceNo = clip(APIB.InvoiceNo);
  {
    // The read below goes through APIB, which holds the caller's invoice with values that may not
    // be on file yet. The guard keeps that buffer for the length of this block; without it the
    // caller's values would be replaced.
    const klv::abc::BufferGuard keep(APIB);
    APINVB.clear();
    APIB.InvoiceID = CallerInvoiceID;
    // Remembers whether the invoice was on file when the form opened. An invoice that was not
    // there yet must not be taken at the save for one deleted since.
    InvoiceOnFileAtOpen = APINVB.get(APINVB.KeyInvoiceID) == 0;
  }
  for (klv::db::File* f : LineFormFiles()) OpenFile(*f);
  OpenRelated(APDETB);
  SYSTEMS.clear();
  // The first SYSTEMS record is copied to Company, and the form's rules read that copy, so a later
  // read of SYSTEMS does not change them while the form is open. GstPst is worked out from the
  // copy and so has to come after it.
  if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) Company = SYS;
  GstPst = rules::GstPstMode(Company);

  // The controls must exist before the history fields, the layout and the alerts below look them
  // up by equate.
  Build();
  switch (Request) {
    case InsertRecord: w.title = "Adding Invoice Detail"; break;
    case ChangeRecord: w.title = "Changing Invoice Detail"; break;
    case ViewRecord: w.title = "View Record"; break;
    default: w.title = "Invoice Line Item Detail"; break;
  }
  window = &w;
  AddUpdateFile(APDETB);
  CancelControl = "?CANCEL";
  HistoryKey = 704;
  AddHistoryFile(APDETB);
  // Ties each control to the name of the APDB field it stands for, so the field's history can be
  // brought back into it. The serial number and the GST and PST boxes are variables of the form,
  // not fields of the record, and have no pair here.
  for (auto [equate, field] : {std::pair{"?APDB:DETAILTYPE", "DetailType"}, {"?APDB:ControlAccount", "ControlAccount"},
                               {"?APDB:EquipmentID", "EquipmentID"}, {"?APDB:ItemID", "ItemID"},
                               {"?APDB:JobID", "JobID"}, {"?APDB:CostCode", "CostCode"},
                               {"?APDB:CostCategory", "CostCategory"}, {"?APDB:LocationID", "LocationID"},
                               {"?APDB:ChangeOrder", "ChangeOrder"}, {"?APDB:BinID", "BinID"},
                               {"?APDB:METER", "Meter"}, {"?APDB:QUANTITY", "Quantity"},
                               {"?APDB:UnitName", "UnitName"}, {"?APDB:UNITCOST", "UnitCost"},
                               {"?APDB:AMOUNT", "Amount"}, {"?APDB:TAXABLE", "Taxable"},
                               {"?APDB:TAXAMOUNT", "TaxAmount"}, {"?APDB:FREIGHTAMOUNT", "FreightAmount"},
                               {"?APDB:TOTALAMOUNT", "TotalAmount"}, {"?APDB:APPLYSHIPPING", "APPLYSHIPPING"},
                               {"?APDB:CoPayeeName", "CoPayeeName"}, {"?APDB:Description:2", "Description"}})
    AddHistoryField(equate, field);

  SetProcedure(LookupAccount, LookupProcedure(&klvgl::BROWSEGLMASTER));
  SetProcedure(LookupEquipment, LookupProcedure(&klveq::BROWSEEQHEADER));
  SetProcedure(LookupJob, LookupProcedure(&klvjc::BROWSEJCHEADER));
  SetProcedure(LookupCostCode, LookupProcedure(&klvjc::BROWSEJCCOST));
  SetProcedure(LookupCategory, LookupProcedure(&klveq::BROWSEEQCOST));
  SetProcedure(LookupLocation, LookupProcedure(&klvin::BROWSEINLOC));
  SetProcedure(LookupArea, LookupProcedure(&klvin::BROWSEINBIN));
  SetProcedure(LookupTaxCode, LookupProcedure(&klvm2::BROWSETAXCODES));
  SetProcedure(LookupItem, LookupProcedure(&klvin::BROWSEINMASTER));
  SetProcedure(LookupVendorItem, LookupProcedure(&klvin::BROWSEINVENDOR));
  SetProcedure(LookupChangeOrder, LookupProcedure(&klvjc::LOOKUPCHANGEORDER));

  // A viewed line is given no OK control, so there is nothing for the window manager to take as
  // the order to save.
  if (Request == ViewRecord) {
    SetViewOnly();
  } else {
    OkControl = "?OK";
  }
  ConfirmCancel = GLO::ConfirmCancel != 0;
  // Priming has to come before the layout and the descriptions, which go by the detail type and
  // the ids in APDB. When it fails, Init ends here and the window is not opened.
  if (PrimeUpdate() != Level::Benign) return Level::Notify;

  // PrimeFields may have chosen "Job" or the batch's default type, and the generic form has no
  // "Job" in its list. A new line therefore starts there as an account line whatever was primed.
  if (GENERIC && Request == InsertRecord) APDB.DetailType = "G/L Account";
  ShowLayout();
  FillDescriptions(true);
  if (Request == ChangeRecord) TypeVisited = true;
  if (GstPst) {
    // The two boxes stand for the taxable code: the single box no longer writes it.
    w.control("?APDB:TAXABLE").bind(ref(UnusedTaxable)).hidden = true;
    w.control("?LOC:GST").hidden = false;
    w.control("?LOC:PST").hidden = false;
    // Taxable holds both taxes in one code: 1 is both, 2 is GST alone, 3 is PST alone, anything
    // else neither. A line with code 3 opens with GST clear and PST ticked. ValuesOnSuccess turns
    // the boxes back into the code, so the two must be changed together.
    LOC_GST = APDB.Taxable == 1 || APDB.Taxable == 2 ? 1 : 0;
    LOC_PST = APDB.Taxable == 1 || APDB.Taxable == 3 ? 1 : 0;
    Show("?APDB:PSTAMOUNT", true);
  }
  // The tax code's name is filled in before the descriptions are settled again, because a blank
  // description is hidden. The call made by ShowLayout above came too early to see it.
  FillTaxCodeName();
  ShowDescriptions();
  auto& description = w.control("?APDB:Description:2");
  description.set_case(klvmisc::CaseOf(klvmisc::GETCASE("000APDB:Description"), description.text_case));
  // The consent to an inactive job belongs to one opening of the form. Left at 1 from an earlier
  // line, it would make SaveChecks skip its question for this one.
  MOD::InactiveJobOK = 0;
  // These two values are what ValuesOnSuccess compares with to decide whether the invoice's tax
  // needs work. They are taken before RecomputeTotal runs below: a line stored at 100.00 that
  // comes out at 105.00 there counts as changed, even if the clerk typed nothing.
  TaxableAtOpen = APDB.Taxable;
  TotalAtOpen = APDB.TotalAmount;
  REPORTFILTER = "";
  if (Request == ViewRecord)
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry) c->read_only = true;

  // The registration names this window, and Kill takes it back with Unregister; the two belong
  // together.
  for (const char* c : {"?APDB:BinID", "?APDB:ChangeOrder", "?APDB:CoPayeeName", "?APDB:ControlAccount",
                        "?APDB:CostCategory", "?APDB:CostCode", "?APDB:Description:2", "?APDB:EquipmentID",
                        "?APDB:ItemID", "?APDB:JobID", "?APDB:LocationID", "?APDB:UnitName", "?SerialNumber"})
    EasyAutoEntry().Register(w, c, "UpdateAPDetail");
  for (const char* c : {"?APDB:ControlAccount", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:JobID", "?APDB:CostCode",
                        "?APDB:CostCategory", "?APDB:LocationID", "?APDB:ChangeOrder", "?APDB:BinID",
                        "?APDB:CoPayeeName"})
    w.control(c).alert(Key::F2);
  // These keys are handed to the form's own key handling on this control, as a second set is for
  // the cost code below.
  for (int k : {Key::Keypad0 + 5, Key::Keypad0 + 6, Key::Keypad0 + 3, Key::KeypadPoint, Key::Enter})
    w.control("?APDB:DETAILTYPE").alert(k);
  for (int k : {Key::Enter, Key::ctrl(Key::Keypad0 + 1), Key::ctrl(Key::Keypad0 + 2), Key::ctrl(Key::Keypad0 + 3),
                Key::ctrl(Key::Keypad0 + 6), Key::ctrl(Key::Keypad0 + 9), Key::ctrl(Key::KeypadPoint)})
    w.control("?APDB:CostCode").alert(k);
  w.control("?OK").alert(Key::Enter);
  w.alert(Key::F10);
  w.alert(Key::Esc);
  for (const auto& c : w.controls())
    if (c->kind() == ControlKind::Entry || c->kind() == ControlKind::DropList) c->alert(Key::MouseRight);
  // Brings the total into line with the amounts and the tax mode before the window is first shown.
  rules::RecomputeTotal(APDB, GstPst);
  Open();
  // OK, the detail type and the cost code have Enter alerted for themselves above, so the
  // navigator is told to leave these three alone. Otherwise the same key would have two handlers.
  Navigator.ExcludeControl(w.control("?OK").number());
  Navigator.ExcludeControl(w.control("?APDB:DETAILTYPE").number());
  Navigator.ExcludeControl(w.control("?APDB:CostCode").number());
  Navigator.SetAlerts(0);
  // A new line starts at its type, since the other fields depend on it. A changed line has its
  // type and starts at the first field of that type; a viewed line is given no starting field.
  if (Request == InsertRecord) {
    w.select("?APDB:DETAILTYPE");
  } else if (Request == ChangeRecord) {
    w.select(FirstField());
  }
  return Level::Benign;
}

void LineForm::PrimeFields() {
  // The id found in APDB at the opening comes first; when it was zero, the invoice now in APIB is
  // used. The line needs one of them to belong to its invoice.
  APDB.InvoiceID = CallerInvoiceID != 0 ? CallerInvoiceID : APIB.InvoiceID;
  DISTRIBUTION1 = "";
  DISTRIBUTION2 = "";
  TypeVisited = false;
  MOD::FocusTaxPending = 1;
  // A new line takes the batch's default for taxable, which Init then splits into the two boxes
  // when GstPst is set.
  APDB.Taxable = APB.TAXABLETRUEBYDEFAULT;
  // The first source that has something decides the type: the invoice's job, then the vendor's
  // default account, then the batch's default type. An invoice with a job thus starts a "Job" line
  // even if its vendor has a default account, and that account is then not filled in.
  if (!clip(APIB.JobID.str()).empty()) {
    APDB.DetailType = "Job";
  } else if (!clip(APV.DefaultAccount.str()).empty()) {
    APDB.DetailType = "G/L Account";
    APDB.ControlAccount = APV.DefaultAccount;
  } else {
    APDB.DetailType = APB.DEFAULTDETAILTYPE;
  }
  if (Company.CopyInvoiceDescription != 0) APDB.Description = APIB.Description;
  WindowManager::PrimeFields();
}

// The window is taken out of the auto entry register before the base closes down, so the register
// is not left with a window that is gone.
Level LineForm::Kill() {
  EasyAutoEntry().Unregister(w);
  return WindowManager::Kill();
}

// A description string shows when it has something to say and its field shows.
void LineForm::ShowDescriptions() {
  const std::string type = clip(APDB.DetailType.str());
  const bool changeOrders = type == "Job" && Company.UseChangeOrders != 0;
  // Pairs each description with its condition. The first serves whichever id field the type shows
  // and needs only some text; the second also needs a type other than the account, the third an
  // inventory line, the fourth change orders in use. A text left over from another type is
  // therefore not shown.
  const std::pair<const char*, bool> strings[] = {
      {"?DISTRIBUTION1", !clip(DISTRIBUTION1.str()).empty()},
      {"?DISTRIBUTION2", !clip(DISTRIBUTION2.str()).empty() && type != "G/L Account"},
      {"?DISTRIBUTION3", !clip(DISTRIBUTION3.str()).empty() && type == "Inventory"},
      {"?DISTRIBUTION4", !clip(DISTRIBUTION4.str()).empty() && changeOrders},
      {"?LOC:TAXCODEDESC", !clip(LOC_TAXCODEDESC.str()).empty()}};
  for (auto [equate, on] : strings) Show(equate, on);
}

void LineForm::Reset(bool force) {
  // Init sets `window` only after building, so a reset before that has nothing to show. During the
  // pass that accepts all fields the descriptions and DECIMALVARIABLE are left alone.
  if (window && !AcceptAll) ShowDescriptions();
  WindowManager::Reset(force);
  if (!AcceptAll) DECIMALVARIABLE = APDB.TotalAmount;
}

// The line is written only under an invoice still unposted, read again inside the line's
// save under its batch's lock (the lock the invoice's delete and posting take): a line of
// an invoice deleted or posted at another station since the form opened is not written,
// and the clerk is told; the form closes.
Level LineForm::SaveRecord() {
  // Other requests write no line and go straight to the base class.
  if (Request == InsertRecord || Request == ChangeRecord) {
    // An empty answer means the invoice can still take the line. Otherwise the answer is the text
    // for the clerk, and it also decides below what happens to the form.
    const std::string gone =
        invoices::InvoiceStillUnposted(CallerInvoiceID, InvoiceBatchNo, InvoiceNo, InvoiceOnFileAtOpen, "The line was not saved.");
    if (!gone.empty()) {
      // The cause is read from the wording of the message. A text with this phrase means the
      // invoice is gone and the form closes; any other text, such as a failed read, leaves the
      // form open for another try. Whoever rewords the message in InvoiceStillUnposted must change
      // the phrases here too.
      const bool closes = gone.find(" at another station while it was open here.") != std::string::npos;
      const char* title = !closes                                              ? "Line Not Saved"
                          : gone.find(" was posted at ") != std::string::npos ? "Invoice Posted"
                                                                               : "Invoice Deleted";
      // The message is put off until the save is over, since a box shown now would hold the
      // batch's lock until the clerk answered. The texts are captured by value because this
      // function has returned by then.
      ReportAfterSave([this, gone, title, closes] {
        klv::ui::message(gone, title, MessageIcon::Exclamation);
        if (!closes) return;
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
      });
      // Returning here keeps the base class from writing the line.
      return Level::Notify;
    }
  }
  return WindowManager::SaveRecord();
}

// Runs after a completed save. A failure noted by the serial number's save step is told here, and
// the text is then cleared so that the next line saved from the same form does not repeat it.
void LineForm::TakeCompleted() {
  DECIMALVARIABLE = APDB.TotalAmount;
  if (!SerialFailure.empty()) {
    klv::ui::message(SerialFailure);
    SerialFailure.clear();
  }
}

}  // namespace klvap::line_form

namespace klvap {

using namespace line_form;


// The list is built on the first call and lives as long as the program, so callers may keep the
// reference. Init opens these files from it, and the invoice form uses the same list; a file the
// form starts to read must be added here.
const std::vector<klv::db::File*>& LineFormFiles() {
  static const std::vector<klv::db::File*> files{
      &SYSTEMS, &JCHEADER, &JCCOST, &JCCOD_FILE, &JCCOH_FILE, &GLMASTER, &EQHEADER, &EQCODE, &EQCOST,
      &INMASTER, &INSERIAL, &INPURCH, &INCNVRT, &INVENDOR, &INLOC, &INBIN, &ARTCODE, &PRSTATE, &ARTITEM,
      &NOTES, &APVENDORALIAS};
  return files;
}

void UpdateAPDetail() { RunForm<LineForm>(); }

}  // namespace klvap
