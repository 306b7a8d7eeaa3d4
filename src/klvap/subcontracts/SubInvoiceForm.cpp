// The subcontract invoice form: its window, opening in each mode, priming a new invoice,
// the wizard, the pay type layout, the billing position as the form shows it, the tab
// emphasis (the Attachments and Notes tabs are the invoice forms' shared ones) and what
// closing undoes.
#include "klvap/subcontracts/SubInvoiceForm.hpp"

#include <string>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/EntryWizard.hpp"
#include "klvap/subcontracts/Insurance.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoice.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/company.hpp"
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
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings/klvmisc/UPDATEIMAGES.hpp"

namespace klvap {
namespace sub_invoice {

using namespace klvap::window_names;
namespace MOD = klvap::invoices::MOD;

namespace {

using form_controls::procedure;

// One layout serves three moments: Init reads the stored setting with it, SetUpEntryWizard builds
// the steps from it once the window is open, and Kill stores the setting with it. The equates must
// match the marks made in BuildWindow, and the setting name must stay as it is or a choice stored
// earlier is no longer found.
const subcontracts::WizardLayout kWizard{{"?REQUIRED:JOB", "?REQUIRED:COSTCODE", "?REQUIRED:VENDOR", "?REQUIRED:DATE"},
                                         "APSubInvEntryWizard"};

using form_controls::Spot;
// Where each control stands, in dialog units of the window's client area.
constexpr Spot kLayout[] = {
    // Vendor Information
    {"?VENDORGROUP", 4, 2, 270, 150},
    {"?APIB:JOBID:PROMPT", 10, 16, 56, 10},
    {"?REQUIRED:JOB", 66, 16, 6, 10},
    {"?APIB:JOBID", 74, 14, 50, 12},
    {"?CALLJOBLOOKUP", 126, 13, 14, 14},
    {"?TEMPJOBNAME", 144, 16, 124, 10},
    {"?APIB:COSTCODE:PROMPT", 10, 32, 56, 10},
    {"?REQUIRED:COSTCODE", 66, 32, 6, 10},
    {"?APIB:COSTCODE", 74, 30, 50, 12},
    {"?CALLCOSTCODELOOKUP", 126, 29, 14, 14},
    {"?TEMPCOSTCODEDESC", 144, 32, 124, 10},
    {"?APIB:CHANGEORDER:PROMPT", 10, 48, 56, 10},
    {"?APIB:CHANGEORDER", 74, 46, 50, 12},
    {"?CALLCHANGEORDERLOOKUP", 126, 45, 14, 14},
    {"?CHANGEORDERDESCRIPTION", 144, 48, 124, 10},
    {"?APIB:VENDORID:PROMPT", 10, 64, 56, 10},
    {"?REQUIRED:VENDOR", 66, 64, 6, 10},
    {"?APIB:VENDORID", 74, 62, 50, 12},
    {"?CALLVENDORLOOKUP", 126, 61, 14, 14},
    {"?MOREINFO", 214, 61, 54, 14},
    {"?LOCALVENDORNAME", 74, 80, 194, 12},
    {"?REMITTO", 74, 98, 94, 14},
    {"?ENVELOPE", 174, 98, 94, 14},
    // Invoice Header Information
    {"?HEADERGROUP", 278, 2, 306, 150},
    {"?APIB:PURCHASEORDERID:PROMPT", 284, 16, 50, 10},
    {"?APIB:PURCHASEORDERID", 336, 14, 70, 12},
    {"?APIB:INVOICENO:PROMPT", 414, 16, 46, 10},
    {"?APIB:INVOICENO", 462, 14, 116, 12},
    {"?APIB:SPACCOUNT:PROMPT", 284, 32, 50, 10},
    {"?APIB:SPACCOUNT", 336, 30, 56, 12},
    {"?CALLSPLOOKUP", 394, 29, 14, 14},
    {"?APIB:PREPAID", 426, 28, 152, 46},
    {"?APIB:PREPAID:RADIO1", 432, 40, 140, 10},
    {"?APIB:PREPAID:RADIO2", 432, 51, 140, 10},
    {"?APIB:PREPAID:RADIO3", 432, 62, 140, 10},
    {"?APIB:INVOICEDATE:PROMPT", 284, 48, 44, 10},
    {"?REQUIRED:DATE", 328, 48, 6, 10},
    {"?APIB:INVOICEDATE", 336, 46, 56, 12},
    {"?POPCALENDAR", 394, 45, 14, 14},
    {"?APIB:DUEDATE:PROMPT", 284, 64, 50, 10},
    {"?APIB:DUEDATE", 336, 62, 56, 12},
    {"?POPCALENDAR:2", 394, 61, 14, 14},
    {"?APIB:PAIDDATE:PROMPT", 284, 64, 50, 10},
    {"?APIB:PAIDDATE", 336, 62, 56, 12},
    {"?POPCALENDAR:3", 394, 61, 14, 14},
    {"?APIB:CHECKNO:PROMPT", 284, 80, 50, 10},
    {"?APIB:CHECKNO", 336, 78, 64, 12},
    {"?CALLCHECKNOLOOKUP", 402, 77, 14, 14},
    {"?PRINTCHECK", 420, 77, 54, 14},
    {"?APIB:CHECKINGACCOUNT:PROMPT", 284, 96, 50, 10},
    {"?APIB:CHECKINGACCOUNT", 336, 94, 64, 12},
    {"?CALLACCOUNTLOOKUP", 402, 93, 14, 14},
    {"?LOC:ACCOUNTDESC", 420, 96, 158, 10},
    {"?APIB:HOLDPAYMENT", 284, 80, 64, 10},
    {"?APIB:HOLDREASON", 350, 78, 120, 12},
    {"?APIB:DESCRIPTION:PROMPT", 284, 128, 50, 10},
    {"?APIB:DESCRIPTION", 336, 126, 242, 12},
    // The tabs
    {"?SHEET1", 4, 156, 384, 186},
    {"?BILLINGTAB", 4, 156, 384, 186},
    {"?BACKCHARGETAB", 4, 156, 384, 186},
    {"?DISCOUNTTAB", 4, 156, 384, 186},
    {"?AMOUNT:HEAD", 110, 172, 70, 10},
    {"?PERCENT:HEAD", 190, 172, 50, 10},
    {"?QUANTITY:HEAD", 250, 172, 70, 10},
    {"?ORIGINALBUDGET:PROMPT", 12, 186, 94, 10},
    {"?ORIGINALBUDGET", 110, 184, 70, 12},
    {"?ORIGINALUNITBUDGET", 250, 184, 70, 12},
    {"?ORIGINALCONTRACT:PROMPT", 12, 200, 94, 10},
    {"?ORIGINALCONTRACT", 110, 198, 70, 12},
    {"?ORIGINALQUANTITY", 250, 198, 70, 12},
    {"?CHANGEORDERS:PROMPT", 12, 214, 94, 10},
    {"?CHANGEORDERS", 110, 212, 70, 12},
    {"?CHANGEORDERUNITS", 250, 212, 70, 12},
    {"?CURRENTBUDGET:PROMPT", 12, 228, 94, 10},
    {"?CURRENTBUDGET", 110, 226, 70, 12},
    {"?CURRENTUNITBUDGET", 250, 226, 70, 12},
    {"?BILLEDTODATE:PROMPT", 12, 242, 94, 10},
    {"?BILLEDTODATE", 110, 240, 70, 12},
    {"?BILLEDTODATEPERCENT", 190, 240, 50, 12},
    {"?BILLEDTODATEQUANTITY", 250, 240, 70, 12},
    {"?PRIORBILLINGAMOUNT:PROMPT", 12, 256, 94, 10},
    {"?PRIORBILLINGAMOUNT", 110, 254, 70, 12},
    {"?PRIORBILLINGPERCENT", 190, 254, 50, 12},
    {"?UNITSTODATE", 250, 254, 70, 12},
    {"?THISINVOICEAMOUNT:PROMPT", 12, 270, 94, 10},
    {"?THISINVOICEAMOUNT", 110, 268, 70, 12},
    {"?THISINVOICEPERCENT", 190, 268, 50, 12},
    {"?APIB:QUANTITY", 250, 268, 70, 12},
    {"?APIB:RETENTION:PROMPT", 12, 284, 94, 10},
    {"?APIB:RETENTION", 110, 282, 70, 12},
    {"?RETENTIONRATE", 190, 282, 50, 12},
    {"?RETAINEDAMOUNT:PROMPT", 12, 302, 94, 10},
    {"?RETAINEDAMOUNT", 110, 300, 70, 12},
    {"?VIEWSUBCONTRACT", 226, 318, 150, 14},
    {"?STANDARDBACKCHARGE", 10, 172, 372, 92},
    {"?APIB:BACKCHARGEACCOUNTTYPE:PROMPT", 18, 188, 60, 10},
    {"?APIB:BACKCHARGEACCOUNTTYPE", 82, 186, 80, 12},
    {"?BACKCHARGEACCOUNT:PROMPT", 18, 204, 60, 10},
    {"?BACKCHARGEACCOUNT", 82, 202, 64, 12},
    {"?CALLBACKCHARGEACCOUNT", 148, 201, 14, 14},
    {"?BACKCHARGEJOB:PROMPT", 18, 204, 60, 10},
    {"?BACKCHARGEJOB", 82, 202, 56, 12},
    {"?CALLBACKCHARGEJOB", 140, 201, 14, 14},
    {"?BACKCHARGECOSTCODE:PROMPT", 18, 220, 60, 10},
    {"?BACKCHARGECOSTCODE", 82, 218, 56, 12},
    {"?CALLBACKCHARGECOSTCODE", 140, 217, 14, 14},
    {"?APIB:BACKCHARGED:PROMPT", 18, 240, 60, 10},
    {"?APIB:BACKCHARGED", 82, 238, 70, 12},
    {"?INSURANCESURCHARGE", 10, 270, 372, 48},
    {"?INSBACKCHARGERATE:PROMPT", 18, 286, 60, 10},
    {"?INSBACKCHARGERATE", 82, 284, 50, 12},
    {"?APIB:WCSURCHARGEAMOUNT:PROMPT", 18, 302, 60, 10},
    {"?APIB:WCSURCHARGEAMOUNT", 82, 300, 70, 12},
    {"?INSURANCETAB", 4, 156, 384, 186},
    {"?ATTACHMENTSTAB", 4, 156, 384, 186},
    {"?NOTESTAB", 4, 156, 384, 186},
    // Invoice Totals
    {"?TOTALGROUP", 392, 156, 192, 110},
    {"?GROSSAMOUNT:PROMPT", 398, 172, 80, 10},
    {"?GROSSAMOUNT", 484, 170, 90, 12},
    {"?APIB:RETENTION:2:PROMPT", 398, 188, 80, 10},
    {"?APIB:RETENTION:2", 484, 186, 90, 12},
    {"?BACKCHARGES:PROMPT", 398, 204, 80, 10},
    {"?BACKCHARGES", 484, 202, 90, 12},
    {"?APIB:DISCOUNT:2:PROMPT", 398, 220, 80, 10},
    {"?APIB:DISCOUNT:2", 484, 218, 90, 12},
    {"?NETAMOUNT:PROMPT", 398, 240, 80, 10},
    {"?NETAMOUNT", 484, 238, 90, 12},
    // Payment Options
    {"?PAYMENTGROUP", 392, 270, 192, 72},
    {"?APIB:ONECHECK:PROMPT", 398, 284, 170, 10},
    {"?APIB:ONECHECK", 398, 296, 170, 10},
    {"?APIB:PENDINGCOPAYEE:PROMPT", 398, 318, 40, 10},
    {"?APIB:PENDINGCOPAYEE", 440, 316, 50, 12},
    {"?CALLCOPAYEELOOKUP", 492, 315, 14, 14},
};

}  // namespace

Form::Form() : klv::abc::BrowseWindow(w_) {}

// Runs from Init through StartHeaderWindow, after Request is set. Controls are bound by reference
// to the invoice buffer APIB, to the working figures in B or to form members, so a changed value
// appears at the next display without being copied to the control. The hidden flags set here are
// starting states that the Show functions later overwrite. An equate renamed here must be renamed
// in kLayout and wherever it is looked up by name.
void Form::BuildWindow() {
  auto& w = w_;
  auto c = form_controls::TitledWindow(w, "Subcontract Invoice Entry",
                                        "html/AP_Invoices.htm#ap_insert_or_change_a_subcontract_invoice_screen");
  const char* amount = "@n-15.2";
  const char* percent = "@n-9.2~%~";

  // 1. Vendor Information
  auto* vg = c.VendorGroup();
  c.prompt("?APIB:JOBID:PROMPT", "Job ID", vg);
  c.mark("?REQUIRED:JOB", vg);
  c.entry("?APIB:JOBID", ref(APIB.JobID), "@s10", vg).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLJOBLOOKUP", "Select a Job", vg);
  w.add(ControlKind::String, "?TEMPJOBNAME", "", vg).bind(ref(TempJobName));
  c.prompt("?APIB:COSTCODE:PROMPT", "Cost Code", vg);
  c.mark("?REQUIRED:COSTCODE", vg);
  c.entry("?APIB:COSTCODE", ref(APIB.CostCode), "@s14", vg).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLCOSTCODELOOKUP", "Select a Cost Code", vg);
  w.add(ControlKind::String, "?TEMPCOSTCODEDESC", "", vg).bind(ref(TempCostCodeDesc));
  c.prompt("?APIB:CHANGEORDER:PROMPT", "Change Order", vg).hidden = true;
  c.entry("?APIB:CHANGEORDER", ref(APIB.ChangeOrder), "@s10", vg).set_case(klv::ui::TextCase::Upper).hidden = true;
  c.lookup("?CALLCHANGEORDERLOOKUP", "Select a Change Order", vg).hidden = true;
  w.add(ControlKind::String, "?CHANGEORDERDESCRIPTION", "", vg).bind(ref(ChangeOrderDescription)).hidden = true;
  c.prompt("?APIB:VENDORID:PROMPT", "Subcontractor", vg);
  c.mark("?REQUIRED:VENDOR", vg);
  c.entry("?APIB:VENDORID", ref(APIB.VendorID), "@n6b", vg).set_required();
  c.lookup("?CALLVENDORLOOKUP", "Select a Subcontractor", vg);
  c.button("?MOREINFO", "&More Info", vg);
  // The subcontractor by name: a combo over the vendor list (a name typed or chosen).
  VendorNames.Attach(w.add(ControlKind::DropCombo, "?LOCALVENDORNAME", "", vg)
                         .bind(ref(LocalVendorName))
                         .pict("@s50")
                         .list_format("200L(2)|*@s50@"));
  klvap::DeclareVendorColours(VendorNames);
  c.AddressButtons(vg);

  // 2. Invoice Header Information
  auto* hg = c.HeaderGroup();
  c.prompt("?APIB:INVOICENO:PROMPT", "Inv. Number", hg);
  c.entry("?APIB:INVOICENO", ref(APIB.InvoiceNo), "@s30", hg);
  c.prompt("?APIB:SPACCOUNT:PROMPT", "SP Account", hg);
  c.entry("?APIB:SPACCOUNT", ref(APIB.SPAccount), "@s12", hg).tip = "Subcontracts Payable Account";
  c.lookup("?CALLSPLOOKUP", "Select a Subcontracts Payable Account", hg);
  // The pay type radios and the invoice, due and paid date controls are made inside this call.
  // ShowPayTypeFields and kLayout refer to them by name, although this function does not spell
  // them out.
  c.PayTypeAndDates(hg, "?REQUIRED:DATE", "?CALLCHECKNOLOOKUP");
  auto& print = c.button("?PRINTCHECK", "Print Check", hg);
  // Hidden and disabled are separate states. ShowPayTypeFields and ApplyPayTypeDefaults switch the
  // hidden flag by pay type and user right, but leave the disabled flag set below alone.
  print.hidden = true;
  // The instant check prints through the check run's printing once that is linked.
  print.disabled = !klvap::IsLinked("PrintAPChecks");
  c.prompt("?APIB:CHECKINGACCOUNT:PROMPT", "Checking Acct", hg).hidden = true;
  c.entry("?APIB:CHECKINGACCOUNT", ref(APIB.CheckingAccount), "@s12", hg).hidden = true;
  c.lookup("?CALLACCOUNTLOOKUP", "Select an Account", hg).hidden = true;
  w.add(ControlKind::String, "?LOC:ACCOUNTDESC", "", hg).bind(ref(LOC_AccountDesc)).hidden = true;
  w.add(ControlKind::Check, "?APIB:HOLDPAYMENT", "Hold Payment", hg).bind(ref(APIB.HoldPayment));
  c.entry("?APIB:HOLDREASON", ref(APIB.HoldReason), "@s30", hg).hidden = true;
  c.prompt("?APIB:DESCRIPTION:PROMPT", "Description", hg);
  c.entry("?APIB:DESCRIPTION", ref(APIB.Description), "@s50", hg);

  // 3. The tabs
  auto& sheet = w.add(ControlKind::Sheet, "?SHEET1");
  auto* bt = &w.add(ControlKind::Tab, "?BILLINGTAB", "&Billing Info", &sheet);
  c.prompt("?AMOUNT:HEAD", "Amount", bt);
  c.prompt("?PERCENT:HEAD", "Percent", bt);
  c.prompt("?QUANTITY:HEAD", "Quantity", bt);
  c.prompt("?ORIGINALBUDGET:PROMPT", "Original Estimate", bt);
  c.shown("?ORIGINALBUDGET", ref(B.OriginalBudget), amount, bt);
  c.shown("?ORIGINALUNITBUDGET", ref(B.OriginalUnitBudget), amount, bt);
  c.prompt("?ORIGINALCONTRACT:PROMPT", "Original Contract", bt);
  c.shown("?ORIGINALCONTRACT", ref(B.OriginalContract), amount, bt);
  c.shown("?ORIGINALQUANTITY", ref(B.OriginalQuantity), amount, bt);
  c.prompt("?CHANGEORDERS:PROMPT", "Change Orders", bt);
  c.shown("?CHANGEORDERS", ref(B.ChangeOrders), amount, bt);
  c.shown("?CHANGEORDERUNITS", ref(B.ChangeOrderUnits), amount, bt);
  c.prompt("?CURRENTBUDGET:PROMPT", "Current Contract", bt);
  c.shown("?CURRENTBUDGET", ref(B.CurrentBudget), amount, bt);
  c.shown("?CURRENTUNITBUDGET", ref(B.CurrentUnitBudget), amount, bt);
  c.prompt("?BILLEDTODATE:PROMPT", "Billed To Date", bt);
  // The to-date row and the this-invoice row can both be typed in, and both are views of the same
  // billing. They live in B rather than in the invoice buffer, so their agreement depends on
  // RecalcTotals being run after a change.
  c.entry("?BILLEDTODATE", ref(B.BilledToDate), amount, bt);
  c.entry("?BILLEDTODATEPERCENT", ref(B.BilledToDatePercent), percent, bt);
  c.entry("?BILLEDTODATEQUANTITY", ref(B.BilledToDateQuantity), amount, bt);
  c.prompt("?PRIORBILLINGAMOUNT:PROMPT", "Prior Billings", bt);
  c.shown("?PRIORBILLINGAMOUNT", ref(B.PriorBillingAmount), amount, bt);
  c.shown("?PRIORBILLINGPERCENT", ref(B.PriorBillingPercent), percent, bt);
  c.shown("?UNITSTODATE", ref(B.UnitsToDate), amount, bt);
  c.prompt("?THISINVOICEAMOUNT:PROMPT", "This Invoice", bt);
  c.entry("?THISINVOICEAMOUNT", ref(B.ThisInvoiceAmount), amount, bt);
  c.entry("?THISINVOICEPERCENT", ref(B.ThisInvoicePercent), percent, bt);
  c.entry("?APIB:QUANTITY", ref(APIB.Quantity), amount, bt);
  c.prompt("?APIB:RETENTION:PROMPT", "(less) Retention", bt);
  c.entry("?APIB:RETENTION", ref(APIB.Retention), amount, bt);
  c.entry("?RETENTIONRATE", ref(B.RetentionRate), percent, bt);
  c.prompt("?RETAINEDAMOUNT:PROMPT", "Retained to-Date:", bt);
  c.shown("?RETAINEDAMOUNT", ref(B.RetainedAmount), amount, bt);
  c.button("?VIEWSUBCONTRACT", "View Subcontract Information", bt);

  auto* bct = &w.add(ControlKind::Tab, "?BACKCHARGETAB", "B&ackcharges", &sheet);
  auto* sb = &w.add(ControlKind::Group, "?STANDARDBACKCHARGE", "Standard Backcharge", bct);
  c.prompt("?APIB:BACKCHARGEACCOUNTTYPE:PROMPT", "Type", sb);
  // These words are the values held in APIB.BackChargeAccountType, not just captions.
  // ShowBackchargeFields compares them literally and PrimeFields and Init write "None", so a
  // reworded choice would leave its entries hidden.
  w.add(ControlKind::DropList, "?APIB:BACKCHARGEACCOUNTTYPE", "", sb)
      .bind(ref(APIB.BackChargeAccountType))
      .choices("None|Job|G/L Account");
  c.prompt("?BACKCHARGEACCOUNT:PROMPT", "Account", sb).hidden = true;
  c.entry("?BACKCHARGEACCOUNT", ref(BackChargeAccount), "@s12", sb).hidden = true;
  c.lookup("?CALLBACKCHARGEACCOUNT", "Select an Account", sb).hidden = true;
  c.prompt("?BACKCHARGEJOB:PROMPT", "Job", sb).hidden = true;
  c.entry("?BACKCHARGEJOB", ref(BackChargeJob), "@s10", sb).set_case(klv::ui::TextCase::Upper).hidden = true;
  c.lookup("?CALLBACKCHARGEJOB", "Select a Job", sb).hidden = true;
  c.prompt("?BACKCHARGECOSTCODE:PROMPT", "Cost Code", sb).hidden = true;
  c.entry("?BACKCHARGECOSTCODE", ref(BackChargeCostCode), "@s14", sb).set_case(klv::ui::TextCase::Upper).hidden =
      true;
  c.lookup("?CALLBACKCHARGECOSTCODE", "Select a Cost Code", sb).hidden = true;
  c.prompt("?APIB:BACKCHARGED:PROMPT", "Amount", sb).hidden = true;
  c.entry("?APIB:BACKCHARGED", ref(APIB.BackCharged), amount, sb).hidden = true;
  auto* ins = &w.add(ControlKind::Group, "?INSURANCESURCHARGE", "Insurance Surcharge", bct);
  c.prompt("?INSBACKCHARGERATE:PROMPT", "Rate", ins);
  c.entry("?INSBACKCHARGERATE", ref(B.InsBackChargeRate), percent, ins);
  c.prompt("?APIB:WCSURCHARGEAMOUNT:PROMPT", "Amount", ins);
  c.entry("?APIB:WCSURCHARGEAMOUNT", ref(APIB.WCSurchargeAmount), amount, ins);

  auto* dt = &w.add(ControlKind::Tab, "?DISCOUNTTAB", "&Discount", &sheet);
  c.Discounts(dt, "Not Discountable", ref(B.DiscountRate), percent, amount);

  // The flag is set before Build, and before Init first calls ShowInsurance, so that the tab knows
  // from the start whether this is the commitment form.
  Insurance.ListsVendorZero = BillsCommitment;
  Insurance.Build(w, sheet);

  // True only when the form was opened to view. It is read once, while the window is built, so the
  // attachment and note controls keep the mode in which the form was opened.
  const bool view = Request == ViewRecord;
  auto& at = w.add(ControlKind::Tab, "?ATTACHMENTSTAB", "&Attachments", &sheet);
  attachments::BuildAttachmentControls(*this, at, view, AttachmentFormNumber());
  auto& nt = w.add(ControlKind::Tab, "?NOTESTAB", "&Notes", &sheet);
  invoice_notes::BuildNoteControls(Notes, w, nt, view, NoteFormNumber(),
                                   BillsCommitment ? "\\Brintacor\\AP Sub Commitment Invoice Notes"
                                                   : "\\Brintacor\\AP Subcontract Invoice Notes");
  // Lets the notes part bring what stands in the entries into the buffers without knowing the
  // form. The callback holds a pointer to this form, so it must not be called after the form is
  // gone.
  Notes.UpdateBuffer = [this] { Update(); };

  // 4. Invoice Totals
  auto* tg = &w.add(ControlKind::Group, "?TOTALGROUP", "Invoice Totals");
  c.prompt("?GROSSAMOUNT:PROMPT", "Gross", tg);
  c.shown("?GROSSAMOUNT", ref(B.GrossAmount), "@n-21.2", tg);
  c.prompt("?APIB:RETENTION:2:PROMPT", "(less) Retention", tg);
  // A second control on the field that the Billing tab already edits. Its equate ends in :2 and
  // matches no field name, which is why Init gives the history code an explicit pair for it, as
  // for the discount total.
  c.shown("?APIB:RETENTION:2", ref(APIB.Retention), "@n-21.2", tg);
  c.prompt("?BACKCHARGES:PROMPT", "(less) Backcharges", tg);
  c.shown("?BACKCHARGES", ref(B.BackCharges), "@n-21.2", tg);
  // Both discount total controls stay hidden until ShowDiscountTotals finds a discount other than
  // zero.
  c.prompt("?APIB:DISCOUNT:2:PROMPT", "Discount", tg).hidden = true;
  c.shown("?APIB:DISCOUNT:2", ref(APIB.Discount), "@n-21.2", tg).hidden = true;
  c.prompt("?NETAMOUNT:PROMPT", "Net Amount", tg);
  c.shown("?NETAMOUNT", ref(B.NetAmount), "@n-21.2", tg);

  // 5. Payment Options
  auto* pg = &w.add(ControlKind::Group, "?PAYMENTGROUP", "Payment Options");
  c.prompt("?APIB:ONECHECK:PROMPT", "During Check Printing, Print a", pg);
  w.add(ControlKind::Check, "?APIB:ONECHECK", "Separate Check for This Invoice", pg).bind(ref(APIB.OneCheck));
  c.prompt("?APIB:PENDINGCOPAYEE:PROMPT", "Co Payee", pg);
  c.entry("?APIB:PENDINGCOPAYEE", ref(APIB.PendingCoPayee), "@n6b", pg);
  c.lookup("?CALLCOPAYEELOOKUP", "Select a Co-Payee", pg);

  // 6. Bottom row
  c.BottomRow(ref(EntryWizard), "&Cancel");
  // Placement comes after the controls have been added, because it finds them by equate. Some
  // share a spot on purpose: the due date and the paid date both stand at 336, 62, and the
  // backcharge account and backcharge job both at 82, 202. The Show functions keep such pairs from
  // being visible together.
  form_controls::Place(w, kLayout, 588, 364);
  form_controls::PlaceBottomRow(w, 352, 346);
  form_controls::PlaceDiscounts(w, 176, 70, 50);
  Insurance.Place(w);
  attachments::PlaceAttachmentControls(*this);
  invoice_notes::PlaceNoteControls(w);
}

// A request that is neither insert nor change gets the view caption. InBatch then works the text
// into the final window title.
void Form::Caption() {
  std::string c = Request == InsertRecord   ? "Adding a Subcontract Invoice"
                  : Request == ChangeRecord ? "Changing a Subcontract Invoice"
                                            : "View Record";
  w_.title = form_controls::InBatch(c);
}

// The order matters: the request is taken, the window built, the files opened, the settings row
// read, the invoice primed or loaded, the derived figures and names filled, and only then is the
// window opened and shown. A result other than Benign means the form does not run. That is also
// the outcome when a delete row cannot be removed or when priming fails.
klv::ui::Level Form::Init() {
  errors().SetProcedureName(FormName);
  ProcedureName = FormName;
  // Copied before the base Init and before BuildWindow, which reads Request to decide whether the
  // attachments and notes are view only.
  Request = GLOBALREQUEST;
  if (auto l = klv::abc::WindowManager::Init(); l != Level::Benign) return l;
  form_controls::StartHeaderWindow(*this, w_, [this] { BuildWindow(); });

  // The names are fields of the invoice buffer. The pairs at the end tie the two controls in the
  // totals group to the same Retention and Discount fields, since their equates do not give the
  // field name.
  form_controls::AddInvoiceHistory(
      *this, w_,
      {"JobID", "CostCode", "ChangeOrder", "VendorID", "PurchaseOrderID", "InvoiceNo", "SPAccount", "InvoiceDate",
       "DueDate", "PaidDate", "Prepaid", "CheckNo", "CheckingAccount", "HoldPayment", "HoldReason", "Description",
       "Quantity", "Retention", "BackChargeAccountType", "BackCharged", "WCSurchargeAmount", "NonDiscountable",
       "Discount", "DiscountExpires", "OneCheck", "PendingCoPayee"},
      {{"?APIB:RETENTION:2", "Retention"}, {"?APIB:DISCOUNT:2", "Discount"}});
  // The files must be open before the settings row, the priming and the name lookups below, which
  // read from them.
  form_controls::OpenHeaderFiles(*this, {&APBATCH, &APINVB, &APIBALIAS, &APINV, &APDETB, &APDETPMB, &APINVPMB,
                                         &APVENDOR, &ARSHIPTO, &EXPIRE, &GLMASTER, &JCHEADER, &JCCOST, &JCCOD_FILE,
                                         &JCCOH_FILE, &IMAGES, &NOTES, &SYSTEMS, &USERFILE, &USERLOG});

  // Lookups are registered by number, so a number is a contract with the code that asks for it.
  // The form has two job entries, two cost code entries, a subcontractor with a co-payee, and
  // three account entries, and the browses are registered that many times under separate numbers.
  form_controls::SetProcedures(*this, {{1, &klvjc::BROWSEJCHEADER}, {7, &klvjc::BROWSEJCHEADER},
                                       {2, &klvjc::BROWSEJCCOST}, {8, &klvjc::BROWSEJCCOST},
                                       {3, &klvap::BrowseAPVendor}, {9, &klvap::BrowseAPVendor}});
  klvap::LoadVendorQueue();
  for (int n : {4, 5, 6}) SetProcedure(n, procedure(&klvgl::BROWSEGLMASTER));
  SetProcedure(AttachmentFormNumber(), procedure(&klvmisc::UPDATEIMAGES));
  // The lambda reads Request when it is called, not when it is registered, so the note form sees
  // the mode the form is in at that moment.
  SetProcedure(NoteFormNumber(), invoice_notes::InvoiceNoteForm([this] { return Request != InsertRecord; }));
  for (klv::abc::BrowseClass* b :
       std::initializer_list<klv::abc::BrowseClass*>{&Insurance.Certificates, &Attachments, &Notes}) {
    b->GreenBarColour = GLO::ListBoxGreenBar;
    AddBrowse(*b);
  }

  // Reads the first settings row into SYS and leaves it there. Priming needs it for
  // SYS.DefaultCheckingAccount, and the change order test further down needs SYS.UseChangeOrders,
  // so this has to come before PrimeUpdate.
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  MOD::InactiveJobOK = 0;
  form_controls::TakeRequest(*this);
  if (Request == DeleteRecord) {
    // The batch browse asked already; the invoice goes with its payment and its lines.
    ConfirmDelete = false;
    // The dependent rows go first. A returned text is an error: it is shown, and Init ends before
    // PrimeUpdate is reached, so the delete goes no further.
    if (const std::string e = subcontracts::DeleteInvoiceRows(APIB.InvoiceID); !e.empty()) {
      klv::ui::message(e);
      return Level::Notify;
    }
  }
  if (PrimeUpdate() != Level::Benign) return Level::Notify;
  // Kept apart from the buffer because Kill needs the ID to find the attachments of an invoice
  // that was not saved. PrimeFields sets it again for a new invoice.
  OpenedID = APIB.InvoiceID;
  Notes.SetInvoice(APIB.InvoiceID);
  TAGQUE2.free();
  if (clip(APIB.BackChargeAccountType).empty()) {
    // An invoice stored without a backcharge type has none; the list shows it so.
    APIB.BackChargeAccountType = "None";
    // The snapshot is taken again after "None" is filled in, so the substitution belongs to the
    // loaded state and does not look like an edit by the user. A viewed record needs no new
    // snapshot.
    if (Request != ViewRecord) Loaded.take(APINVB);
  }
  Caption();

  w_.control("?APIB:HOLDREASON").hidden = APIB.HoldPayment != 1;
  // Turned into 1 or 0 because the wizard check box is bound to this member. Kill turns it back
  // into a yes or no when it stores the setting.
  EntryWizard = subcontracts::WizardSetting(kWizard) ? 1 : 0;
  if (!clip(APIB.JobID).empty()) LookupJobName();
  if (!clip(APIB.CostCode).empty()) LookupCostCodeName();
  // Without a change order nothing needs doing here, as BuildWindow has already given the billing
  // rows their plain captions and left them visible.
  if (APIB.CODID != 0) ShowChangeOrder();
  // An existing invoice has stored values from which the window's working fields must be rebuilt.
  // A new one got its starting values in PrimeFields, so this block is skipped for it.
  if (Request != InsertRecord) {
    // Takes the description from the exact cost line. This replaces the name found by
    // LookupCostCodeName, which ran before ShowChangeOrder had its chance to change the cost code.
    if (ReadCostLine()) TempCostCodeDesc = JCC.Description.str().substr(0, 35);
    CalcBillingPosition();
    SumRetainedToDate();
    // Comes after the billing position and the retained sum, since it works on the same B that
    // those two calls fill.
    subcontracts::OpeningFigures(B, APIB, APIB.CODID != 0);
    ShowPayTypeFields();
    // The stored backcharge target is a single field, while the window has three entries: account,
    // job and cost code. It is split here using the job and cost code lengths;
    // StoreBackchargeAccount does the reverse.
    const auto target = subcontracts::ReadBackchargeTarget(APIB.BackChargeAccountType.view(),
                                                           APIB.BackChargeAccount.view(), JOBIDLEN, COSTCODELEN);
    BackChargeAccount = target.account;
    BackChargeJob = target.job;
    BackChargeCostCode = target.costCode;
    ShowBackchargeFields();
    ShowDiscountTotals();
    // The guard puts the vendor buffer back when the block ends, so the lookup leaves no trace
    // elsewhere. With no vendor or no match the buffer is cleared first, which gives an empty name
    // instead of one left from another vendor.
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APIB.VendorID == 0 || APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
    LocalVendorName = APV.VendorName.str();
  }
  ShowInsurance();
  // Must be known before the later ShowPayTypeFields call, which uses it to decide whether Print
  // Check may be seen.
  PrintCheckRight = UserMayPrintChecks();
  form_controls::ShowProofReference(w_);
  // The change order controls were built hidden. They appear when the system settings use change
  // orders and this is not the commitment form.
  if (SYS.UseChangeOrders && !BillsCommitment) {
    for (const char* c : {"?APIB:CHANGEORDER:PROMPT", "?APIB:CHANGEORDER", "?CALLCHANGEORDERLOOKUP",
                          "?CHANGEORDERDESCRIPTION"})
      w_.control(c).hidden = false;
  }
  // Called for new and existing invoices alike. For an existing one it repeats the earlier call,
  // because the right to print checks was not yet read then and Print Check would otherwise stay
  // hidden on a check invoice.
  ShowPayTypeFields();
  // Text case preferences of the five text entries, and the keys the entries take.
  for (const char* key : {"APIB:Description", "APIB:CheckNo", "APIB:HoldReason", "APIB:InvoiceNo",
                          "APIB:PurchaseOrderID"}) {
    // The upper-cased key with a question mark is the control's equate, while the key in its own
    // spelling names the preference. For example, APIB:CheckNo finds ?APIB:CHECKNO and asks for
    // 000APIB:CheckNo. The control's present case goes in as the second argument to CaseOf.
    auto& c = w_.control("?" + klv::rt::upper(key));
    c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(std::string("000") + key), c.text_case));
  }
  for (const auto& c : w_.controls())
    if (c->kind() == ControlKind::Entry) {
      c->alert(klv::ui::Key::MouseRight);
      c->alert(klv::ui::Key::F2);
    }
  w_.alert(klv::ui::Key::F10);
  // The auto-entry aid offers what was typed before in these entries.
  for (const char* e : {"?APIB:CHANGEORDER", "?APIB:CHECKNO", "?APIB:CHECKINGACCOUNT", "?APIB:COSTCODE",
                        "?APIB:DESCRIPTION", "?APIB:HOLDREASON", "?APIB:INVOICENO", "?APIB:JOBID",
                        "?APIB:PURCHASEORDERID", "?APIB:SPACCOUNT", "?BACKCHARGEACCOUNT", "?BACKCHARGECOSTCODE",
                        "?BACKCHARGEJOB"})
    if (w_.find(e)) klvap::EasyAutoEntry().Register(w_, e, FormName);
  // A global setting that lasts while the form is open; Kill empties it again.
  REPORTFILTER = "Invoice Entry";
  Open();
  // Needs the open window, so it follows Open, and it uses the EntryWizard value read earlier.
  SetUpEntryWizard();
  Navigator.ExcludeControl(w_.control("?OK").number());
  Navigator.SetAlerts(0);
  TabEmphasis();
  w_.display();
  // Shown after the window is on screen, and only when changing. A new invoice has no
  // subcontractor chosen yet at this point, and a viewed one is not being worked on.
  if (Request == ChangeRecord) subcontracts::ShowImportantVendorNotes(APIB.VendorID);
  return Level::Benign;
}

