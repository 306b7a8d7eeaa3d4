// The retention payment invoice form: its window, opening in each mode, priming a new
// invoice, the caption, the refresh of the looked-up names and tab captions, and what
// closing without a save undoes (a new invoice's lines and attachments, the copy of a
// changed one's lines).
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"

#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/EntryWizard.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice_Form.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings/klvmisc/UPDATEIMAGES.hpp"

namespace klvap {
namespace retention_form {

using namespace klvap::window_names;

namespace {

using form_controls::procedure;

// Where each control stands, in dialog units of the window's client area.
const subcontracts::WizardLayout kWizard{{"?REQUIREDFIELD1", "?REQUIREDFIELD2", "?REQUIREDFIELD3", "?REQUIREDFIELD4"},
                                         "APRetInvEntryWizard"};

using form_controls::Spot;
// Spots are in dialog units, and several are used twice on purpose. The due date and the paid date
// both stand at 316, 62, and the back charge account and job both at 100, 178, so exactly one of
// each pair may be visible. ShowPayTypeControls and ShowBackchargeControls see to that; a control
// added to one side of a pair must also be added to their lists. The tabs all carry the rectangle
// of the sheet.
constexpr Spot kLayout[] = {
    // Vendor Information
    {"?VENDORGROUP", 4, 2, 250, 134},
    {"?APIB:JOBID:PROMPT", 10, 16, 56, 10},
    {"?REQUIREDFIELD1", 66, 16, 6, 10},
    {"?APIB:JOBID", 74, 14, 56, 12},
    {"?CALLLOOKUP", 132, 13, 14, 14},
    {"?JCH:JOBNAME", 74, 28, 172, 10},
    {"?APIB:COSTCODE:PROMPT", 10, 44, 56, 10},
    {"?REQUIREDFIELD2", 66, 44, 6, 10},
    {"?APIB:COSTCODE", 74, 42, 64, 12},
    {"?CALLLOOKUP:2", 140, 41, 14, 14},
    {"?JCC:DESCRIPTION", 74, 56, 172, 10},
    {"?APIB:CHANGEORDER:PROMPT", 10, 72, 56, 10},
    {"?APIB:CHANGEORDER", 74, 70, 50, 12},
    {"?CALLLOOKUP:CO", 126, 69, 14, 14},
    {"?LOC:CHANGEORDERDESCRIPTION", 144, 72, 102, 10},
    {"?APIB:VENDORID:PROMPT", 10, 90, 56, 10},
    {"?APIB:VENDORID", 74, 88, 40, 12},
    {"?VENDORINFO", 198, 87, 48, 14},
    {"?APV:VENDORNAME", 74, 102, 172, 10},
    {"?REMITTO", 66, 116, 88, 14},
    {"?ENVELOPE", 158, 116, 88, 14},
    // Invoice Header Information
    {"?HEADERGROUP", 258, 2, 300, 134},
    {"?APIB:PURCHASEORDERID:PROMPT", 264, 16, 50, 10},
    {"?APIB:PURCHASEORDERID", 316, 14, 70, 12},
    {"?APIB:INVOICENO:PROMPT", 400, 16, 46, 10},
    {"?APIB:INVOICENO", 448, 14, 104, 12},
    {"?APIB:PREPAID", 316, 32, 120, 10},
    {"?APIB:INVOICEDATE:PROMPT", 264, 48, 44, 10},
    {"?REQUIREDFIELD3", 308, 48, 6, 10},
    {"?APIB:INVOICEDATE", 316, 46, 56, 12},
    {"?POPCALENDAR", 374, 45, 14, 14},
    {"?APIB:DUEDATE:PROMPT", 264, 64, 50, 10},
    {"?APIB:DUEDATE", 316, 62, 56, 12},
    {"?POPCALENDAR:2", 374, 61, 14, 14},
    {"?APIB:PAIDDATE:PROMPT", 264, 64, 50, 10},
    {"?APIB:PAIDDATE", 316, 62, 56, 12},
    {"?POPCALENDAR:3", 374, 61, 14, 14},
    {"?APIB:CHECKNO:PROMPT", 264, 80, 50, 10},
    {"?APIB:CHECKNO", 316, 78, 64, 12},
    {"?CALLLOOKUP:CHECKNO", 382, 77, 14, 14},
    {"?APIB:CHECKINGACCOUNT:PROMPT", 400, 80, 50, 10},
    {"?APIB:CHECKINGACCOUNT", 452, 78, 82, 12},
    {"?CALLLOOKUP:3", 536, 77, 14, 14},
    {"?APIB:HOLDPAYMENT", 264, 96, 64, 10},
    {"?APIB:HOLDREASON", 330, 94, 120, 12},
    {"?APIB:DESCRIPTION:PROMPT", 264, 114, 50, 10},
    {"?APIB:DESCRIPTION", 316, 112, 236, 12},
    // The tabs
    {"?SHEET1", 4, 140, 380, 172},
    {"?RETENTIONTAB", 4, 140, 380, 172},
    {"?RECONCILETAB", 4, 140, 380, 172},
    {"?BACKCHARGETAB", 4, 140, 380, 172},
    {"?DISCOUNTTAB", 4, 140, 380, 172},
    {"?INSURANCETAB", 4, 140, 380, 172},
    {"?ATTACHMENTSTAB", 4, 140, 380, 172},
    {"?NOTESTAB", 4, 140, 380, 172},
    {"?AMOUNTHEADER", 130, 158, 70, 10},
    {"?PERCENTHEADER", 206, 158, 50, 10},
    {"?QUANTITYHEADER", 262, 158, 70, 10},
    {"?ORIGINAL:PROMPT", 14, 174, 110, 10},
    {"?ORIGINALCONTRACT", 130, 172, 70, 12},
    {"?ORIGINALQUANTITY", 262, 172, 70, 12},
    {"?CHANGEORDERS:PROMPT", 14, 190, 110, 10},
    {"?CHANGEORDERS", 130, 188, 70, 12},
    {"?CHANGEORDERUNITS", 262, 188, 70, 12},
    {"?CURRENT:PROMPT", 14, 206, 110, 10},
    {"?CURRENTBUDGET", 130, 204, 70, 12},
    {"?CURRENTUNITBUDGET", 262, 204, 70, 12},
    {"?PRIOR:PROMPT", 14, 222, 110, 10},
    {"?PRIORBILLINGAMOUNT", 130, 220, 70, 12},
    {"?PRIORBILLINGPERCENT", 206, 220, 50, 12},
    {"?UNITSTODATE", 262, 220, 70, 12},
    {"?RETAINED:PROMPT", 14, 238, 110, 10},
    {"?RETAINEDAMOUNT", 130, 236, 70, 12},
    {"?THISINVOICE:PROMPT", 14, 258, 104, 10},
    {"?REQUIREDFIELD4", 118, 258, 6, 10},
    {"?THISINVOICEAMOUNT", 130, 256, 70, 12},
    {"?VIEWSUBCONTRACT", 262, 290, 116, 14},
    {"?LOC:RECORDCOUNTDISPLAY", 10, 156, 100, 10},
    {"?RECLIST", 10, 168, 368, 104},
    {"?RECONCILE", 10, 276, 116, 14},
    {"?APPORTIONPERCENT", 130, 276, 80, 14},
    {"?APPORTIONOLDEST", 214, 276, 80, 14},
    {"?TOTALREC:PROMPT", 230, 296, 70, 10},
    {"?TOTALREC", 302, 294, 76, 12},
    {"?APIB:BACKCHARGEACCOUNTTYPE:PROMPT", 14, 162, 80, 10},
    {"?APIB:BACKCHARGEACCOUNTTYPE", 100, 160, 80, 12},
    {"?BACKCHARGEACCOUNT:PROMPT", 14, 180, 80, 10},
    {"?BACKCHARGEACCOUNT", 100, 178, 70, 12},
    {"?CALLLOOKUP:4", 172, 177, 14, 14},
    {"?BACKCHARGEJOB:PROMPT", 14, 180, 80, 10},
    {"?BACKCHARGEJOB", 100, 178, 56, 12},
    {"?CALLLOOKUP:5", 158, 177, 14, 14},
    {"?BACKCHARGECOSTCODE:PROMPT", 14, 196, 80, 10},
    {"?BACKCHARGECOSTCODE", 100, 194, 70, 12},
    {"?CALLLOOKUP:6", 172, 193, 14, 14},
    {"?APIB:BACKCHARGED:PROMPT", 14, 214, 80, 10},
    {"?APIB:BACKCHARGED", 100, 212, 70, 12},
    {"?APIB:WCSURCHARGEAMOUNT:PROMPT", 14, 232, 80, 10},
    {"?APIB:WCSURCHARGEAMOUNT", 100, 230, 70, 12},
    // Invoice Totals
    {"?TOTALGROUP", 388, 140, 170, 172},
    {"?GROSSAMOUNT:PROMPT", 394, 160, 70, 10},
    {"?GROSSAMOUNT", 470, 158, 80, 12},
    {"?BACKCHARGES:PROMPT", 394, 178, 70, 10},
    {"?BACKCHARGES", 470, 176, 80, 12},
    {"?NETAMOUNT:PROMPT", 394, 196, 70, 10},
    {"?NETAMOUNT", 470, 194, 80, 12},
    {"?APIB:DISCOUNT:PROMPT:2", 394, 214, 70, 10},
    {"?APIB:DISCOUNT:2", 470, 212, 80, 12},
};

}  // namespace

// The lines come back as copies in memory, so a caller can delete the records while walking the
// result, as RestoreOpeningLines does, or keep them as a snapshot, as Init does.
std::vector<APDETB_Record> LinesOf(klv::rt::ULong invoice) {
  return klv::db::rows(APDETB, APDETB.KeyInvoiceID, invoice);
}

// Several lines may pay retention of the same posted invoice, so the amounts are summed by
// RecInvID. Lines of 100 and 50 against invoice 7 and 25 against invoice 9 give 7 with 150 and 9
// with 25. No lines give an empty map.
std::map<klv::rt::ULong, klv::rt::Dec> ReleasesOf(const std::vector<APDETB_Record>& lines) {
  std::map<klv::rt::ULong, klv::rt::Dec> out;
  for (const auto& l : lines) out[l.RecInvID] += l.AmtRec;
  return out;
}

Form::Form() : klv::abc::BrowseWindow(w_) {}

// Controls are created first, then placed by name, and the lists are wired last. Request must
// already hold the mode, because it decides here whether notes, attachments and reconciling can be
// edited; Init sets it before anything else. Most entries are bound straight to the APIB buffer,
// while names, totals and the split back charge fields are bound to members of the form that its
// other methods fill.
void Form::BuildWindow() {
  auto& w = w_;
  auto c = form_controls::TitledWindow(w, "Retention Payment Invoice Entry",
                                        "html/AP_Invoices.htm#ap_insert_or_change_a_retention_payment_invoice_screen");

  // 1. The subcontract and its subcontractor
  auto* vg = c.VendorGroup();
  c.prompt("?APIB:JOBID:PROMPT", "Job ID", vg);
  c.mark("?REQUIREDFIELD1", vg);
  c.entry("?APIB:JOBID", ref(APIB.JobID), "@s10", vg).set_required().set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP", "Select a Job", vg);
  w.add(ControlKind::String, "?JCH:JOBNAME", "", vg).bind(ref(JobName));
  c.prompt("?APIB:COSTCODE:PROMPT", "Cost Code", vg);
  c.mark("?REQUIREDFIELD2", vg);
  c.entry("?APIB:COSTCODE", ref(APIB.CostCode), "@s14", vg).set_required().set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP:2", "Select a Cost Code", vg);
  w.add(ControlKind::String, "?JCC:DESCRIPTION", "", vg).bind(ref(CostDescription)).pict("@s40");
  c.prompt("?APIB:CHANGEORDER:PROMPT", "Change Order", vg);
  c.entry("?APIB:CHANGEORDER", ref(APIB.ChangeOrder), "@s10", vg).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP:CO", "Select a Change Order", vg);
  w.add(ControlKind::String, "?LOC:CHANGEORDERDESCRIPTION", "", vg).bind(ref(ChangeOrderDescription));
  c.prompt("?APIB:VENDORID:PROMPT", "Subcontractor #", vg);
  c.shown("?APIB:VENDORID", ref(APIB.VendorID), "@n6b", vg);
  c.button("?VENDORINFO", "&More", vg);
  w.add(ControlKind::String, "?APV:VENDORNAME", "", vg).bind(ref(VendorName));
  c.AddressButtons(vg);

  // 2. Header
  auto* hg = c.HeaderGroup();
  c.prompt("?APIB:INVOICENO:PROMPT", "Inv. Number", hg);
  c.entry("?APIB:INVOICENO", ref(APIB.InvoiceNo), "@s30", hg);
  w.add(ControlKind::Check, "?APIB:PREPAID", "Paid by Hand Check", hg).bind(ref(APIB.Prepaid));
  c.prompt("?APIB:INVOICEDATE:PROMPT", "Invoice Date", hg);
  c.mark("?REQUIREDFIELD3", hg);
  c.entry("?APIB:INVOICEDATE", ref(APIB.InvoiceDate), "@d1b", hg).set_required();
  c.calendar("?POPCALENDAR", hg);
  c.prompt("?APIB:DUEDATE:PROMPT", "Due Date", hg);
  c.entry("?APIB:DUEDATE", ref(APIB.DueDate), "@d1b", hg);
  c.calendar("?POPCALENDAR:2", hg);
  c.prompt("?APIB:PAIDDATE:PROMPT", "Paid Date", hg);
  c.entry("?APIB:PAIDDATE", ref(APIB.PaidDate), "@d1b", hg);
  c.calendar("?POPCALENDAR:3", hg);
  c.prompt("?APIB:CHECKNO:PROMPT", "Check No.", hg);
  c.entry("?APIB:CHECKNO", ref(APIB.CheckNo), "@s15", hg);
  c.lookup("?CALLLOOKUP:CHECKNO", "Assign the next check number", hg);
  c.prompt("?APIB:CHECKINGACCOUNT:PROMPT", "Checking Acct", hg);
  c.entry("?APIB:CHECKINGACCOUNT", ref(APIB.CheckingAccount), "@s12", hg);
  c.lookup("?CALLLOOKUP:3", "Select an Account", hg);
  w.add(ControlKind::Check, "?APIB:HOLDPAYMENT", "Hold Payment", hg).bind(ref(APIB.HoldPayment));
  c.entry("?APIB:HOLDREASON", ref(APIB.HoldReason), "@s30", hg);
  c.prompt("?APIB:DESCRIPTION:PROMPT", "Description", hg);
  c.entry("?APIB:DESCRIPTION", ref(APIB.Description), "@s50", hg);

  // 3. The tabs
  auto& sheet = w.add(ControlKind::Sheet, "?SHEET1");
  auto* rt = &w.add(ControlKind::Tab, "?RETENTIONTAB", "Retention &Payment", &sheet);
  auto* rc = &w.add(ControlKind::Tab, "?RECONCILETAB", "&Reconcile", &sheet);
  auto* bt = &w.add(ControlKind::Tab, "?BACKCHARGETAB", "&Backcharges", &sheet);
  auto* dt = &w.add(ControlKind::Tab, "?DISCOUNTTAB", "&Discount", &sheet);
  Insurance.Build(w, sheet);
  auto& at = w.add(ControlKind::Tab, "?ATTACHMENTSTAB", "Attachments", &sheet);
  auto& nt = w.add(ControlKind::Tab, "?NOTESTAB", "Notes", &sheet);
  const bool view = Request == ViewRecord;
  // The 8 here and the 7 for the notes are the procedure numbers Init registers for the attachment
  // and note forms. Change them in both places together, or a button would open the wrong form.
  attachments::BuildAttachmentControls(*this, at, view, 8);
  invoice_notes::BuildNoteControls(Notes, w, nt, view, 7, "\\Brintacor\\AP Retention Invoice Notes");
  Notes.UpdateBuffer = [this] { Update(); };

  w.add(ControlKind::String, "?AMOUNTHEADER", "Amount", rt);
  w.add(ControlKind::String, "?PERCENTHEADER", "Percent", rt);
  w.add(ControlKind::String, "?QUANTITYHEADER", "Quantity", rt);
  c.prompt("?ORIGINAL:PROMPT", GENERIC ? "Original Estimate" : "Original Contract", rt);
  c.shown("?ORIGINALCONTRACT", ref(OriginalContract), "@n-15.2", rt);
  c.shown("?ORIGINALQUANTITY", ref(OriginalQuantity), "@n-15.2", rt);
  c.prompt("?CHANGEORDERS:PROMPT", "Change Orders", rt);
  c.shown("?CHANGEORDERS", ref(ChangeOrders), "@n-15.2", rt);
  c.shown("?CHANGEORDERUNITS", ref(ChangeOrderUnits), "@n-15.2", rt);
  c.prompt("?CURRENT:PROMPT", "Current Contract", rt);
  c.shown("?CURRENTBUDGET", ref(CurrentBudget), "@n-15.2", rt);
  c.shown("?CURRENTUNITBUDGET", ref(CurrentUnitBudget), "@n-15.2", rt);
  c.prompt("?PRIOR:PROMPT", "Prior Billings", rt);
  c.shown("?PRIORBILLINGAMOUNT", ref(PriorBillingAmount), "@n-15.2", rt);
  c.shown("?PRIORBILLINGPERCENT", ref(PriorBillingPercent), "@n-7.2~%~", rt);
  c.shown("?UNITSTODATE", ref(UnitsToDate), "@n-15.2", rt);
  c.prompt("?RETAINED:PROMPT", "Retained to Date", rt);
  c.shown("?RETAINEDAMOUNT", ref(RetainedAmount), "@n-15.2", rt);
  c.prompt("?THISINVOICE:PROMPT", "Retention to be Paid", rt);
  c.mark("?REQUIREDFIELD4", rt);
  c.entry("?THISINVOICEAMOUNT", ref(ThisInvoiceAmount), "@n-15.2b", rt).set_required();
  c.button("?VIEWSUBCONTRACT", "View Subcontract Information", rt);

  w.add(ControlKind::String, "?LOC:RECORDCOUNTDISPLAY", "", rc).bind(ref(RecordCountDisplay));
  // The format describes six columns, and the six AddField calls further down must stay in the
  // same order: invoice number, date, gross, retention, reconciled and a one-character filler.
  w.add(ControlKind::List, "?RECLIST", "", rc)
      .list_format("64L(2)|M*~Invoice #~L(1)@s15@37R(1)|*~Date~L(1)@d1@60R(2)|*~Gross~L(1)@n-21.2@"
                   "60R(2)|*~Retention~L(1)@n-21.2@59R(2)|*~Reconciled~L(1)@n-21.2@4L(2)|*@s1@");
  c.button("?RECONCILE", "&Reconcile Highlighted Invoice", rc);
  c.button("?APPORTIONPERCENT", "Apportion by Percent", rc);
  c.button("?APPORTIONOLDEST", "Apportion Oldest First", rc);
  c.prompt("?TOTALREC:PROMPT", "Total Reconciled:", rc);
  c.shown("?TOTALREC", ref(TotalRec), "@n-14.2", rc);

  c.prompt("?APIB:BACKCHARGEACCOUNTTYPE:PROMPT", "Backcharge Type", bt);
  w.add(ControlKind::DropList, "?APIB:BACKCHARGEACCOUNTTYPE", "", bt)
      .bind(ref(APIB.BackChargeAccountType))
      .choices("None|Job|G/L Account");
  c.prompt("?BACKCHARGEACCOUNT:PROMPT", "Account", bt);
  c.entry("?BACKCHARGEACCOUNT", ref(BackChargeAccount), "@s12", bt);
  c.lookup("?CALLLOOKUP:4", "Select an Account", bt);
  c.prompt("?BACKCHARGEJOB:PROMPT", "Job", bt);
  c.entry("?BACKCHARGEJOB", ref(BackChargeJob), "@s10", bt).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP:5", "Select a Job", bt);
  c.prompt("?BACKCHARGECOSTCODE:PROMPT", "Cost Code", bt);
  c.entry("?BACKCHARGECOSTCODE", ref(BackChargeCostCode), "@s14", bt).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP:6", "Select a Cost Code", bt);
  c.prompt("?APIB:BACKCHARGED:PROMPT", "Amount", bt);
  c.entry("?APIB:BACKCHARGED", ref(APIB.BackCharged), "@n-15.2b", bt);
  c.prompt("?APIB:WCSURCHARGEAMOUNT:PROMPT", "Insurance Surcharge", bt);
  c.entry("?APIB:WCSURCHARGEAMOUNT", ref(APIB.WCSurchargeAmount), "@n-15.2b", bt);

  c.Discounts(dt, "Non-Discountable Amount", ref(DiscountRate), "@n7.2~%~", "@n-15.2b");

  // 4. Totals
  auto* tg = &w.add(ControlKind::Group, "?TOTALGROUP", "Invoice Totals");
  c.prompt("?GROSSAMOUNT:PROMPT", "Gross", tg);
  c.shown("?GROSSAMOUNT", ref(GrossAmount), "@n-15.2", tg);
  c.prompt("?BACKCHARGES:PROMPT", "(less) Backcharges", tg);
  c.shown("?BACKCHARGES", ref(BackCharges), "@n-15.2", tg);
  c.prompt("?NETAMOUNT:PROMPT", "Net Amount", tg);
  c.shown("?NETAMOUNT", ref(NetAmount), "@n-15.2", tg);
  c.prompt("?APIB:DISCOUNT:PROMPT:2", "Discount", tg);
  c.shown("?APIB:DISCOUNT:2", ref(APIB.Discount), "@n-15.2", tg);

  // 5. Buttons
  c.BottomRow(ref(EntryWizard), "Cancel").key = klv::ui::Key::F10;

  // Placing waits until the controls above exist, since the table refers to them by name. The
  // discount, insurance, attachment and note controls have their own placing calls because kLayout
  // holds no spots for them.
  form_controls::Place(w, kLayout, 562, 334);
  form_controls::PlaceBottomRow(w, 330, 316);
  form_controls::PlaceDiscounts(w, 160, 64, 44);
  Insurance.Place(w);
  attachments::PlaceAttachmentControls(*this);
  invoice_notes::PlaceNoteControls(w);

  // The reconcile list
  Lines.AddSortOrder(APDETB.KeyInvoiceID);
  // The range is bound to the LinesInvoice variable, not to its present value. Giving LinesInvoice
  // another id therefore moves the list to another set of lines, and naming it as a reset field as
  // well makes the list notice the change.
  Lines.AddRange("APDB:InvoiceID", ref(LinesInvoice));
  Lines.AddResetField(ref(LinesInvoice));
  // Brings the posted invoice that the current line pays into the API buffer for the columns
  // below. The id test means the first column does the read and the next three reuse it. When the
  // invoice is not found the buffer is cleared, so its columns show blanks and zeros instead of
  // the figures of the previous line's invoice.
  auto posted = [] {
    if (API.InvoiceID != static_cast<klv::rt::Long>(APDB.RecInvID)) {
      const auto id = static_cast<klv::rt::Long>(APDB.RecInvID);
      APINV.clear();
      API.InvoiceID = id;
      if (APINV.get(APINV.KeyInvoiceID) != 0) APINV.clear();
    }
  };
  Lines.AddField([posted] {
    posted();
    return klv::rt::Value(API.InvoiceNo.str().substr(0, 15));
  });
  Lines.AddField([posted] {
    posted();
    return klv::rt::Value(API.InvoiceDate);
  });
  Lines.AddField([posted] {
    posted();
    return klv::rt::Value(API.ApprovedAmount.dec());
  });
  // The retention column shows what is still open on the posted invoice, not what was first
  // withheld: with 1,000.00 retained and 400.00 already applied it shows 600.00.
  Lines.AddField([posted] {
    posted();
    return klv::rt::Value(klv::rt::Dec(API.Retention - API.RetentionBillingsApplied));
  });
  Lines.AddField("APDB:AmtRec");
  // Fills the sixth column of the list format, which has no data of its own; without it the fields
  // and the format would no longer match in number.
  Lines.AddField([] { return klv::rt::Value(""); });
  Lines.GreenBarColour = GLO::ListBoxGreenBar;
  Lines.RecordCounts = GLO::RecordCounts != 0;
  Lines.RecordCountDisplay = ref(RecordCountDisplay);
  w.control("?LOC:RECORDCOUNTDISPLAY").hidden = GLO::RecordCounts == 0;
  // LineEdit is created only when the invoice may be changed, so it stays empty in view mode and
  // code using it must allow for that.
  if (Request != ViewRecord) {
    Lines.ChangeControl = "?RECONCILE";
    LineEdit = std::make_unique<klv::abc::EIPManager>(Lines);
    // Column 5 is the reconciled amount, the fifth AddField above. Adding or moving a column
    // before it means changing this number too, or the clerk would type into the wrong column.
    LineEdit->AddColumn(5, "APDB:AmtRec", "@n-21.2");
  } else {
    Lines.Request = ViewRecord;
    HideReconcile();
  }
  AddBrowse(Lines);
  AddBrowse(Insurance.Certificates);
  Attachments.GreenBarColour = GLO::ListBoxGreenBar;
  AddBrowse(Attachments);
  AddBrowse(Notes);
}

void Form::HideReconcile() {
  // (Reconcile stands at 10, 276 in the layout above.)
  w_.control("?RECONCILE").hidden = true;
  // The two apportion buttons move left into the space of the hidden button and keep their
  // distance: they stood at 130 and 214, 84 apart, and now stand at 10 and 94.
  w_.control("?APPORTIONPERCENT").place(10, 276, 80, 14);
  w_.control("?APPORTIONOLDEST").place(94, 276, 80, 14);
}

// Works on the line now in the APDB buffer, so the caller must have read one. The guard keeps this
// lookup from disturbing the posted invoice the caller has in API. A line whose posted invoice is
// missing still counts in rec but adds nothing to remaining. For example, a line of 200 against an
// invoice with 1,000 retained and 300 applied adds 200 to rec and 700 to remaining.
void AddReconciled(ReconcileSums& s) {
  s.rec += APDB.AmtRec;
  const klv::abc::BufferGuard keep(API);
  APINV.clear();
  API.InvoiceID = APDB.RecInvID;
  if (APINV.get(APINV.KeyInvoiceID) == 0) s.remaining += API.Retention - API.RetentionBillingsApplied;
}

// Anything that is neither a view nor an insert is captioned as a change; a delete never gets this
// far, since Init finishes it without a window.
void Form::ShowCaption() {
  std::string caption = Request == ViewRecord     ? "View Record"
                        : Request == InsertRecord ? "Adding a Retention Payment Invoice"
                                                  : "Changing a Retention Payment Invoice";
  w_.title = form_controls::InBatch(caption);
  form_controls::ShowProofReference(w_);
}

// Switches between the controls of an unpaid invoice and those of one paid by hand check. Both
// sets are set on each call because they share places on the window. Only visibility changes:
// dates or check numbers already entered stay in the record. It has to run again whenever Prepaid
// or HoldPayment changes.
void Form::ShowPayTypeControls() {
  const bool paid = APIB.Prepaid != 0;
  for (const char* c : {"?APIB:DUEDATE:PROMPT", "?APIB:DUEDATE", "?POPCALENDAR:2", "?APIB:HOLDPAYMENT"})
    w_.control(c).hidden = paid;
  // The reason shows only for an unpaid invoice that is on hold; a hand check hides it even when
  // HoldPayment is still set in the record.
  w_.control("?APIB:HOLDREASON").hidden = paid || APIB.HoldPayment == 0;
  for (const char* c : {"?APIB:PAIDDATE:PROMPT", "?APIB:PAIDDATE", "?POPCALENDAR:3", "?APIB:CHECKNO:PROMPT",
                        "?APIB:CHECKNO", "?CALLLOOKUP:CHECKNO", "?APIB:CHECKINGACCOUNT:PROMPT",
                        "?APIB:CHECKINGACCOUNT", "?CALLLOOKUP:3"})
    w_.control(c).hidden = !paid;
}

// The type is compared with the exact wording of the drop list's choices, clipped of trailing
// blanks, so a choice reworded there must be reworded here and in Init. With "None", or any other
// text, both sets of controls are hidden.
void Form::ShowBackchargeControls() {
  const std::string type = clip(APIB.BackChargeAccountType);
  for (const char* c : {"?BACKCHARGEACCOUNT:PROMPT", "?BACKCHARGEACCOUNT", "?CALLLOOKUP:4"})
    w_.control(c).hidden = type != "G/L Account";
  for (const char* c : {"?BACKCHARGEJOB:PROMPT", "?BACKCHARGEJOB", "?CALLLOOKUP:5", "?BACKCHARGECOSTCODE:PROMPT",
                        "?BACKCHARGECOSTCODE", "?CALLLOOKUP:6"})
    w_.control(c).hidden = type != "Job";
}

// A bold tab (700 against 400) tells the clerk that there is something on it. The amounts are
// taken from the APIB buffer and the attachments and notes are looked up by invoice id, so this
// must be called again after any of them changes. The discount in the totals group is hidden
// altogether while it is zero.
void Form::ShowTabWeights() {
  auto weight = [&](const char* tab, bool bold) { w_.control(tab).font_weight = bold ? 700 : 400; };
  weight("?BACKCHARGETAB", !APIB.BackCharged.is_zero() || !APIB.WCSurchargeAmount.is_zero());
  weight("?DISCOUNTTAB", !APIB.Discount.is_zero());
  weight("?ATTACHMENTSTAB", attachments::InvoiceHasAttachments(APIB.InvoiceID));
  weight("?NOTESTAB", invoice_notes::InvoiceHasNotes(APIB.InvoiceID));
  const bool discount = !APIB.Discount.is_zero();
  w_.control("?APIB:DISCOUNT:PROMPT:2").hidden = !discount;
  w_.control("?APIB:DISCOUNT:2").hidden = !discount;
}

// This and the three wizard methods below hold no logic: they lend the form's window, switch and
// current step to the helpers in subcontracts. What is particular to this form is kWizard, with
// its four required-field marks and the name its setting is kept under.
void Form::SetUpEntryWizard() { subcontracts::SetUpEntryWizard(w_, kWizard, EntryWizard != 0, WizardStep); }

void Form::ShowWizardStep() { subcontracts::ShowWizardStep(w_, WizardStep); }

void Form::WizardTo(int step) { subcontracts::WizardTo(w_, EntryWizard != 0, WizardStep, step); }

Level Form::Refuse(int step, const char* equate) {
  return subcontracts::RefuseAt(w_, EntryWizard != 0, WizardStep, step, equate);
}

void Form::AttachmentsChanged() {
  ShowTabWeights();
  w_.display();
}

// The job, cost line and subcontractor of the invoice, read again for their names.
void Form::ReadJobCostVendor() {
  // The names are blanked before the lookups, so an id that is empty or not on file shows no name
  // instead of the one from the previous choice.
  JobName = "";
  CostDescription = "";
  VendorName = "";
  {
    // Only JCH is guarded. APV is deliberately left on the subcontractor found at the end, because
    // Reset and Init pass that buffer to Insurance.Show right after this call.
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    if (!clip(APIB.JobID).empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0) JobName = JCH.JobName;
  }
  {
    JCCOST.clear();
    JCC.JobID = APIB.JobID;
    JCC.EntryMask = APIB.CostCode;
    // The set positions the file at the first record at or after the wanted key, and next reads
    // whatever stands there. That can belong to another cost code or job, so both are compared
    // before the description is taken. If 01-100 is not on file, the read might land on 01-200,
    // which is rejected and leaves the description blank.
    if (!clip(APIB.CostCode).empty() && JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 &&
        JCCOST.next() == 0 && clip(JCC.JobID) == clip(APIB.JobID) && clip(JCC.EntryMask) == clip(APIB.CostCode))
      CostDescription = JCC.Description.str().substr(0, 40);
  }
  {
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APIB.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0) VendorName = APV.VendorName;
  }
}

// LinesInvoice is brought up to date first, because the base reset refreshes the list by it. The
// lookups are skipped while all fields are being accepted and while the window is not open, but
// the base reset runs in every case.
void Form::Reset(bool force) {
  LinesInvoice = LinesID();
  if (!AcceptAll && window && w_.is_open()) {
    ReadJobCostVendor();
    Insurance.Show(w_, APV);
    ShowTabWeights();
  }
  BrowseWindow::Reset(force);
}

Level Form::Init() {
  Request = GLOBALREQUEST;
  // A delete is carried out completely here and Init returns Notify, so neither the files nor the
  // window below are set up. The three steps run in this order on the same cascade object, with
  // the invoice itself last.
  if (Request == DeleteRecord) {
    // No window: the lines with their payment shares, the prepaid payment, the invoice.
    invoices::DeleteCascade cascade;
    for (char step : {'G', 'H', 'I'}) invoices::RunDeleteStep(step, cascade);
    Response = RequestCompleted;
    return Level::Notify;
  }
  // The previous procedure name is kept so that Kill can put it back for the caller's error
  // messages.
  old_procedure_ = errors().SetProcedureName("UpdateAPRetInvoice");
  ProcedureName = "UpdateAPRetInvoice";
  if (auto l = BrowseWindow::Init(); l != Level::Benign) return l;
  form_controls::StartHeaderWindow(*this, w_, [this] { BuildWindow(); });
  form_controls::AddInvoiceHistory(*this, w_,
                                   {"JobID", "CostCode", "ChangeOrder", "PurchaseOrderID", "InvoiceNo", "Prepaid",
                                    "InvoiceDate", "DueDate", "PaidDate", "CheckNo", "CheckingAccount", "HoldPayment",
                                    "HoldReason", "Description", "BackCharged", "WCSurchargeAmount",
                                    "NonDiscountable", "Discount", "DiscountExpires"});
  form_controls::OpenHeaderFiles(*this, {&APBATCH, &APINVB, &APIBALIAS, &APDETB, &APINV, &GLMASTER, &IMAGES, &SYSTEMS,
                                         &USERLOG, &NOTES, &JCHEADER, &JCCOH_FILE, &JCCOD_FILE, &JCCOST, &APINVPMB,
                                         &APDETPMB, &APVENDOR, &ARSHIPTO, &EXPIRE});
  // The numbers are what the form's buttons and lists use to choose the procedure to call. Numbers
  // 3 and 4 open the same account list and are still kept apart, as are the two job lists (1 and
  // 5) and the two cost code lists (2 and 6), because each serves a different entry.
  form_controls::SetProcedures(*this, {{1, &klvjc::BROWSEJCHEADER}, {2, &klvjc::BROWSEJCCOST},
                                       {3, &klvgl::BROWSEGLMASTER}, {4, &klvgl::BROWSEGLMASTER},
                                       {5, &klvjc::BROWSEJCHEADER}, {6, &klvjc::BROWSEJCCOST},
                                       {8, &klvmisc::UPDATEIMAGES}});
  SetProcedure(7, invoice_notes::InvoiceNoteForm([this] { return Request != InsertRecord; }));

  form_controls::TakeRequest(*this);
  if (PrimeUpdate() != Level::Benign) return Level::Notify;
  // The order matters from here on. Ended drafts are settled before a new one is opened, and
  // LinesHeld is cleared before OpenDraft because the rest of Init and RestoreOpeningLines rely on
  // it. LinesInvoice is taken last, once it is settled which lines the form will work on.
  if (Request != ViewRecord) SettleEndedDrafts();
  LinesHeld = false;
  if (Request == ChangeRecord) (void)OpenDraft();
  LinesInvoice = LinesID();
  Notes.SetInvoice(APIB.InvoiceID);
  TAGQUE2.free();

  // The first SYSTEMS record is left in the buffer for UseChangeOrders below. Clearing first means
  // an empty file reads as zero, which hides the change order controls.
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  // InactiveJobOK lives in the module and outlasts this form, so both flags are cleared; otherwise
  // a confirmation given for an earlier invoice would count for this one.
  InactiveJobConfirmed = false;
  invoices::MOD::InactiveJobOK = 0;
  if (Request != InsertRecord) {
    ReadJobCostVendor();
    Insurance.Show(w_, APV);
    CalcRetentionBillingPosition();
    // ApprovedAmount is saved net of back charges, so the gross is rebuilt by adding them back.
    // With 900 approved, 80 charged back and a 20 surcharge, BackCharges is 100, the gross and the
    // retention to be paid are 1,000, and the net comes out at 900 again.
    BackCharges = APIB.BackCharged + APIB.WCSurchargeAmount;
    GrossAmount = APIB.ApprovedAmount + BackCharges;
    ThisInvoiceAmount = GrossAmount;
    NetAmount = GrossAmount - BackCharges;
    // The rate is not read from the record but worked back from the saved discount. With 900
    // approved, 100 not discountable and a discount of 16, the base is 800 and the rate 2 percent.
    // A zero base gives a rate of zero, which also avoids dividing by it.
    const klv::rt::Dec base = APIB.ApprovedAmount - APIB.NonDiscountable;
    DiscountRate = base.is_zero() ? 0.0 : (APIB.Discount / base * 100).to_double();
    CalcRetainedToDate();  // its totals follow from the payment as saved
    // The snapshot is read by the invoice's own id, not through LinesID, because it must hold the
    // lines as saved. RestoreOpeningLines writes these back when needed.
    OpeningLines = LinesOf(APIB.InvoiceID);
  }
  ShowCaption();
  ShowPayTypeControls();
  const std::string type = clip(APIB.BackChargeAccountType);
  if (type == "G/L Account") {
    BackChargeAccount = APIB.BackChargeAccount.str().substr(0, 12);
  } else if (type == "Job") {
    // For a job, one text field holds the job id padded to its fixed width and then the cost code.
    // With JOBIDLEN 6, "1001  01-100" splits into "1001  " and "01-100". Unset lengths fall back
    // to 10, giving 10 characters of job and 14 of cost code, the widths of the two entries. The
    // size test before the second substr is needed because a start beyond the end of the text
    // would throw.
    const auto jl = static_cast<std::size_t>(JOBIDLEN > 0 ? JOBIDLEN : 10);
    const auto cl = static_cast<std::size_t>(COSTCODELEN > 0 ? COSTCODELEN : 10) + 4;
    const std::string text = APIB.BackChargeAccount.str();
    BackChargeJob = text.substr(0, std::min(jl, text.size()));
    BackChargeCostCode = text.size() > jl ? text.substr(jl, cl) : std::string();
  }
  ShowBackchargeControls();
  const bool orders = SYS.UseChangeOrders != 0;
  for (const char* c : {"?APIB:CHANGEORDER:PROMPT", "?APIB:CHANGEORDER", "?CALLLOOKUP:CO", "?LOC:CHANGEORDERDESCRIPTION"})
    w_.control(c).hidden = !orders;
  if (orders && APIB.CODID != 0) ShowRetentionChangeOrder();
  for (const char* c : {"?APIB:JOBID", "?APIB:COSTCODE", "?APIB:CHANGEORDER", "?APIB:CHECKINGACCOUNT",
                        "?BACKCHARGEACCOUNT", "?BACKCHARGEJOB", "?BACKCHARGECOSTCODE", "?APIB:INVOICEDATE",
                        "?APIB:DUEDATE", "?APIB:PAIDDATE"})
    w_.control(c).alert(klv::ui::Key::F2);
  for (const char* c : {"?APIB:INVOICEDATE", "?APIB:DUEDATE", "?APIB:PAIDDATE", "?APIB:DISCOUNTEXPIRES"})
    for (int k : klvmisc::DateKeys()) w_.control(c).alert(k);
  // The entries' text case as the user chose it (Ctrl+click offers the choice).
  for (const auto& [equate, field] : kCaseFields) {
    auto& c = w_.control(equate);
    c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(std::string("000") + field), c.text_case));
    c.alert(klv::ui::Key::CtrlMouseLeft);
  }
  for (const auto& c : w_.controls())
    if (c->kind() == ControlKind::Entry) c->alert(klv::ui::Key::MouseRight);
  // The auto-entry aid offers what was typed before in these entries.
  for (const char* e : {"?APIB:CHANGEORDER", "?APIB:CHECKNO", "?APIB:CHECKINGACCOUNT", "?APIB:COSTCODE",
                        "?APIB:DESCRIPTION", "?APIB:HOLDREASON", "?APIB:INVOICENO", "?APIB:JOBID",
                        "?APIB:PURCHASEORDERID", "?BACKCHARGEACCOUNT", "?BACKCHARGECOSTCODE", "?BACKCHARGEJOB"})
    klvap::EasyAutoEntry().Register(w_, e, "UpdateAPRetInvoice");
  // The saved setting has to be known before SetUpEntryWizard runs, and that call follows Open
  // because it works on the opened window. Kill saves the setting again, so a change made by the
  // clerk is remembered.
  EntryWizard = subcontracts::WizardSetting(kWizard) ? 1 : 0;
  Open();
  SetUpEntryWizard();
  Lines.ResetSort(true);
  // Lines held: the job and cost code are disabled, and the clerk starts at the first entry
  // he may change, from under the box that tells him why.
  if (LinesHeld) w_.select("?APIB:INVOICENO");
  (void)TellLinesHeld();
  if (Request == ChangeRecord && APIB.VendorID != 0)
    ShowImportantNotes(NoteOwner::Vendor, std::to_string(APIB.VendorID), "Important Vendor Note");
  ShowTabWeights();
  // The starting entry is chosen again because the boxes shown above may have intervened. With
  // lines held, the job id is disabled and cannot be the starting point.
  w_.select(LinesHeld ? "?APIB:INVOICENO" : "?APIB:JOBID");
  w_.display();
  return Level::Benign;
}

