// The purchase order form: the window and its set-up, priming a new order (issue date,
// purchasing agent, number, tax rate), the vendor entry (id, start of a name, the vendor
// name list or the picker) and its validation, the job entries, the number's duplicate
// warning, the dates, the totals in both tax modes and the header's buttons. The ship-to
// is in UpdatePOMaster_ShipTo.cpp; the lines tab and the save in UpdatePOMaster_Lines.cpp;
// what it does as the commitment form does in OrderForm.cpp.
#include "klvap/purchasing/UpdatePOMaster.hpp"

#include <algorithm>
#include <cctype>

#include "klvap/purchasing/EnterShipToAddress.hpp"
#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/RenumberPODetail.hpp"
#include "klvap/purchasing/UpdatePOMaster_Form.hpp"
#include "klvap/shared/DateEntries.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings/klvmisc/UPDATEDROPLIST.hpp"

namespace klvap::invoice_form {
std::string WrapNote(std::string text);  // the library's breaking of a note into lines
}

namespace klvap::po_form {

using namespace klvap::window_names;
namespace MOD = klvap::purchasing::MOD;
using purchasing::AllDigits;
using purchasing::Digits;

namespace {

// The drop list's rows are chosen by this text, and it goes to the list's own form through
// REPORTFILTER. It has to match the FieldName stored in the rows, or the combo comes up empty.
constexpr const char* kAgentList = "POM Purchasing Agent";
// The choices of the PST list. Each must also stand in the table of PSTRateFromProvince, because a
// name missing there leaves the previous rate in force.
constexpr const char* kProvinces = "None|AB|BC|MB|NB|NL|NT|NS|NU|ON|PE|QC|SK|YT";

// The fields whose text case follows the user's preference, with their preference keys.
constexpr std::pair<const char*, const char*> kCaseFields[] = {{"?POM:Terms", "POM:Terms"},
                                                               {"?POM:FOB", "POM:FOB"},
                                                               {"?POM:PONumber", "POM:PONumber"},
                                                               {"?POM:PreparedBy", "POM:PreparedBy"}};

// Each date entry with its calendar button. An entry added here also needs its own line in
// EntryDate.
constexpr klvap::DateEntryButton kDates[] = {{"?POM:IssueDate", "?CalIssueDate"},
                                             {"?POM:DeliverAfterDate", "?CalAcceptDate"},
                                             {"?POM:DeliveryDate", "?CalDeliveryDate"},
                                             {"?POM:DeadlineDate", "?CalDeadlineDate"}};

// The entries whose lookup button F2 presses.
constexpr std::pair<const char*, const char*> kLookups[] = {{"?EnteredVendor", "?CallLookupVendor"},
                                                            {"?POM:ShipToJob", "?CallLookupShipJob"},
                                                            {"?POM:ShipToVendor", "?CallLookupShipVendor"},
                                                            {"?POM:ShipToCustomer", "?CallLookupShipCustomer"},
                                                            {"?POM:DefaultJob", "?CallLookupDefaultJob"}};

// Gives the order's date field behind an entry, by reference, so the calendar and key handling
// change the record directly. Any name not listed falls through to the issue date.
klv::rt::Long& EntryDate(std::string_view e) {
  if (e == "?POM:DeliverAfterDate") return POM.DeliverAfterDate;
  if (e == "?POM:DeliveryDate") return POM.DeliveryDate;
  if (e == "?POM:DeadlineDate") return POM.DeadlineDate;
  return POM.IssueDate;
}

// The PST percent of a province; false for a value the table does not name.
bool PSTRateFromProvince(const std::string& province, double& rate) {
  // Rates are in percent, not fractions: 9.975 stands for 9.975%, and Totals divides by 100. A
  // province at 0 is still found and returns true, which differs from an unknown name, where the
  // rate is not touched.
  static const std::pair<const char*, double> table[] = {
      {"None", 0}, {"AB", 0},  {"NT", 0}, {"NU", 0}, {"YT", 0}, {"BC", 7},     {"MB", 8},  {"NB", 8},
      {"NL", 8},   {"ON", 8},  {"PE", 9}, {"QC", 9.975}, {"NS", 10}, {"SK", 10}};
  for (const auto& [p, r] : table)
    if (province == p) {
      rate = r;
      return true;
    }
  return false;
}

}  // namespace

// Reads the first settings record into SYS. The result is false when there is none; the callers
// here then clear the buffer and work with blank settings.
bool ReadCompany() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}

// ---- opening ----------------------------------------------------------------------------