// Sets up a new invoice, both on opening and for the next one in a running batch. The working
// members are emptied as well as the fields, because the form object is reused and would otherwise
// show the previous invoice's names, figures and backcharge. The base priming runs afterwards, and
// the invoice ID is read only once it is done.
void Form::PrimeFields() {
  APIB.Type = "S";
  APIB.PayStatusFlag = "O";
  APIB.BackChargeAccountType = "None";
  B = subcontracts::BillingFigures{};
  BackChargeJob = "";
  BackChargeCostCode = "";
  BackChargeAccount = "";
  TempJobName = "";
  TempCostCodeDesc = "";
  LocalVendorName = "";
  ChangeOrderDescription = "";
  // Both flags describe the invoice now being primed. Clearing them here lets Kill judge the last,
  // unsaved invoice on its own, even if earlier ones in the same window were saved.
  SubInvoiceSaved = false;
  InstantCheckSaved = false;
  // The job is carried over from the previous invoice entered in this window. Kill empties
  // LastJobID, so the carry-over ends with the window, while the last pay type and last invoice
  // date are not reset there.
  APIB.JobID = MOD::LastJobID;
  APIB.BatchNo = std::to_string(APB.BatchID);
  APIB.Prepaid = MOD::LastPayType;
  // Has to be set before ApplyPayTypeDefaults, which copies it to the paid date of a check or card
  // invoice. With no earlier date, that is a LastInvoiceDate of 0, today is used.
  APIB.InvoiceDate = MOD::LastInvoiceDate > 0 ? MOD::LastInvoiceDate : klv::rt::today();
  // Priming touches controls only if they have been built. The test looks for one control of the
  // pay type group as a sign that the window exists.
  if (w_.find("?APIB:PREPAID")) {
    ShowPayTypeFields();
    if (APIB.Prepaid != 0) ApplyPayTypeDefaults();
    ShowBackchargeFields();
    ShowDiscountTotals();
  }
  klv::abc::WindowManager::PrimeFields();
  // The invoice now in the window (a batch that adds one after another primes the next).
  OpenedID = APIB.InvoiceID;
  Notes.SetInvoice(APIB.InvoiceID);
  if (!clip(APIB.JobID).empty()) LookupJobName();
  // On the first priming the window is not open yet and Init does this work itself. The step is
  // for later invoices primed in the same window.
  if (window && w_.is_open()) StartAsNew();
}