// Fills a new record and zeroes the form's own figures. The batch must already be in the APB
// buffer, because its id becomes BatchNo. Type "R" and the status set here are part of what is
// saved.
void Form::PrimeFields() {
  APIB.Type = "R";
  APIB.PayStatusFlag = "O";
  APIB.BackChargeAccountType = "None";
  RetInvoiceSaved = 0;
  APIB.JobID = invoices::MOD::LastJobID;
  APIB.BatchNo = std::to_string(APB.BatchID);
  APIB.EnterDate = klv::rt::today();
  APIB.Prepaid = invoices::MOD::LastPayType == 1 ? 1 : 0;
  // The last date used is taken only when it is a valid date, otherwise today. For a hand check
  // the paid date then follows the invoice date, so it has to be set after this.
  APIB.InvoiceDate =
      klv::rt::is_valid_date(invoices::MOD::LastInvoiceDate) ? invoices::MOD::LastInvoiceDate : klv::rt::today();
  if (APIB.Prepaid != 0) APIB.PaidDate = APIB.InvoiceDate;
  // These working totals belong to the form, not to the record, so clearing the record does not
  // clear them; left alone they would show the figures of an earlier invoice.
  for (Money* m : {&OriginalContract, &OriginalBudget, &ChangeOrders, &CurrentBudget, &PriorBillingAmount,
                   &RetainedAmount, &ThisInvoiceAmount, &TotalRec, &TotalRetentionRemaining, &GrossAmount,
                   &BackCharges, &NetAmount})
    *m = 0;
  OriginalQuantity = 0;
  OriginalUnitBudget = 0;
  ChangeOrderUnits = 0;
  CurrentUnitBudget = 0;
  UnitsToDate = 0;
  PriorBillingPercent = 0;
  DiscountRate = 0;
  OpeningLines.clear();
  NumberLook = {};
  // Kill reads this flag: were it left true, an abandoned new invoice would be taken for a saved
  // one and its lines and attachments would stay behind.
  RecordSaved = false;
  Notes.SetInvoice(APIB.InvoiceID);
}