Level Form::Init() {
  // Sets the form up in a fixed order: settings, controls, files, the record, visibility, lists,
  // totals. A window that does not open ends it at once with the level it gave.
  if (const Level l = OpenOrderWindow("UpdatePOMaster"); l != Level::Benign) return l;
  // The settings come before Build and Place because Place leaves out the rows of optional dates
  // the company does not show, and the tax mode decides which totals group is used.
  if (!ReadCompany()) SYSTEMS.clear();
  GSTMode = SYS.UseGSTPST == 1;
  Build();
  Place();
  RegisterTabs(7, 8);
  HistoryKey = 734;
  AddHistoryFile(POMASTER);
  // Ties each entry to the field of the saved order it can be refilled from. The typed vendor is
  // not a field of the record, so TakeEvent handles its history itself.
  for (const auto& [equate, field] :
       std::initializer_list<std::pair<const char*, const char*>>{
           {"?POM:Terms", "Terms"}, {"?POM:ShipToType", "ShipToType"},
           {"?POM:ShipToCustomer", "ShipToCustomer"}, {"?POM:ShipToJob", "ShipToJob"},
           {"?POM:ShipToVendor", "ShipToVendor"}, {"?POM:PONumber", "PONumber"}, {"?POM:IssueDate", "IssueDate"},
           {"?POM:DeliverAfterDate", "DeliverAfterDate"}, {"?POM:DeliveryDate", "DeliveryDate"},
           {"?POM:DeadlineDate", "DeadlineDate"}, {"?POM:ShipToProvince", "ShipToProvince"},
           {"?POM:DefaultJob", "DefaultJob"}, {"?POM:PreparedBy", "PreparedBy"}, {"?POM:FOB", "FOB"},
           {"?POM:ShipVia", "ShipVia"}, {"?POM:Taxable", "Taxable"}, {"?POM:Active", "Active"},
           {"?POM:TaxRate", "TaxRate"}, {"?POM:TaxAmount", "TaxAmount"}, {"?POM:FreightAmount", "FreightAmount"},
           {"?POM:DiscountAmount", "DiscountAmount"}, {"?POM:CheckNo", "CheckNo"},
           {"?POM:OtherCharges", "OtherCharges"}})
    AddHistoryField(equate, field);
  OpenOrderFiles({&POMASTERALIAS, &PODETAIL, &PODETSER, &APINV, &APDETAIL, &APVENDOR, &APVENDORALIAS, &DROPLIST,
                  &INMASTER, &INITEM, &INPURCH, &IMAGES, &SYSTEMS, &USERFILE, &USERLOG, &JCHEADER, &ARCUST, &JCCOST,
                  &JCCOD_FILE, &NOTES, &INVENDOR, &ARSHIPTO});
  // A delete comes from the browse's delete, which has asked and reversed what the order
  // booked already: the order (with its lines, their serial numbers, notes and
  // attachments) goes without a question of its own.
  ConfirmDelete = false;
  // Nothing below makes sense without a record, so a failure here ends the opening.
  if (PrimeUpdate() != Level::Benign) return Level::Notify;
  // The vendor entry is text held by the form, not by the record, so a changed order has to put
  // its id there.
  if (Request == ChangeRecord) EnteredVendor = std::to_string(POM.VendorID);
  // The lines in 1, 2, 3 ... order before they are listed.
  klvap::RenumberPODetail(POM.POID);
  // Fills the list behind the vendor name combo, which RememberVendorName later keeps current.
  klvap::LoadVendorQueue();
  Agents->Reset();
  for (const char* c : {"?EnteredVendor", "?POM:DefaultJob", "?POM:FOB", "?POM:PONumber", "?POM:PreparedBy",
                        "?POM:ShipToJob", "?POM:ShipToProvince", "?POM:ShipVia", "?POM:Terms"})
    EasyAutoEntry().Register(w, c, "UpdatePOMaster");
  // Here there are no jobs: Job goes from the ship-to types and the default job is hidden.
  // Otherwise the Project entry is hidden, which is why Place can give both the same row.
  if (GENERIC) {
    w.control("?POM:ShipToType").choices("Vendor|Customer|Company|Will Call|Other");
    for (const char* c : {"?POM:DefaultJob:Prompt", "?POM:DefaultJob", "?CallLookupDefaultJob"}) w.control(c).hidden = true;
  } else {
    for (const char* c : {"?POM:ShipToProvince:Prompt", "?POM:ShipToProvince"}) w.control(c).hidden = true;
  }
  ShowShipToControls();
  if (Request == ChangeRecord || Request == ViewRecord) ShowSavedOrder();
  // Covers a stored order without an issue date; a new one already has today's date from
  // PrimeFields.
  if (POM.IssueDate == 0) POM.IssueDate = klv::rt::today();
  // The company's switches decide for prompt, entry and calendar button together. Place tests the
  // same three switches, so a date that is shown also has a position.
  const struct {
    const char* prompt;
    const char* entry;
    const char* calendar;
    bool shown;
  } optional[] = {{"?POM:DeliverAfterDate:Prompt", "?POM:DeliverAfterDate", "?CalAcceptDate", SYS.ShowAcceptDate != 0},
                  {"?POM:DeliveryDate:Prompt", "?POM:DeliveryDate", "?CalDeliveryDate", SYS.ShowDeliveryDate != 0},
                  {"?POM:DeadlineDate:Prompt", "?POM:DeadlineDate", "?CalDeadlineDate", SYS.ShowDeadlineDate != 0}};
  for (const auto& o : optional)
    for (const char* c : {o.prompt, o.entry, o.calendar}) w.control(c).hidden = !o.shown;
  // The alternate address only goes with a customer, so its button is hidden for the other ship-to
  // types.
  w.control("?Alternate").hidden = clip(POM.ShipToType) != "Customer";
  if (GSTMode) {
    // Writes the percent without trailing zeros: 5 gives "5%" and 9.975 gives "9.975%".
    char percent[32];
    std::snprintf(percent, sizeof percent, "%g", SYS.VATaxPercent);
    GSTCaption = clip(SYS.VATAbbreviation) + "  " + percent + "%";
    w.control("?GSTCaption").text = GSTCaption;
    // In this tax mode CheckNo holds the PST province, and a new order starts with the company's
    // own.
    if (Request == InsertRecord) POM.CheckNo = SYS.State.str();
    double rate = 0;
    if (PSTRateFromProvince(clip(POM.CheckNo), rate)) LOC_PSTRate = rate;
    w.control("?TotalGroup").hidden = true;
    w.control("?POM:Taxable").hidden = true;
    // Unpacks the order's single tax code into two ticks: 1 is both taxes, 2 GST alone, 3 PST
    // alone and 0 neither. TakeAccepted packs them again by the same code, so the two places must
    // change together.
    LOC_GST = POM.Taxable == 1 || POM.Taxable == 2;
    LOC_PST = POM.Taxable == 1 || POM.Taxable == 3;
  } else {
    w.control("?GSTGroup").hidden = true;
    w.control("?LOC:GST").hidden = true;
    w.control("?LOC:PST").hidden = true;
  }
  w.control("?LOC:RecordCountDisplay").hidden = GLO::RecordCounts == 0;
  SetEntryKeys(kCaseFields, kDates,
               {"?EnteredVendor", "?POM:ShipToJob", "?POM:ShipToVendor", "?POM:ShipToCustomer", "?POM:DefaultJob"});
  CityLine();
  RefreshLines();
  RefreshReconciliation();
  RefreshAttachmentsAndNotes();
  // Comes after the refreshes, since it works from the subtotals and bolds the tabs by what the
  // lists, attachments and notes hold.
  Totals();
  // Taken after the set-up has made its own changes to the order, such as a filled-in issue date,
  // and only when changing.
  if (Request == ChangeRecord) Loaded.take(POMASTER);
  SetTitle("Adding a Purchase Order", "Changing a Purchase Order");
  Ready = true;
  Open();
  nav.ExcludeControl(w.control("?OK").number());
  nav.SetAlerts(0);
  return Level::Benign;
}