// The next invoice of a batch that adds one after another, primed in the open window,
// starts as the window does when it opens for a new invoice: its own proof reference, the
// billing rows of an invoice without a change order (the commitment form has none), the
// first tab in front and the focus on the first entry (in wizard mode the save has gone
// back to the wizard's first step, which takes the focus again once the tab is chosen).
void Form::StartAsNew() {
  form_controls::ShowProofReference(w_);
  if (!BillsCommitment) ShowChangeOrder();
  w_.select("?SHEET1", 1);
  if (EntryWizard) {
    ShowWizardStep();
    return;
  }
  // Goes through the controls in the order of the window's list and stops at the first that can
  // take the focus, so the order in which BuildWindow adds them matters.
  for (const auto& c : w_.controls())
    if (c->focusable()) {
      w_.select(c->equate());
      break;
    }
}

// Undoes what Init set up, and has to cope with an Init that stopped early. The attachments are
// removed while OpenedID still names the invoice, and the base Kill comes last because the steps
// before it still use the window and the form's members.
klv::ui::Level Form::Kill() {
  klvap::EasyAutoEntry().Unregister(w_);
  subcontracts::SaveWizardSetting(kWizard, EntryWizard != 0);
  MOD::LastJobID = "";
  REPORTFILTER = "";
  // A new invoice that was never saved takes its attachments with it, stored files and all
  // (not reported, as the window closes); one saved before it in the same window keeps its.
  if (OriginalRequest == InsertRecord && !SubInvoiceSaved && !InstantCheckSaved && OpenedID != 0)
    (void)attachments::DeleteInvoiceAttachments(OpenedID);
  TAGQUE2.free();
  // Guarded because Kill may run without a window, for instance after Init has given up.
  if (window) attachments::EndAttachmentControls(*this);
  return klv::abc::BrowseWindow::Kill();
}