// Closing without a save: a new invoice leaves no lines behind; a changed one's saved
// lines were never touched (the clerk edited this station's copy, dropped as the form
// closes, or, when the copy could not be had, the lines were held as saved). Lines edited
// in place on an invoice on file go back as they stood when the form opened, and only onto
// an invoice still unposted, read again under its batch's lock: one posted or deleted at
// another station meanwhile is left as that station left it, with no lines that no invoice
// shows.
void Form::RestoreOpeningLines() {
  const klv::rt::ULong invoice = APIB.InvoiceID;
  // With no id there is nothing to restore. With a draft, or with lines held, the saved lines were
  // never edited, so rewriting them would serve no purpose.
  if (invoice == 0 || Draft.valid() || LinesHeld) return;
  const klv::abc::BufferGuard keep(APDB);
  klv::db::Transaction tx;
  (void)tx.begin(5, {&APDETB, &APINVB, &APINV, &APBATCH});
  // InvoiceStillUnposted answers with a text, and an empty one means the invoice may still be
  // changed. Anything else ends the restore before a single line is touched.
  if (Request == ChangeRecord &&
      !invoices::InvoiceStillUnposted(invoice, APIB.BatchNo.view(), "", true, "").empty()) {
    tx.rollback();
    return;
  }
  // All present lines go first, so that none is left beside its restored copy. If the form opened
  // with lines of 100 and 50, and the clerk made the first 120 and added a third, all three are
  // removed and the 100 and the 50 are added back. A line that can no longer be read is passed
  // over.
  for (const auto& l : LinesOf(invoice)) {
    APDETB.clear();
    APDB.DetailID = l.DetailID;
    if (APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APDetB");
  }
  // A new invoice stops after the removal, since it had no lines to begin with. For a change, the
  // whole saved records are copied back, their DetailID included.
  if (Request == ChangeRecord) {
    for (const auto& l : OpeningLines) {
      APDB = l;
      if (APDETB.add() != 0) klv::ui::message(klv::db::error() + " Saving APDetB");
    }
  }
  if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Saving APDetB");
}

Level Form::Kill() {
  if (window) klvap::EasyAutoEntry().Unregister(w_);
  if (window && !RecordSaved && (OriginalRequest == InsertRecord || OriginalRequest == ChangeRecord))
    RestoreOpeningLines();
  // The draft is dropped only after RestoreOpeningLines, which asks whether Draft is valid.
  // Dropped earlier, an edit made on the copy could be mistaken for one made on the saved lines.
  DropDraft();
  // A new invoice never saved takes its attachments and their stored files with it (not
  // reported, as the window closes).
  if (window && !RecordSaved && OriginalRequest == InsertRecord && APIB.InvoiceID != 0)
    (void)attachments::DeleteInvoiceAttachments(APIB.InvoiceID);
  if (window) TAGQUE2.free();
  if (window) attachments::EndAttachmentControls(*this);
  if (window) {
    // The wizard choice is kept for the next opening, while the job offered to new invoices by
    // PrimeFields is forgotten once this form closes.
    subcontracts::SaveWizardSetting(kWizard, EntryWizard != 0);
    invoices::MOD::LastJobID = "";
  }
  const Level l = BrowseWindow::Kill();
  if (window) errors().SetProcedureName(old_procedure_);
  return l;
}


}  // namespace retention_form

// The caller sets GLOBALREQUEST first, as Init takes the mode from it, and has the records that
// mode needs in their buffers. With a delete request no window appears.
void UpdateAPRetInvoice() { RunForm<retention_form::Form>(); }

}  // namespace klvap