// Creates the controls and binds them to the order's fields. Controls for both tax modes and both
// kinds of job entry are made regardless; Init then hides those that do not apply, so code that
// addresses a control by name finds it in either mode.
void Form::Build() {
  auto add = [this](ControlKind k, const char* equate, const char* text, klv::ui::Control* parent) -> klv::ui::Control& {
    return w.add(k, equate, text, parent);
  };
  // Vendor
  auto* vg = &add(ControlKind::Group, "?VendorGroup", "Vendor Information", nullptr);
  add(ControlKind::Prompt, "?EnteredVendor:Prompt", "Vendor ID", vg);
  // Bound to text rather than to the number, because it takes a vendor id or the start of a name.
  // The id itself lives in POM.VendorID, whose own entry stays hidden.
  add(ControlKind::Entry, "?EnteredVendor", "", vg).bind(ref(EnteredVendor)).pict("@s10");
  auto& vid = add(ControlKind::Entry, "?POM:VendorID", "", vg).bind(ref(POM.VendorID)).pict("@n_6b");
  vid.hidden = true;
  add(ControlKind::Button, "?CallLookupVendor", "", vg).tip_text("Select a Vendor").icon = "Lookup.ico";
  add(ControlKind::Combo, "?LocalVendorName", "", vg)
      .bind(ref(LocalVendorName))
      .pict("@s50")
      .list_format("200L(2)*@s50@")
      .rows(klv::ui::queue_source(klvap::VendorQueue));
  add(ControlKind::Prompt, "?APV:Phone:Prompt", "Phone", vg);
  add(ControlKind::String, "?APV:Phone", "", vg).bind(ref(APV.Phone)).pict("@s20");
  add(ControlKind::Button, "?MoreVendorInfo", "&More Vendor Info", vg);
  add(ControlKind::Prompt, "?APV:Fax:Prompt", "Fax", vg);
  add(ControlKind::String, "?APV:Fax", "", vg).bind(ref(APV.Fax)).pict("@s20");
  add(ControlKind::Prompt, "?POM:Terms:Prompt", "Terms", vg);
  add(ControlKind::Entry, "?POM:Terms", "", vg).bind(ref(POM.Terms)).pict("@s20");
  add(ControlKind::Button, "?Envelope", "Envelope / Label", vg);
  // Ship to
  auto* sg = &add(ControlKind::Group, "?ShipToGroup", "Ship To", nullptr);
  add(ControlKind::Prompt, "?POM:ShipToType:Prompt", "Type", sg);
  add(ControlKind::DropList, "?POM:ShipToType", "", sg)
      .bind(ref(POM.ShipToType))
      .choices("Job|Vendor|Customer|Company|Will Call|Other");
  add(ControlKind::Button, "?EditShipping", "&Edit Shipping Information", sg);
  add(ControlKind::Prompt, "?POM:ShipToCustomer:Prompt", "Customer", sg);
  add(ControlKind::Entry, "?POM:ShipToCustomer", "", sg).bind(ref(POM.ShipToCustomer)).pict("@n_6b");
  add(ControlKind::Button, "?CallLookupShipCustomer", "", sg).tip_text("Select a Customer").icon = "Lookup.ico";
  add(ControlKind::Button, "?Alternate", "Alternate", sg);
  add(ControlKind::Prompt, "?POM:ShipToJob:Prompt", "Job", sg);
  add(ControlKind::Entry, "?POM:ShipToJob", "", sg).bind(ref(POM.ShipToJob)).pict("@s10");
  add(ControlKind::Button, "?CallLookupShipJob", "", sg).tip_text("Select a Job").icon = "Lookup.ico";
  add(ControlKind::Prompt, "?POM:ShipToVendor:Prompt", "Vendor", sg);
  add(ControlKind::Entry, "?POM:ShipToVendor", "", sg).bind(ref(POM.ShipToVendor)).pict("@n_6b");
  add(ControlKind::Button, "?CallLookupShipVendor", "", sg).tip_text("Select a Vendor").icon = "Lookup.ico";
  add(ControlKind::String, "?POM:ShipToName", "", sg).bind(ref(POM.ShipToName)).pict("@s50");
  add(ControlKind::String, "?POM:ShipToAddress1", "", sg).bind(ref(POM.ShipToAddress1)).pict("@s50");
  add(ControlKind::String, "?POM:ShipToAddress2", "", sg).bind(ref(POM.ShipToAddress2)).pict("@s50");
  add(ControlKind::String, "?CityStateZipString", "", sg).bind(ref(CityStateZipString)).pict("@s40");
  // Miscellaneous
  auto* mg = &add(ControlKind::Group, "?MiscGroup", "Miscellaneous", nullptr);
  add(ControlKind::Prompt, "?POM:PONumber:Prompt", "PO Number", mg);
  add(ControlKind::Entry, "?POM:PONumber", "", mg).bind(ref(POM.PONumber)).pict("@s15");
  // The date column holds the address of the order's field, so the loop binds each entry straight
  // to the record.
  const struct {
    const char* prompt;
    const char* text;
    const char* entry;
    klv::rt::Long* date;
    const char* calendar;
  } dates[] = {{"?POM:IssueDate:Prompt", "Issue Date", "?POM:IssueDate", &POM.IssueDate, "?CalIssueDate"},
               {"?POM:DeliverAfterDate:Prompt", "Accept Date", "?POM:DeliverAfterDate", &POM.DeliverAfterDate,
                "?CalAcceptDate"},
               {"?POM:DeliveryDate:Prompt", "Delivery Date", "?POM:DeliveryDate", &POM.DeliveryDate, "?CalDeliveryDate"},
               {"?POM:DeadlineDate:Prompt", "Deadline Date", "?POM:DeadlineDate", &POM.DeadlineDate, "?CalDeadlineDate"}};
  for (const auto& d : dates) {
    add(ControlKind::Prompt, d.prompt, d.text, mg);
    add(ControlKind::Entry, d.entry, "", mg).bind(klv::rt::ref_date(*d.date)).pict("@d1b");
    add(ControlKind::Button, d.calendar, "", mg).tip_text("Select a Date").icon = "Calendar.ico";
  }
  add(ControlKind::Prompt, "?POM:ShipToProvince:Prompt", "Project", mg);
  add(ControlKind::Entry, "?POM:ShipToProvince", "", mg).bind(ref(POM.ShipToProvince)).pict("@s30");
  add(ControlKind::Prompt, "?POM:DefaultJob:Prompt", "Default Job", mg);
  add(ControlKind::Entry, "?POM:DefaultJob", "", mg).bind(ref(POM.DefaultJob)).pict("@s10");
  add(ControlKind::Button, "?CallLookupDefaultJob", "", mg).tip_text("Select a Job").icon = "Lookup.ico";
  add(ControlKind::Prompt, "?POM:PreparedBy:Prompt", "Purch. Agent", mg);
  add(ControlKind::Combo, "?POM:PreparedBy", "", mg)
      .bind(ref(POM.PreparedBy))
      .pict("@s20")
      .list_format("120L(2)|M@s30@");
  // The purchasing agents: the drop list's rows of that name; a name typed that is not
  // among them is added through the list's own form.
  Agents = std::make_unique<klv::abc::FileDropComboClass>(w, "?POM:PreparedBy", DROPLIST, DROPLIST.KeyFieldValue,
                                                          "DPL:StringVal", ref(POM.PreparedBy));
  // Limits the combo to the purchasing agents among all the drop list rows.
  Agents->AddRange("DPL:FieldName", klv::rt::Value(kAgentList));
  Agents->AllowAdd = true;
  // The list's form takes its request and the list's name from globals, so both are set before the
  // call. Its response is passed back to tell the combo whether the name was added.
  Agents->UpdateProcedure = [](int request) {
    GLOBALREQUEST = request;
    REPORTFILTER = kAgentList;
    klvmisc::UPDATEDROPLIST();
    return static_cast<int>(GLOBALRESPONSE);
  };
  add(ControlKind::Prompt, "?POM:FOB:Prompt", "FOB", mg);
  add(ControlKind::Entry, "?POM:FOB", "", mg).bind(ref(POM.FOB)).pict("@s20");
  add(ControlKind::Prompt, "?POM:ShipVia:Prompt", "Ship Via", mg);
  add(ControlKind::Entry, "?POM:ShipVia", "", mg).bind(ref(POM.ShipVia)).pict("@s20");
  add(ControlKind::Check, "?POM:Taxable", "Taxable", mg).bind(ref(POM.Taxable));
  // The two ticks are bound to fields of the form, not of the order. The order only stores the
  // combined code in POM.Taxable.
  add(ControlKind::Check, "?LOC:GST", "Subject to GST", mg).bind(ref(LOC_GST));
  add(ControlKind::Check, "?LOC:PST", "Subject to PST", mg).bind(ref(LOC_PST));
  add(ControlKind::Check, "?POM:Active", "Active", mg).bind(ref(POM.Active));
  // The tabs
  auto* sheet = &add(ControlKind::Sheet, "?CurrentTab", "", nullptr);
  auto* lt = &add(ControlKind::Tab, "?Tab:Lines", "Line Item Detail", sheet);
  add(ControlKind::String, "?LOC:RecordCountDisplay", "", lt).bind(ref(LOC_RecordCountDisplay)).pict("@s20");
  add(ControlKind::List, "?Browse:2", "", lt)
      .list_format("16R(2)|M~Line~L(1)@n_4b@27L(2)|M~ID~L(1)@s15@108L(2)|M~Description~L(1)@s60@"
                   "47R(2)|M~Quantity~L(1)@n-12.4b@45R(2)|M~Unit Price~L(1)@n-13.4b@52R(2)|~Total~L(1)@n-13.2b@")
      .rows(LineRows);
  add(ControlKind::Button, "?Insert:2", "&Add", lt);
  add(ControlKind::Button, "?Change:2", "&Change", lt);
  add(ControlKind::Button, "?Delete:2", "&Delete", lt);
  add(ControlKind::Button, "?MoveUp", "", lt).tip_text("Move the line up").icon = "up.ico";
  add(ControlKind::Button, "?MoveTop", "", lt).tip_text("Move the line to the top").icon = "top.ico";
  add(ControlKind::Button, "?MoveDown", "", lt).tip_text("Move the line down").icon = "down.ico";
  add(ControlKind::Button, "?MoveBottom", "", lt).tip_text("Move the line to the bottom").icon = "bottom.ico";
  add(ControlKind::Button, "?Import", "Import", lt);
  add(ControlKind::Button, "?SendLines", "", lt).tip_text("Send list box contents to ...").icon = "sendto.ico";
  auto* rt = &add(ControlKind::Tab, "?Tab:Reconciliation", "Reconciliation", sheet);
  add(ControlKind::List, "?List", "", rt)
      .list_format("46L(2)|M~Invoice #~L(1)@s30@39R(1)|M~Date~L(1)@d1@72R(1)|M~Quantity Reconciled~L(1)@n-13.2@"
                   "60R(1)|M~Amount Reconciled~L(1)@n-15.2@")
      .rows(ReconRows);
  // The paging numbers are the same two that Init passes to RegisterTabs, and the tabs are told
  // when the order is only viewed.
  Tabs.Build(w, *sheet, Request == ViewRecord, 7, 8);
  // Totals
  auto* tg = &add(ControlKind::Group, "?TotalGroup", "Totaling", nullptr);
  add(ControlKind::Prompt, "?POM:PreTaxAmount:Prompt", "Subtotal", tg);
  add(ControlKind::String, "?POM:PreTaxAmount", "", tg).bind(ref(POM.PreTaxAmount)).pict("@n-14.2");
  add(ControlKind::Prompt, "?POM:TaxRate:Prompt", "Tax", tg);
  add(ControlKind::Entry, "?POM:TaxRate", "", tg).bind(ref(POM.TaxRate)).pict("@N7.3~%~b");
  add(ControlKind::Entry, "?POM:TaxAmount", "", tg).bind(ref(POM.TaxAmount)).pict("@n-14.2b");
  add(ControlKind::Prompt, "?POM:FreightAmount:Prompt", "Shipping", tg);
  add(ControlKind::Entry, "?POM:FreightAmount", "", tg).bind(ref(POM.FreightAmount)).pict("@n-14.2b");
  add(ControlKind::Prompt, "?POM:POAmount:Prompt", "Total", tg);
  add(ControlKind::String, "?POM:POAmount", "", tg).bind(ref(POM.POAmount)).pict("@n-14.2");
  // The second totals group shares the subtotal and total fields with the first, so its controls
  // need names of their own, ending in ":2".
  auto* gg = &add(ControlKind::Group, "?GSTGroup", "Totaling", nullptr);
  add(ControlKind::Prompt, "?POM:PreTaxAmount:Prompt:2", "Subtotal", gg);
  add(ControlKind::String, "?POM:PreTaxAmount:2", "", gg).bind(ref(POM.PreTaxAmount)).pict("@n-14.2");
  add(ControlKind::Prompt, "?GSTCaption", "GST", gg);
  // In the GST mode three fields of the order serve another purpose: DiscountAmount holds the GST,
  // CheckNo the PST province and OtherCharges the PST. Code that reads an order must know the tax
  // mode before it uses them.
  add(ControlKind::Entry, "?POM:DiscountAmount", "", gg).bind(ref(POM.DiscountAmount)).pict("@n-14.2b");
  add(ControlKind::Prompt, "?POM:CheckNo:Prompt", "PST", gg);
  add(ControlKind::DropList, "?POM:CheckNo", "", gg).bind(ref(POM.CheckNo)).choices(kProvinces);
  add(ControlKind::Entry, "?POM:OtherCharges", "", gg).bind(ref(POM.OtherCharges)).pict("@n-14.2b");
  add(ControlKind::Prompt, "?POM:POAmount:Prompt:2", "Total", gg);
  add(ControlKind::String, "?POM:POAmount:2", "", gg).bind(ref(POM.POAmount)).pict("@n-14.2");
  // Buttons
  add(ControlKind::Button, "?PrintPO", "&Print Purchase Order", nullptr).alert(Key::MouseRight);
  add(ControlKind::Button, "?OK", "&OK", nullptr).hot_key(Key::F10).make_default();
  add(ControlKind::Button, "?Cancel", "Cancel", nullptr);
  add(ControlKind::Button, "?Help", "&Help", nullptr);
}