// ---- the wizard ---------------------------------------------------------------------------

void Form::SetUpEntryWizard() { subcontracts::SetUpEntryWizard(w_, kWizard, EntryWizard != 0, WizardStep); }

void Form::ShowWizardStep() { subcontracts::ShowWizardStep(w_, WizardStep); }

// Passes the wizard switch along, so callers can ask for a step without first testing whether the
// wizard is on. WizardStep is the shared position, handed to the helper together with the step
// wanted.
void Form::WizardTo(int step) { subcontracts::WizardTo(w_, EntryWizard != 0, WizardStep, step); }

// Used when an entry is not accepted. The caller names both the wizard step and the control, so
// one call serves the form with and without the wizard; the level returned is meant to be passed
// on by the caller.
Level Form::Refuse(int step, const char* equate) {
  return subcontracts::RefuseAt(w_, EntryWizard != 0, WizardStep, step, equate);
}

// ---- pay type ------------------------------------------------------------------------------

void Form::ShowPayTypeFields() {
  auto& w = w_;
  const int type = APIB.Prepaid;
  auto show = [&](std::initializer_list<const char*> cs, bool on) {
    for (const char* c : cs) w.control(c).hidden = !on;
  };
  // Type 1 is paid by check and type 2 by card; 0 and whatever else is stored count as open. For
  // type 2 the paid date, number and account controls appear, the due date and hold controls
  // vanish, the check number lookup is hidden, and the captions become Pay Type and Card Acct.
  const bool open = type != 1 && type != 2;
  show({"?APIB:PAIDDATE:PROMPT", "?APIB:PAIDDATE", "?POPCALENDAR:3", "?APIB:CHECKNO:PROMPT", "?APIB:CHECKNO",
        "?APIB:CHECKINGACCOUNT:PROMPT", "?APIB:CHECKINGACCOUNT", "?CALLACCOUNTLOOKUP", "?LOC:ACCOUNTDESC"},
       !open);
  show({"?APIB:DUEDATE:PROMPT", "?APIB:DUEDATE", "?POPCALENDAR:2", "?APIB:HOLDPAYMENT"}, open);
  // Needs both conditions: an open invoice and a payment on hold. Testing the hold alone would
  // show the reason on top of the check number controls of a paid invoice.
  w.control("?APIB:HOLDREASON").hidden = !open || APIB.HoldPayment != 1;
  w.control("?CALLCHECKNOLOOKUP").hidden = type != 1;
  w.control("?PRINTCHECK").hidden = type != 1 || !PrintCheckRight;
  w.control("?APIB:CHECKNO:PROMPT").text = type == 2 ? "Pay Type" : "Check No.";
  w.control("?APIB:CHECKINGACCOUNT:PROMPT").text = type == 2 ? "Card Acct" : "Checking Acct";
  // The account name is hidden for an open invoice, so it is looked up only for the paid types.
  if (!open) LookupPaymentAccountName();
}

// Fills in account, number and paid date after the pay type changes. The word "Card" in CheckNo
// marks an invoice that already has its card defaults, and it tells the check branch that the
// account came from a card. An account and number typed for a check, such as number 1042, are left
// as they are while the type stays check.
void Form::ApplyPayTypeDefaults() {
  auto& w = w_;
  if (APIB.Prepaid == 1) {
    if (clip(APIB.CheckNo) == "Card" || clip(APIB.CheckingAccount).empty()) {
      // The batch's own checking account comes first, and the system default is the fallback. This
      // happens when the account is empty or when the invoice is changing from card to check.
      APIB.CheckingAccount = clip(APB.CheckingAccount).empty() ? SYS.DefaultCheckingAccount.str()
                                                               : APB.CheckingAccount.str();
      w.control("?LOC:ACCOUNTDESC").hidden = false;
      LookupPaymentAccountName();
    }
    // Clears the marker only after the test above has used it; clearing it earlier would leave the
    // card account on a check invoice.
    if (clip(APIB.CheckNo) == "Card") APIB.CheckNo = "";
    // A paid date already entered is kept. Only an empty one takes the invoice date.
    if (APIB.PaidDate == 0) APIB.PaidDate = APIB.InvoiceDate;
    w.control("?PRINTCHECK").hidden = !PrintCheckRight;
  } else if (APIB.Prepaid == 2) {
    w.control("?PRINTCHECK").hidden = true;
    if (clip(APIB.CheckNo) != "Card") {
      w.control("?LOC:ACCOUNTDESC").hidden = false;
      const klv::abc::BufferGuard keep(GLM);
      // An account counts as a card account if it exists in the general ledger with type V. The
      // test moves the ledger buffer, which is why the guard above is taken first.
      auto isCard = [](const std::string& account) {
        if (account.empty()) return false;
        GLMASTER.clear();
        GLM.Account = account;
        return GLMASTER.get(GLMASTER.KeyAccount) == 0 && clip(GLM.AccountType) == "V";
      };
      // An account that is already a card account stays. Otherwise the choice falls in turn to the
      // batch's card, the subcontractor's default card, and the first type V account in account
      // order. If none is found, the present account is left unchanged.
      if (!isCard(clip(APIB.CheckingAccount))) {
        std::string account = clip(APB.CreditCardAccount);
        if (account.empty()) {
          const klv::abc::BufferGuard keepV(APV);
          APVENDOR.clear();
          APV.VendorID = APIB.VendorID;
          if (APIB.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0) account = clip(APV.DefaultCreditCard);
        }
        if (account.empty()) {
          // Clearing before set starts the read at the beginning of the account key, and the loop
          // ends at the first match or when next finds no more rows.
          GLMASTER.clear();
          if (GLMASTER.set(GLMASTER.KeyAccount) == 0)
            while (GLMASTER.next() == 0)
              if (clip(GLM.AccountType) == "V") {
                account = clip(GLM.Account);
                break;
              }
        }
        if (!account.empty()) APIB.CheckingAccount = account;
      }
      LookupPaymentAccountName();
      APIB.CheckNo = "Card";
    }
    if (APIB.PaidDate == 0) APIB.PaidDate = APIB.InvoiceDate;
  } else {
    // An open invoice has no payment yet, so the account, number and paid date are emptied.
    // Switching away from check or card therefore loses what was entered there.
    APIB.CheckingAccount = "";
    APIB.CheckNo = "";
    APIB.PaidDate = 0;
    w.control("?PRINTCHECK").hidden = true;
  }
}