// Three groups across the top (vendor, ship-to, the rest), the tabs below them, the totals
// on the right of the tabs and the buttons at the foot.
void Form::Place() {
  // Sets a position and size by control name. Several controls share one place on purpose, because
  // only one of them shows at a time.
  auto at = [this](const char* c, int x, int y, int wd, int h) { w.control(c).place(x, y, wd, h); };
  at("?VendorGroup", 4, 2, 196, 104);
  at("?EnteredVendor:Prompt", 10, 16, 40, 10);
  at("?EnteredVendor", 52, 14, 50, 12);
  at("?POM:VendorID", 104, 14, 30, 12);
  at("?CallLookupVendor", 104, 14, 14, 12);
  at("?LocalVendorName", 10, 30, 184, 12);
  at("?APV:Phone:Prompt", 10, 48, 30, 10);
  at("?APV:Phone", 42, 48, 72, 10);
  at("?MoreVendorInfo", 118, 46, 76, 14);
  at("?APV:Fax:Prompt", 10, 62, 30, 10);
  at("?APV:Fax", 42, 62, 72, 10);
  at("?Envelope", 118, 62, 76, 14);
  at("?POM:Terms:Prompt", 10, 82, 30, 10);
  at("?POM:Terms", 42, 80, 100, 12);
  at("?ShipToGroup", 204, 2, 200, 104);
  at("?POM:ShipToType:Prompt", 210, 16, 24, 10);
  at("?POM:ShipToType", 236, 14, 70, 12);
  at("?EditShipping", 310, 13, 90, 14);
  // Customer, job and vendor share one prompt, entry and button position; the ship-to type decides
  // which of the three shows.
  for (const char* p : {"?POM:ShipToCustomer:Prompt", "?POM:ShipToJob:Prompt", "?POM:ShipToVendor:Prompt"})
    at(p, 210, 32, 34, 10);
  for (const char* e : {"?POM:ShipToCustomer", "?POM:ShipToJob", "?POM:ShipToVendor"}) at(e, 246, 30, 60, 12);
  for (const char* b : {"?CallLookupShipCustomer", "?CallLookupShipJob", "?CallLookupShipVendor"}) at(b, 308, 30, 14, 12);
  at("?Alternate", 326, 29, 50, 14);
  at("?POM:ShipToName", 210, 50, 190, 10);
  at("?POM:ShipToAddress1", 210, 62, 190, 10);
  at("?POM:ShipToAddress2", 210, 74, 190, 10);
  at("?CityStateZipString", 210, 86, 190, 10);
  at("?MiscGroup", 408, 2, 208, 178);
  // Running top of the next row in the right-hand group. Each call of row uses it and moves it
  // down by 15, so leaving out an optional date closes the gap.
  int y = 14;
  auto row = [&](const char* prompt, const char* entry, int width, const char* button = nullptr) {
    at(prompt, 414, y + 2, 56, 10);
    at(entry, 472, y, width, 12);
    if (button) at(button, 472 + width + 2, y, 14, 12);
    y += 15;
  };
  row("?POM:PONumber:Prompt", "?POM:PONumber", 80);
  row("?POM:IssueDate:Prompt", "?POM:IssueDate", 56, "?CalIssueDate");
  // The optional dates take a row only when the company shows them.
  if (SYS.ShowAcceptDate != 0) row("?POM:DeliverAfterDate:Prompt", "?POM:DeliverAfterDate", 56, "?CalAcceptDate");
  if (SYS.ShowDeliveryDate != 0) row("?POM:DeliveryDate:Prompt", "?POM:DeliveryDate", 56, "?CalDeliveryDate");
  if (SYS.ShowDeadlineDate != 0) row("?POM:DeadlineDate:Prompt", "?POM:DeadlineDate", 56, "?CalDeadlineDate");
  // Placed without moving y, so the default job in the next line lands on the same row.
  at("?POM:ShipToProvince:Prompt", 414, y + 2, 56, 10);
  at("?POM:ShipToProvince", 472, y, 120, 12);
  row("?POM:DefaultJob:Prompt", "?POM:DefaultJob", 60, "?CallLookupDefaultJob");
  row("?POM:PreparedBy:Prompt", "?POM:PreparedBy", 120);
  row("?POM:FOB:Prompt", "?POM:FOB", 100);
  row("?POM:ShipVia:Prompt", "?POM:ShipVia", 100);
  // Taxable and the GST tick share this spot; the tax mode hides one of them.
  at("?POM:Taxable", 414, y + 1, 60, 10);
  at("?LOC:GST", 414, y + 1, 80, 10);
  at("?LOC:PST", 500, y + 1, 80, 10);
  at("?POM:Active", 560, y + 1, 50, 10);
  // Replaces the height given at the start. The six fixed rows bring y from 14 to 104 and the
  // group to 120; with all three optional dates it is 149 and 165.
  at("?MiscGroup", 408, 2, 208, y + 16);  // as high as its rows
  at("?CurrentTab", 4, 110, 400, 176);
  at("?LOC:RecordCountDisplay", 10, 128, 100, 10);
  at("?Browse:2", 10, 140, 344, 140);
  at("?Insert:2", 358, 140, 42, 14);
  at("?Change:2", 358, 156, 42, 14);
  at("?Delete:2", 358, 172, 42, 14);
  at("?MoveUp", 358, 192, 20, 14);
  at("?MoveTop", 380, 192, 20, 14);
  at("?MoveDown", 358, 208, 20, 14);
  at("?MoveBottom", 380, 208, 20, 14);
  at("?Import", 358, 228, 42, 14);
  at("?SendLines", 358, 248, 20, 14);
  at("?List", 10, 128, 390, 152);
  at("?TotalGroup", 408, 184, 208, 82);
  at("?POM:PreTaxAmount:Prompt", 414, 198, 50, 10);
  at("?POM:PreTaxAmount", 536, 198, 72, 10);
  at("?POM:TaxRate:Prompt", 414, 214, 30, 10);
  at("?POM:TaxRate", 470, 212, 48, 12);
  at("?POM:TaxAmount", 536, 212, 72, 12);
  at("?POM:FreightAmount:Prompt", 414, 230, 50, 10);
  at("?POM:FreightAmount", 536, 228, 72, 12);
  at("?POM:POAmount:Prompt", 414, 248, 50, 10);
  at("?POM:POAmount", 536, 248, 72, 10);
  // Lies exactly over the other totals group, which is hidden when this one shows.
  at("?GSTGroup", 408, 184, 208, 82);
  at("?POM:PreTaxAmount:Prompt:2", 414, 198, 50, 10);
  at("?POM:PreTaxAmount:2", 536, 198, 72, 10);
  at("?GSTCaption", 414, 214, 80, 10);
  at("?POM:DiscountAmount", 536, 212, 72, 12);
  at("?POM:CheckNo:Prompt", 414, 230, 20, 10);
  at("?POM:CheckNo", 470, 228, 48, 12);
  at("?POM:OtherCharges", 536, 228, 72, 12);
  at("?POM:POAmount:Prompt:2", 414, 248, 50, 10);
  at("?POM:POAmount:2", 536, 248, 72, 10);
  at("?PrintPO", 408, 272, 96, 14);
  at("?OK", 408, 290, 48, 14);
  at("?Cancel", 460, 290, 48, 14);
  at("?Help", 512, 290, 48, 14);
  w.place = {0, 0, 620, 308};
  Tabs.Place(w);
}

// ---- priming ----------------------------------------------------------------------------

void Form::PrimeFields() {
  // Prepares a new order: defaults, agent, number, tax rate and, if one is entered, the vendor.
  // The defaults are set before the base class primes its part.
  POM.IssueDate = klv::rt::today();
  POM.Taxable = 1;
  POM.Active = 1;
  LOC_RecordSaved = 0;
  WindowManager::PrimeFields();
  purchasing::PrimeAgent(*AgentRows);
  // The combo is read again so that it shows the agent just primed.
  Agents->Reset();
  std::string error;
  if (!ReadCompany()) SYSTEMS.clear();
  // Taking the number can fail; the reason is then shown and the order goes on.
  LOC_AssignedPONumber = purchasing::TakeNextPONumber(error);
  if (!error.empty()) klv::ui::message(error);
  // Records whether the number is already in use, which TakePONumber later relies on.
  NoteNumberGiven();
  // The settings are read again after the number has been taken, so that the default rate below
  // comes from the record as it stands now.
  if (!ReadCompany()) SYSTEMS.clear();
  POM.TaxRate = SYS.DefaultTaxRate;
  // A vendor still in the entry is carried into the new order and validated again, with its terms,
  // notes and price question.
  if (!clip(EnteredVendor).empty()) {
    POM.VendorID = static_cast<klv::rt::Long>(std::stol(Digits(clip(EnteredVendor))));
    (void)ValidateVendor();
  }
  // With the window already open, the lists still show the previous order and are refreshed here.
  // At the first opening Init does the same steps itself.
  if (w.is_open()) {
    RefreshLines();
    RefreshReconciliation();
    RefreshAttachmentsAndNotes();
    Totals();
  }
}



// ---- vendor -----------------------------------------------------------------------------

// The typed vendor: digits are an id; other text the start of a name (none matching opens
// the picker; several: the first is taken and the name list opens).
Level Form::TakeVendorTyped() {
  // Digits go straight to validation. Otherwise the name file is searched for names that start
  // with the text, without regard to case.
  if (VendorIdTyped()) return ValidateVendor();
  const std::string typed = EnteredVendor.str();
  const std::string start = klv::rt::upper(clip(typed));
  int matches = 0;
  APVENDOR_Record first{};
  {
    // The search runs through the APV buffer, which also feeds the phone and fax on the window, so
    // its contents are guarded for the length of this block.
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    // Starts at the first name not before the typed text; the walk ends at the first name that
    // does not begin with it.
    APV.VendorName = clip(typed);
    if (APVENDOR.set(APVENDOR.KeyVendorName, APVENDOR.KeyVendorName) == 0)
      while (APVENDOR.next() == 0 && klv::rt::upper(APV.VendorName.str().substr(0, start.size())) == start)
        if (matches++ == 0) first = APV;
  }
  if (matches == 0) {
    // No vendor's name starts so: the picker offers them all.
    POM.VendorID = 0;
    return VendorFromWholeList();
  }
  // The first match is taken in either case. Typing "Acme" with Acme East and Acme West on file
  // counts two and fills in Acme East.
  POM.VendorID = static_cast<klv::rt::Long>(first.VendorID);
  EnteredVendor = std::to_string(first.VendorID);
  LocalVendorName = first.VendorName;
  // A single match is validated at once. With several the checks wait until a name is accepted in
  // the list, which comes back through TakeAccepted.
  if (matches == 1) return ValidateVendor();
  // Tells TakeSelected to open the list once the cursor arrives there.
  DropVendorNames = true;
  w.display();
  w.select("?LocalVendorName");
  return Level::Benign;
}