void Form::LookupPaymentAccountName() {
  // ApplyPayTypeDefaults calls this while it is using the same ledger buffer, so the row is put
  // back on return. An empty or unknown account gives a blank name instead of the previous one.
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = APIB.CheckingAccount;
  LOC_AccountDesc = !clip(APIB.CheckingAccount).empty() && GLMASTER.get(GLMASTER.KeyAccount) == 0
                        ? GLM.Description.str().substr(0, 30)
                        : std::string();
}

// ---- names and the billing position ----------------------------------------------------------

void Form::LookupJobName() {
  // The job buffer is restored on return, so the lookup does not disturb a row that other code has
  // there. A job that is not found gives a blank name.
  const klv::abc::BufferGuard keep(JCH);
  JCHEADER.clear();
  JCH.JobID = APIB.JobID;
  TempJobName = JCHEADER.get(JCHEADER.KeyJobID) == 0 ? JCH.JobName.str().substr(0, 35) : std::string();
}

// Positions on job and cost code and reads the next row, which may belong to a later code. Both
// parts are therefore compared again: if 03-300 is missing and the read lands on 03-310, the name
// is left blank. The cost type is left cleared, so the first line of the code supplies the
// description.
void Form::LookupCostCodeName() {
  const klv::abc::BufferGuard keep(JCC);
  JCCOST.clear();
  JCC.JobID = APIB.JobID;
  JCC.EntryMask = APIB.CostCode;
  TempCostCodeDesc = JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
                             clip(JCC.JobID) == clip(APIB.JobID) && clip(JCC.EntryMask) == clip(APIB.CostCode)
                         ? JCC.Description.str().substr(0, 35)
                         : std::string();
}