// Checks the order's vendor and takes over what depends on it: name, notes, terms, prices and
// totals. The typed id, the name list, the picker's start of a name, a vendor from the line form
// and a new order's carried vendor all lead here.
Level Form::ValidateVendor() {
  // While OK passes over the fields there are no lookups or questions; the vendor was dealt with
  // when it was entered.
  if (AcceptAll) {
    Reset();
    return Level::Benign;
  }
  if (purchasing::LookUpOrderVendor(w) != Level::Benign) return Level::Notify;
  // The lookup may have settled on another vendor, so the entry is rewritten from the order's id,
  // with 0 shown as blank.
  EnteredVendor = POM.VendorID == 0 ? std::string() : std::to_string(POM.VendorID);
  // No vendor is accepted as an answer: the name goes blank and the cursor returns to the entry.
  if (POM.VendorID == 0) {
    LocalVendorName = "";
    Totals();
    w.select("?EnteredVendor");
    return Level::Benign;
  }
  // Reads the vendor into APV, because the inactive check, the name, the terms and the name list
  // below all work from that buffer.
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
  // An inactive vendor the user does not keep is taken off the order altogether, and Notify stops
  // the event there.
  if (!purchasing::KeepInactiveVendor()) {
    POM.VendorID = 0;
    EnteredVendor = "";
    LocalVendorName = "";
    Totals();
    w.select("?EnteredVendor");
    return Level::Notify;
  }
  LocalVendorName = APV.VendorName;
  // ImportantNotes chooses its notes by this text, so it has to be set before the call.
  LOC_NoteSource = "Vendor";
  ImportantNotes();
  RememberVendorName();
  // Replaces terms already on the order with those of the vendor.
  POM.Terms = APV.DueTerms.str();
  // Stands before Totals because a yes changes the lines from which the totals follow.
  PriceQuestion();
  Totals();
  return Level::Benign;
}

// The vendor in the process's vendor name list, under its present name.
void Form::RememberVendorName() {
  auto& q = klvap::VendorQueue;
  for (long i = 1; i <= q.records(); ++i) {
    auto& r = q.at(i);
    if (r.VQVendorID != APV.VendorID) continue;
    // The name is unchanged, so the list needs no new sort.
    if (clip(r.VQVendorName) == clip(APV.VendorName)) return;
    r.VQVendorName = APV.VendorName;
    // The list is kept in name order, so a renamed vendor has to move to its new place.
    q.sort(klv::rt::by(&klvap::VendorRow::VQVendorName));
    return;
  }
  // The vendor is not in the list yet, for example when it was added after the list was loaded.
  q.buf.VQVendorName = APV.VendorName;
  q.buf.VQVendorID = APV.VendorID;
  q.buf.VQActive = APV.Active;
  q.add();
  q.sort(klv::rt::by(&klvap::VendorRow::VQVendorName));
}

// Lines with an item the new vendor's catalogue holds may take its prices.
void Form::PriceQuestion() {
  // The lines are copied first, so reading and saving single lines further down does not disturb a
  // walk through the file.
  const auto lines = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID);
  // Besides its answer this leaves the vendor's catalogue row for the item in INV, and the update
  // loop below takes its values from there.
  auto catalogued = [&](const PODETAIL_Record& l) {
    if (clip(l.ItemID).empty()) return false;
    INVENDOR.clear();
    INV.ItemID = l.ItemID;
    INV.VendorID = POM.VendorID;
    return INVENDOR.get(INVENDOR.KeyItemVendor) == 0;
  };
  const klv::abc::BufferGuard keep(INV);
  // The line that brought the new vendor already has its catalogue values, so it does not cause
  // the question by itself.
  bool any = false;
  for (const auto& l : lines)
    if (l.DetailID != MOD::NewVendorDetailID && catalogued(l)) any = true;
  if (!any) return;
  if (klv::ui::message("Do you want to reset item pricing using this vendor's prices?", "Confirm Price Change",
                       MessageIcon::Question, "&Yes|&No") != 1)
    return;
  const klv::abc::BufferGuard keepLine(POD);
  // The lines and what their new prices change of the order's bookings, in one
  // transaction, each against the line as stored then.
  const std::string e = purchasing::InTransaction(SaveSeconds, [&]() -> std::string {
    // Only an order that is already on file has bookings that a changed line must correct.
    const bool booked = purchasing::OrderOnFile(POM.POID);
    for (const auto& l : lines) {
      // Asked again for each line, both to skip those the catalogue lacks and to load INV with the
      // row for this very line.
      if (!catalogued(l)) continue;
      PODETAIL.clear();
      POD.DetailID = l.DetailID;
      // A line that has gone since the list was read is passed over.
      if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
      // The line as stored before the change; the booking needs both states to work out the
      // difference.
      const PODETAIL_Record before = POD;
      POD.VendorCatalogID = INV.CatalogID;
      POD.UnitName = INV.UnitName;
      POD.UnitPrice = INV.UnitPrice.to_double();
      POD.PreTaxAmount = POD.QtyOrdered.to_double() * POD.UnitPrice;
      POD.TotalAmount = POD.PreTaxAmount;
      if (booked) {
        // The booking may read other lines through POD, so the new line is set aside and put back
        // before it is saved.
        const PODETAIL_Record after = POD;
        if (std::string x = purchasing::BookLineChange(&before, &after); !x.empty()) return x;
        POD = after;
      }
      if (PODETAIL.put() != 0) return klv::db::error() + " Saving PODetail";
    }
    return {};
  });
  // An empty text means success; otherwise the text returned from inside the transaction is shown.
  // The lines are refreshed in both cases, so the window shows what is stored.
  if (!e.empty()) klv::ui::message(e);
  RefreshLines();
}

// The important notes of the vendor or ship-to the form just took.
void Form::ImportantNotes() {
  // Shows the notes of the customer or vendor named by LOC_NoteSource. Any text other than the
  // customer's and "Vendor" means the ship-to vendor, so the caller must set it first.
  const std::string source = clip(LOC_NoteSource);
  std::vector<NOTES_Record> notes;
  if (source == "Ship To Customer") {
    notes = klv::db::rows(NOTES, NOTES.KeyCustomerID, static_cast<klv::rt::ULong>(POM.ShipToCustomer));
  } else {
    const klv::rt::ULong vendor = static_cast<klv::rt::ULong>(source == "Vendor" ? POM.VendorID : POM.ShipToVendor);
    notes = klv::db::rows(NOTES, NOTES.KeyVendorID, vendor);
  }
  // Customer notes are marked for this form by D and vendor notes by C; a note without its letter
  // is not shown.
  const char letter = source == "Ship To Customer" ? 'D' : 'C';
  for (const auto& n : notes)
    if (n.RemindPlaces.str().find(letter) != std::string::npos)
      klv::ui::message(clip(n.Heading) + "|" + klvap::invoice_form::WrapNote(n.Note.str()), "Important " + source + " Note",
                       "~bell.ico", "", 1);
}

void Form::MoreVendorInfo() {
  // Builds the text from the APV buffer, which Totals keeps on the order's vendor. A bar breaks
  // the line, and blank parts such as a second address are left out with their label.
  std::string text = clip(APV.VendorName) + "|" + clip(APV.Address) + "|";
  if (!clip(APV.Address2).empty()) text += clip(APV.Address2) + "|";
  text += clip(APV.City) + ", " + clip(APV.State) + "  " + clip(APV.Zip) + "||";
  if (!clip(APV.Phone).empty()) text += "Phone: " + clip(APV.Phone) + "|";
  if (!clip(APV.Fax).empty()) text += "Fax:      " + clip(APV.Fax);
  if (!clip(APV.Contact).empty()) text += "||Contact: " + clip(APV.Contact);
  klv::ui::message(text, "Additional Subcontractor Info", MessageIcon::Information);
}

// ---- default job --------------------------------------------------------------------------

Level Form::TakeDefaultJob(bool lookup) {
  // The lookup flag separates the button from the typed entry. When OK passes over the fields the
  // job is not entered again.
  if (!AcceptAll)
    if (const Level l = purchasing::EnterOrderJob(*this, w, lookup); l != Level::Benign) return l;
  Reset();
  if (AcceptAll || clip(POM.DefaultJob).empty()) return Level::Benign;
  purchasing::OrderJob job;
  // Checks the job and reports in job what followed from it; a failure stops before the totals and
  // notes.
  if (purchasing::CheckOrderJob(w, job) != Level::Benign) return Level::Notify;
  // The job changed the tax on the order, so the lines are read again before the totals that
  // depend on them.
  if (job.taxed) {
    RefreshLines();
    Totals();
  }
  purchasing::ShowJobNotes();
  return Level::Benign;
}

// ---- number -----------------------------------------------------------------------------

Level Form::TakePONumber() {
  if (AcceptAll) return Level::Benign;
  // Has to come before the test, because it sets NumberSeenFree. A number that is not blank while
  // NumberSeenFree is empty is one already in use.
  NoteNumberGiven();
  const bool duplicate = !clip(POM.PONumber).empty() && NumberSeenFree.empty();
  // The company can switch the warning off, and a duplicate is then accepted without a word.
  if (SYS.WarnDuplicatePO != 1 || !duplicate) return Level::Benign;
  if (GLO::AudibleBeeps) klv::ui::beep();
  if (klv::ui::message("Purchase Order Number " + clip(POM.PONumber) + " has already been entered." +
                           "||Re-enter the Purchase Order number?",
                       "Duplicate PO Number Warning", MessageIcon::Question, "&Yes|&No") == 1) {
    // Yes clears the number and holds the cursor on the entry. No keeps the duplicate, so this is
    // a warning and not a bar.
    POM.PONumber = "";
    w.display();
    w.select("?POM:PONumber");
    return Level::Notify;
  }
  return Level::Benign;
}

// ---- totals -----------------------------------------------------------------------------

// The tax and total from the subtotals, by the company's tax mode; then the tab captions.
void Form::Totals() {
  // OK's pass over the fields leaves the amounts as they stand, so a tax amount typed by hand is
  // not worked out again from the rate.
  if (AcceptAll) return;
  // "Phone" and "Fax" show the vendor read.
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  // No vendor, or one that cannot be read, leaves the buffer blank, so the phone and fax of an
  // earlier vendor do not stay on the window.
  if (POM.VendorID == 0 || APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
  if (GSTMode) {
    // Each mode zeroes the tax fields of the other, so amounts left from a former mode do not
    // remain on the order.
    POM.TaxAmount = 0;
    // GST and PST each have a base of their own. With 5% on 200.00 and 7% on 100.00, the GST is
    // 10.00 and the PST 7.00; a subtotal of 200.00 then gives a total of 217.00.
    POM.DiscountAmount = SYS.VATaxPercent / 100.0 * LOC_GSTBase.to_double();
    POM.OtherCharges = LOC_PSTRate.to_double() / 100.0 * LOC_PSTBase.to_double();
    // Added in whole units rather than as doubles, so the total equals the sum of the amounts
    // shown.
    POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.DiscountAmount.units() + POM.OtherCharges.units());
  } else {
    POM.DiscountAmount = 0;
    POM.OtherCharges = 0;
    // At a rate of 8%, a taxable 100.00 gives 8.00; with a subtotal of 150.00 and shipping of
    // 12.00 the total is 170.00.
    POM.TaxAmount = POM.TaxRate * LOC_TaxableAmount.to_double() / 100.0;
    POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.TaxAmount.units() + POM.FreightAmount.units());
  }
  BoldTabs();
  w.display();
}

void Form::BoldTabs() {
  // Shows by a bold caption which tabs hold something, without the user having to open them.
  auto bold = [this](const char* tab, bool on) { w.control(tab).font_weight = on ? 700 : 400; };
  bold("?Tab:Lines", !LineIDs.empty());
  bold("?Tab:Reconciliation", !ReconRows->rows.empty());
  bold("?Tab:Attachments", Tabs.HasAttachments());
  bold("?Tab:Notes", Tabs.HasNotes());
}

// "Taxable" ticked or cleared: every line takes it, and the taxable subtotal follows.
void Form::TakeTaxable() {
  if (AcceptAll) return;
  // The loop reads each line through POD, whose contents are guarded for the rest of the method.
  const klv::abc::BufferGuard keep(POD);
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
    // Lines that already agree are not written again.
    if (l.Taxable == POM.Taxable) continue;
    PODETAIL.clear();
    // The line is read again by its id before saving, so the stored record is changed in this one
    // field; a line that has gone is passed over.
    POD.DetailID = l.DetailID;
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
    POD.Taxable = POM.Taxable;
    if (PODETAIL.put() != 0) klv::ui::message(klv::db::error() + " Saving PODetail");
  }
  // The taxable subtotal comes from the lines, so they are read again before the totals.
  RefreshLines();
  Totals();
}

// ---- events -----------------------------------------------------------------------------

Level Form::TakeEvent() {
  // The vendor's history: the entry shows the id of the vendor of the order last saved.
  if (w.event() == Event::AlertKey && w.keycode() == HistoryKey && std::string(w.field()) == "?EnteredVendor") {
    // Does nothing when no order has been saved yet in this session of the form.
    if (const auto* h = History()) {
      if (const klv::rt::Ref from = h->field("VendorID")) {
        const auto id = from.get().as_int();
        EnteredVendor = id == 0 ? std::string() : std::to_string(id);
        w.display("?EnteredVendor");
        w.control("?EnteredVendor").touched = true;  // leaving it takes the vendor
      }
    }
    return Level::Benign;
  }
  // The agents' combo takes a choice or a typed name; OK's pass over the fields leaves an
  // order's agent as it stands, listed or not.
  if (Agents && Request != ViewRecord && !AcceptAll && Agents->TakeEvent() == Level::Notify) return Level::Notify;
  const Level l = BrowseWindow::TakeEvent();
  // A vendor the line form asks the order to adopt.
  if (MOD::NewVendorID != 0 && w.is_open() && Request != ViewRecord) {
    POM.VendorID = MOD::NewVendorID;
    // Zeroed before the validation, which may open messages of its own, so the vendor is handed
    // over once and not again with the next event.
    MOD::NewVendorID = 0;
    (void)ValidateVendor();
    w.display();
  }
  return l;
}