// Leaves the row in the JCC buffer on purpose, without a guard, because callers use it afterwards.
// On a false result the buffer is not a cost line; a caller that goes on using it must clear it
// first, as CalcBillingPosition does.
bool Form::ReadCostLine() {
  JCCOST.clear();
  JCC.RecordID = subcontracts::CostLineRecordID(APIB.JobID.view(), APIB.CostCode.view(), COSTCODELEN);
  return JCCOST.get(JCCOST.KeyRecordID) == 0;
}

// Fills B from the cost line and, when the invoice bills a change order, from that line too. A
// missing cost line is treated as an empty one. A change order line that cannot be found is passed
// as null, the same as having no change order. Both buffers are restored on return.
void Form::CalcBillingPosition() {
  const klv::abc::BufferGuard keep(JCC);
  if (!ReadCostLine()) JCCOST.clear();
  if (APIB.CODID != 0) {
    const klv::abc::BufferGuard keepCOD(JCCOD);
    JCCOD_FILE.clear();
    JCCOD.CODID = APIB.CODID;
    const bool found = JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0;
    subcontracts::CalcBillingPosition(B, APIB, JCC, found ? &JCCOD : nullptr);
  } else {
    subcontracts::CalcBillingPosition(B, APIB, JCC, nullptr);
  }
  w_.display();
}

// The sum is asked for by job and cost code alone, so neither the subcontractor nor the change
// order narrows it here.
void Form::SumRetainedToDate() { B.RetainedAmount = subcontracts::RetainedToDate(APIB.JobID.view(), APIB.CostCode.view()); }

void Form::RecalcTotals() {
  // While the window is accepting all its entries in one pass, the totals are left alone so that
  // half-processed entries do not alter the figures.
  if (AcceptAll) return;
  subcontracts::RecalcTotals(B, APIB);
  ShowDiscountTotals();
  w_.display();
}

void Form::ShowDiscountTotals() {
  // A negative discount also counts as one, so the total is hidden only at exactly zero.
  const bool on = APIB.Discount != 0;
  w_.control("?APIB:DISCOUNT:2:PROMPT").hidden = !on;
  w_.control("?APIB:DISCOUNT:2").hidden = !on;
}

// Brings the invoice and the billing rows into line with APIB.CODID. An ID of 0, or one without a
// row, gives an empty description. The change order number is filled in only if it is blank, but
// the cost code always follows the change order line when one is found.
void Form::ShowChangeOrder() {
  auto& w = w_;
  ChangeOrderDescription = "";
  bool costCodeChanged = false;
  {
    // The inner block ends the guard before the controls are changed. It covers the change order
    // header only; the line read into JCCOD is not restored here.
    const klv::abc::BufferGuard keepH(JCCOH);
    if (subcontracts::ReadChangeOrderLine(APIB.CODID)) {
      ChangeOrderDescription = JCCOH.Description.str().substr(0, 30);
      if (clip(APIB.ChangeOrder).empty()) APIB.ChangeOrder = JCCOH.ChangeOrderNo;
      if (clip(APIB.CostCode) != clip(JCCOD.CostCode)) {
        APIB.CostCode = JCCOD.CostCode;
        costCodeChanged = true;
      }
    }
  }
  const bool co = APIB.CODID != 0;
  // The test is on the ID and not on whether the row was found. With a change order the estimate,
  // contract and current contract rows do not apply and are hidden, and the change order row is
  // captioned for that one order. With ID 0 they come back, which StartAsNew relies on.
  for (const char* c : {"?ORIGINALBUDGET:PROMPT", "?ORIGINALBUDGET", "?ORIGINALUNITBUDGET", "?ORIGINALCONTRACT:PROMPT",
                        "?ORIGINALCONTRACT", "?ORIGINALQUANTITY", "?CURRENTBUDGET:PROMPT", "?CURRENTBUDGET",
                        "?CURRENTUNITBUDGET"})
    w.control(c).hidden = co;
  w.control("?CHANGEORDERS:PROMPT").text = co ? "This Change Order" : "Change Orders";
  // Changing the field in code does not trigger what an entry by hand would. The posted event
  // makes the form treat the new cost code as though it had been entered, provided there is a
  // window to receive it.
  if (costCodeChanged && window) w.post(klv::ui::Event::Accepted, "?APIB:COSTCODE");
  w.display();
}

void Form::ShowBackchargeFields() {
  auto& w = w_;
  const std::string type = clip(APIB.BackChargeAccountType);
  // Compared with the exact words of the drop list. The account controls and the job controls
  // occupy the same place, so at most one set is shown, and the amount appears with either. With
  // None, or an unknown value, everything but the type is hidden.
  const bool gl = type == "G/L Account", job = type == "Job";
  for (const char* c : {"?BACKCHARGEACCOUNT:PROMPT", "?BACKCHARGEACCOUNT", "?CALLBACKCHARGEACCOUNT"})
    w.control(c).hidden = !gl;
  for (const char* c : {"?BACKCHARGEJOB:PROMPT", "?BACKCHARGEJOB", "?CALLBACKCHARGEJOB", "?BACKCHARGECOSTCODE:PROMPT",
                        "?BACKCHARGECOSTCODE", "?CALLBACKCHARGECOSTCODE"})
    w.control(c).hidden = !job;
  for (const char* c : {"?APIB:BACKCHARGED:PROMPT", "?APIB:BACKCHARGED"}) w.control(c).hidden = !gl && !job;
}

// Combines the three window entries into the one stored field according to the type. It must run
// before the invoice is saved, because the entries themselves are not fields of the invoice. The
// value stored so far is passed in as well.
void Form::StoreBackchargeAccount() {
  APIB.BackChargeAccount =
      subcontracts::StoreBackchargeTarget(APIB.BackChargeAccountType.view(), BackChargeAccount.view(),
                                          BackChargeJob.view(), BackChargeCostCode.view(),
                                          APIB.BackChargeAccount.view(), JOBIDLEN);
}

void Form::CalcSubDiscountExpires() {
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = APIB.VendorID;
  // Returns without touching the expiry date if there is no subcontractor, no matching row or no
  // positive discount rate, so a date already there survives.
  if (APIB.VendorID == 0 || APVENDOR.get(APVENDOR.KeyVendorID) != 0 || !(APV.DiscountRate > 0)) return;
  // The vendor's discount terms are run through the due date calculation, with the invoice date as
  // the starting point.
  APIB.DiscountExpires = subcontracts::DueDateForInvoiceDate(APIB.InvoiceDate, APV.DiscountType.view(),
                                                             APV.DiscountDays, APV.DiscountCutoff);
  w_.display("?APIB:DISCOUNTEXPIRES");
}

// The tabs that hold something have bold captions.
void Form::TabEmphasis() {
  // A weight of 700 is bold and 400 is normal. The backcharge tab counts an ordinary backcharge or
  // an insurance surcharge. Attachments and notes are looked up by invoice ID, not taken from the
  // buffer, so this must be called again after one is added or removed.
  auto& w = w_;
  w.control("?BACKCHARGETAB").font_weight = APIB.BackCharged != 0 || APIB.WCSurchargeAmount != 0 ? 700 : 400;
  w.control("?DISCOUNTTAB").font_weight = APIB.Discount != 0 ? 700 : 400;
  w.control("?ATTACHMENTSTAB").font_weight = attachments::InvoiceHasAttachments(APIB.InvoiceID) ? 700 : 400;
  w.control("?NOTESTAB").font_weight = invoice_notes::InvoiceHasNotes(APIB.InvoiceID) ? 700 : 400;
}

void Form::AttachmentsChanged() {
  TabEmphasis();
  w_.display();
}

// The insurance tab is brought to the current subcontractor before the base resets the window, so
// that its list is refreshed for the right one. While all entries are being accepted, just the
// base part runs.
void Form::Reset(bool force) {
  if (AcceptAll) {
    klv::abc::WindowManager::Reset(force);
    return;
  }
  ShowInsurance();
  klv::abc::WindowManager::Reset(force);
  TabEmphasis();
}

void Form::ShowInsurance() {
  // Hands the whole vendor row to the tab and then restores the buffer. With no subcontractor, or
  // one not on file, the tab gets an empty row, so the certificates of the previous one do not
  // linger.
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = APIB.VendorID;
  if (APIB.VendorID == 0 || APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
  Insurance.Show(w_, APV);
}

// The navigator sees an event first, then the attachments, and then the base form. An event that
// one of the first two has handled goes no further. The subcontractor check comes after the base
// call because that is where the ID may change.
klv::ui::Level Form::TakeEvent() {
  if (Navigator.TakeEvent()) return Level::Benign;
  if (attachments::TakeAttachmentEvent(*this)) return Level::Notify;
  const Level l = klv::abc::BrowseWindow::TakeEvent();
  // The Insurance tab follows the subcontractor however the event changed it (entered,
  // chosen, taken from a cost line, cleared).
  if (!AcceptAll && window && w_.is_open() && static_cast<klv::rt::Long>(APIB.VendorID) != Insurance.VendorID) {
    ShowInsurance();
    // Follows ShowInsurance, which has to set the new subcontractor before the certificate list is
    // read again. The level from the base call is still what the caller receives.
    Insurance.Certificates.ResetSort(false);
    w_.display();
  }
  return l;
}

}  // namespace sub_invoice

// The entry point for other parts of the program. It takes no arguments: Init reads the mode from
// GLOBALREQUEST, and the record to work on comes from the shared file buffers, so callers set
// these up beforehand.
void UpdateAPSubInvoice() { RunForm<sub_invoice::Form>(); }

}  // namespace klvap