Level Form::TakeAccepted() {
  // Buttons that do not depend on an entry come first, then those for changing orders, then the
  // base class and the entries themselves. The order matters: a name handled early does not reach
  // the later steps.
  const std::string f(w.field());
  const bool view = Request == ViewRecord;
  if (const auto l = TakeOrderButton(f)) return *l;
  if (f == "?MoreVendorInfo") {
    MoreVendorInfo();
    return Level::Benign;
  }
  if (f == "?Envelope") {
    // Hands the envelope form its addressee as text: the file name, two spaces and the vendor's
    // id.
    REPORTFILTER = "APVendor  " + std::to_string(POM.VendorID);
    klvmisc::BROWSEENVELOPE();
    return Level::Benign;
  }
  if (f == "?Insert:2") return AddLine();
  // Accepting a row in the list opens the line like the button does, except when the order is only
  // viewed.
  if (f == "?Change:2" || (f == "?Browse:2" && !view)) return ChangeLine();
  if (f == "?Delete:2") return DeleteLine();
  if (f == "?MoveUp" || f == "?MoveTop" || f == "?MoveDown" || f == "?MoveBottom") return MoveLine(f);
  if (f == "?Import") return ImportLines();
  if (f == "?SendLines") {
    SendLines();
    return Level::Benign;
  }
  if (TakeCalendarButton(w, f, kDates, EntryDate, [this] { Update(); })) return Level::Benign;
  // The steps after this one change the order, so a viewed order leaves here.
  if (view) return BrowseWindow::TakeAccepted();
  if (f == "?CallLookupVendor") return TakeVendorLookup();
  if (f == "?EditShipping") {
    // Update comes first, so that the address form finds the order as it stands on the window.
    Update();
    klvap::EnterShipToAddress();
    // The city line is a text put together from several fields and does not follow them by itself.
    CityLine();
    w.display();
    return Level::Benign;
  }
  if (f == "?Alternate") return TakeAlternate();
  if (f == "?CallLookupShipJob" || f == "?CallLookupShipVendor" || f == "?CallLookupShipCustomer")
    return TakeShipToField(f);
  if (f == "?CallLookupDefaultJob") return TakeDefaultJob(true);

  // The base class handles the entry first, and a level other than Benign means the value was not
  // accepted, so nothing is built on it.
  if (const Level l = BrowseWindow::TakeAccepted(); l != Level::Benign) return l;
  // Remembers the accepted value for the automatic entry, for fields of the order and the typed
  // vendor alone.
  if (f.rfind("?POM:", 0) == 0 || f == "?EnteredVendor") EasyAutoEntry().TakeAccepted(w, f);
  if (f == "?EnteredVendor") {
    if (AcceptAll) return Level::Benign;
    return TakeVendorTyped();
  }
  if (f == "?LocalVendorName") {
    if (AcceptAll || !purchasing::VendorFromNameList(w)) return Level::Benign;
    // The list sets only the order's vendor, so the entry is brought into line before the
    // validation.
    EnteredVendor = std::to_string(POM.VendorID);
    return ValidateVendor();
  }
  if (f == "?POM:ShipToType") return TakeShipToType();
  if (f == "?POM:ShipToJob") return TakeShipJob();
  if (f == "?POM:ShipToVendor" || f == "?POM:ShipToCustomer") return TakeShipToField(f);
  if (f == "?POM:DefaultJob") return TakeDefaultJob(false);
  if (f == "?POM:PONumber") return TakePONumber();
  if (f == "?POM:Taxable") {
    TakeTaxable();
    return Level::Benign;
  }
  if (f == "?LOC:GST" || f == "?LOC:PST") {
    // Packs the two ticks into the order's code: both give 1, GST alone 2, PST alone 3 and neither
    // 0, as Init unpacks them.
    POM.Taxable = LOC_GST ? (LOC_PST ? 1 : 2) : (LOC_PST ? 3 : 0);
    return Level::Benign;
  }
  if (f == "?POM:CheckNo") {
    if (AcceptAll) return Level::Benign;
    double rate = 0;
    // A province the table does not name leaves the rate as it was.
    if (PSTRateFromProvince(clip(POM.CheckNo), rate)) LOC_PSTRate = rate;
    Totals();
    return Level::Benign;
  }
  if (AcceptAll) return Level::Benign;
  if (f == "?POM:TaxRate") {
    // The rate leads here: 7.5% on a taxable 200.00 makes the tax 15.00, and the total follows.
    POM.TaxAmount = LOC_TaxableAmount.to_double() * POM.TaxRate / 100.0;
    POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.TaxAmount.units() + POM.FreightAmount.units());
    w.display();
  } else if (f == "?POM:TaxAmount" || f == "?POM:DiscountAmount") {
    // With no taxable amount the rate cannot follow the amount: it stays.
    const double amount = f == "?POM:TaxAmount" ? POM.TaxAmount.to_double() : POM.DiscountAmount.to_double();
    // The other way round, the rate follows a typed amount: 15.00 on a taxable 200.00 gives 7.5%.
    // The test keeps a zero base from being divided by.
    if (LOC_TaxableAmount.units() != 0) POM.TaxRate = amount / LOC_TaxableAmount.to_double() * 100.0;
    // The total is summed here instead of calling Totals, which would work the amount out again
    // from the rate and lose what was typed.
    POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.TaxAmount.units() + POM.FreightAmount.units() +
                           (GSTMode ? POM.DiscountAmount.units() + POM.OtherCharges.units() : 0));
    w.display();
  } else if (f == "?POM:FreightAmount" || f == "?POM:OtherCharges") {
    // Here too the typed amount is kept by adding up directly: in the GST mode the total takes GST
    // and PST, otherwise shipping.
    POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.TaxAmount.units() +
                           (GSTMode ? POM.DiscountAmount.units() + POM.OtherCharges.units() : POM.FreightAmount.units()));
    w.display();
  }
  return Level::Benign;
}

Level Form::TakeSelected() {
  const std::string f(w.field());
  // Two cases meet on the name list. Either TakeVendorTyped sent the cursor here to open the list,
  // or the user arrived with a vendor typed but not yet taken, which is then taken first.
  if (f == "?LocalVendorName") {
    if (DropVendorNames) {
      // Cleared before the key is sent, so coming back to the list later does not drop it down
      // again.
      DropVendorNames = false;
      w.press_key(Key::Down);
    } else if (Request != ViewRecord && !clip(EnteredVendor).empty() &&
               Digits(clip(EnteredVendor)) != std::to_string(POM.VendorID)) {
      (void)TakeVendorTyped();
    }
  } else if (f == "?POM:PreparedBy") {
    // Set as the cursor enters, so that the name of the agents' list is in place before a name is
    // added from the combo.
    REPORTFILTER = kAgentList;
  }
  return WindowManager::TakeSelected();
}

// Hands the shared key handling this form's tables. EntryDate goes with them so that a key pressed
// in a date entry changes the right field of the order.
Level Form::TakeFieldEvent() { return TakeEntryKeys(kCaseFields, kDates, kLookups, EntryDate, true); }

}  // namespace klvap::po_form

namespace klvap {

void UpdatePOMaster() { RunForResponse<po_form::Form>(); }

}  // namespace klvap
