// The trade invoice form: its window, opening in each mode, priming a new invoice, the
// caption, and what closing undoes (an abandoned change's lines, an unsaved new invoice's
// lines and purchase order values).
#include "klvap/invoices/UpdateAPInv.hpp"

#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/ReconcilePODetail.hpp"
#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvap/vendors/VendorQueue.hpp"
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
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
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
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/UPDATEIMAGES.hpp"

namespace klvap {
namespace invoice_form {

using namespace klvap::window_names;

namespace {

using form_controls::procedure;

// Init reads the entry wizard setting from this path and Kill writes it back, so both must use the
// same file.
std::string SetupIni() { return clip(INIPATH) + "/KLSetup.ini"; }

// Whether a line differs from its snapshot in a field that the restore writes back.
bool LineDiffers(const APDETB_Record& a, const APDETB_Record& b) {
  // RestoreLineSnapshot uses this to skip writing a line that has not changed. The line number is
  // not compared because the caller has already matched it. A further field that an abandoned
  // change must put back has to be added here, or a difference in that field alone will not
  // trigger the write.
  return a.ControlAccount != b.ControlAccount || a.DetailType != b.DetailType || a.JobID != b.JobID ||
         a.CostCode != b.CostCode || a.EquipmentID != b.EquipmentID || a.CostCategory != b.CostCategory ||
         a.Amount != b.Amount || a.UnitCost != b.UnitCost || a.Taxable != b.Taxable || a.TaxAmount != b.TaxAmount ||
         a.PSTAmount != b.PSTAmount || a.TotalAmount != b.TotalAmount || a.Quantity != b.Quantity ||
         a.LocationID != b.LocationID || a.BinID != b.BinID || a.SerialID != b.SerialID || a.ItemID != b.ItemID ||
         a.Description != b.Description || a.UnitName != b.UnitName || a.FreightAmount != b.FreightAmount ||
         a.APPLYSHIPPING != b.APPLYSHIPPING || a.InvoiceID != b.InvoiceID || a.AccountDisplay != b.AccountDisplay ||
         a.ChangeOrder != b.ChangeOrder || a.ChangeOrderID != b.ChangeOrderID || a.SERIALNO != b.SERIALNO ||
         a.Payments != b.Payments || a.UseTax != b.UseTax || a.CoPayeeName != b.CoPayeeName || a.Meter != b.Meter ||
         a.RecInvID != b.RecInvID || a.AmtRec != b.AmtRec;
}


// Where each control stands, in dialog units of the window's client area.
using form_controls::Spot;
// The numbers are left, top, width and height: the vendor group starts at 4 and is 250 wide, so it
// ends at 254, just before the header group at 258. Some controls share a spot on purpose, such as
// the due and paid dates or the two purchase order entries, so moving one of a pair means moving
// the other as well. A name here must match the one given in BuildWindow or in the form_controls
// helpers.
constexpr Spot kLayout[] = {
    // Vendor Information
    {"?VENDORGROUP", 4, 2, 250, 134},
    {"?VENDORPROMPT", 10, 16, 70, 10},
    {"?REQUIREDFIELD1", 80, 16, 6, 10},
    {"?APIB:VENDORID", 88, 14, 36, 12},
    {"?ENTEREDVENDOR", 128, 14, 56, 12},
    {"?CALLLOOKUP", 186, 13, 14, 14},
    {"?LOCALVENDORNAME", 10, 32, 184, 12},
    {"?VENDORINFO", 198, 31, 48, 14},
    {"?VPROMPT1", 10, 52, 36, 10},
    {"?VLINE1", 48, 52, 196, 10},
    {"?VPROMPT2", 10, 64, 36, 10},
    {"?VLINE2", 48, 64, 196, 10},
    {"?VPROMPT3", 10, 76, 36, 10},
    {"?VLINE3", 48, 76, 196, 10},
    {"?APIB:TERMS:PROMPT", 10, 96, 36, 10},
    {"?APIB:TERMS", 48, 94, 70, 12},
    {"?REMITTO", 66, 114, 88, 14},
    {"?ENVELOPE", 158, 114, 88, 14},
    // Invoice Header Information
    {"?HEADERGROUP", 258, 2, 300, 134},
    {"?APIB:PURCHASEORDERID:PROMPT", 264, 16, 50, 10},
    {"?APIB:PURCHASEORDERID", 316, 14, 70, 12},
    {"?APIB:PURCHASEORDERID:2", 316, 14, 70, 12},
    {"?CALLLOOKUP:4", 388, 13, 14, 14},
    {"?TRAINING", 404, 13, 14, 14},
    {"?APIB:INVOICENO:PROMPT", 420, 16, 46, 10},
    {"?APIB:INVOICENO", 468, 14, 84, 12},
    {"?JOBGROUP", 262, 27, 292, 16},
    {"?APIB:JOBID:PROMPT", 264, 31, 50, 10},
    {"?APIB:JOBID", 316, 29, 56, 12},
    {"?CALLLOOKUP:2", 374, 28, 14, 14},
    {"?LOC:JOBNAME", 392, 31, 160, 10},
    {"?APIB:APACCOUNT:PROMPT", 264, 48, 50, 10},
    {"?APIB:APACCOUNT", 316, 46, 56, 12},
    {"?CALLLOOKUP:APACCOUNT", 374, 45, 14, 14},
    {"?APIB:PREPAID", 400, 44, 152, 46},
    {"?APIB:PREPAID:RADIO1", 406, 56, 140, 10},
    {"?APIB:PREPAID:RADIO2", 406, 67, 140, 10},
    {"?APIB:PREPAID:RADIO3", 406, 78, 140, 10},
    {"?APIB:INVOICEDATE:PROMPT", 264, 64, 44, 10},
    {"?REQUIREDFIELD2", 308, 64, 6, 10},
    {"?APIB:INVOICEDATE", 316, 62, 56, 12},
    {"?POPCALENDAR", 374, 61, 14, 14},
    {"?APIB:DUEDATE:PROMPT", 264, 80, 50, 10},
    {"?APIB:DUEDATE", 316, 78, 56, 12},
    {"?POPCALENDAR:2", 374, 77, 14, 14},
    {"?APIB:PAIDDATE:PROMPT", 264, 80, 50, 10},
    {"?APIB:PAIDDATE", 316, 78, 56, 12},
    {"?POPCALENDAR:3", 374, 77, 14, 14},
    {"?APIB:CHECKNO:PROMPT", 264, 96, 50, 10},
    {"?APIB:CHECKNO", 316, 94, 64, 12},
    {"?CALLLOOKUP:CHECKNO", 382, 93, 14, 14},
    {"?APIB:CHECKINGACCOUNT:PROMPT", 400, 96, 50, 10},
    {"?APIB:CHECKINGACCOUNT", 452, 94, 82, 12},
    {"?CALLLOOKUP:3", 536, 93, 14, 14},
    {"?APIB:HOLDPAYMENT", 264, 96, 64, 10},
    {"?APIB:HOLDREASON", 330, 94, 120, 12},
    {"?LOC:ACCOUNTDESC", 400, 108, 100, 10},
    // Print Check below the checking account, clear of the description under it.
    {"?PRINTCHECK", 502, 108, 50, 12},
    {"?APIB:DESCRIPTION:PROMPT", 264, 123, 50, 10},
    {"?APIB:DESCRIPTION", 316, 121, 236, 12},
    // The tabs
    {"?SHEET1", 4, 140, 380, 172},
    {"?POTAB", 4, 140, 380, 172},
    {"?LINEITEMTAB", 4, 140, 380, 172},
    {"?DISCOUNTTAB", 4, 140, 380, 172},
    {"?ATTACHMENTSTAB", 4, 140, 380, 172},
    {"?NOTESTAB", 4, 140, 380, 172},
    {"?MARK100PERCENT", 10, 158, 120, 10},
    {"?LIST", 10, 170, 368, 118},
    {"?SENDTO", 10, 294, 96, 14},
    {"?CHANGE", 330, 294, 48, 14},
    {"?BROWSE:2", 10, 158, 368, 132},
    {"?SENDTO:2", 10, 294, 96, 14},
    {"?RESETLIST", 110, 294, 80, 14},
    {"?INSERT:3", 230, 294, 48, 14},
    {"?CHANGE:3", 280, 294, 48, 14},
    {"?DELETE:3", 330, 294, 48, 14},
    {"?RETENTIONGROUP", 210, 156, 164, 56},
    {"?RETENTIONRATE:PROMPT", 216, 172, 40, 10},
    {"?RETENTIONRATE", 260, 170, 44, 12},
    {"?APIB:RETENTION:PROMPT", 216, 190, 40, 10},
    {"?APIB:RETENTION", 260, 188, 64, 12},
    // Invoice Totals
    {"?TOTALGROUP", 388, 140, 170, 172},
    {"?APIB:PRETAXAMOUNT:PROMPT", 394, 156, 60, 10},
    {"?APIB:PRETAXAMOUNT", 456, 154, 70, 12},
    {"?SYS:VATABBREVIATION", 394, 172, 22, 10},
    {"?SYS:VATAXPERCENT", 418, 172, 36, 10},
    {"?APIB:VATAXAMOUNT", 456, 170, 70, 12},
    {"?APIB:TAX:PROMPT", 394, 188, 40, 10},
    {"?APIB:PSTPROVINCE", 418, 186, 36, 12},
    {"?PSTPROVINCEPERCENT", 394, 200, 60, 10},
    {"?APIB:TAX", 456, 186, 70, 12},
    {"?APIB:PSTAMOUNT", 456, 186, 70, 12},
    {"?CALCTAX", 530, 185, 14, 14},
    {"?APIB:FREIGHT:PROMPT", 394, 214, 60, 10},
    {"?APIB:FREIGHT", 456, 212, 70, 12},
    {"?APIB:APPROVEDAMOUNT:PROMPT", 394, 230, 60, 10},
    {"?APIB:APPROVEDAMOUNT", 456, 228, 70, 12},
    {"?APIB:NOTAPPROVED:PROMPT", 394, 246, 60, 10},
    {"?APIB:NOTAPPROVED", 456, 244, 70, 12},
    {"?APIB:DISUPTEDREASON:PROMPT", 394, 262, 60, 10},
    {"?APIB:DISUPTEDREASON", 456, 260, 96, 12},
    {"?INVOICETOTAL:PROMPT", 394, 278, 60, 10},
    {"?INVOICETOTAL", 456, 276, 70, 12},
    {"?APIB:DISCOUNT:PROMPT:2", 394, 294, 60, 10},
    {"?APIB:DISCOUNT:2", 456, 292, 70, 12},
    // Bottom row (the wizard and buttons: PlaceBottomRow)
    {"?APIB:ONECHECK", 4, 332, 160, 10},
    {"?APIB:LINEITEMCHECKSTUB", 168, 332, 170, 10},
};

}  // namespace

// PrimeFields calls this to clear lines left under a new invoice's number, and Kill calls it to
// discard the lines of an unsaved one. It begins no transaction of its own; Kill wraps it in one.
void DeleteStrayLines(klv::rt::ULong invoice) {
  // The reads below overwrite both shared record buffers, so the caller's contents are held for
  // the length of this call.
  const klv::abc::BufferGuard keep(APDB);
  const klv::abc::BufferGuard keep_share(APDPB);
  for (const auto& line : klv::db::rows(APDETB, APDETB.KeyInvoiceID, invoice)) {
    const klv::rt::ULong id = line.DetailID;
    // The line's payment shares first, then the line.
    for (const auto& share : klv::db::rows(APDETPMB, APDETPMB.KeyDetailID, id)) {
      // The share is read again by its own key so that remove acts on exactly that record. A
      // failed read or delete shows a message and the loop goes on with the next share.
      APDETPMB.clear();
      APDPB.RecordID = share.RecordID;
      if (APDETPMB.get(APDETPMB.KeyRecordID) != 0 || APDETPMB.remove() != 0)
        klv::ui::message(klv::db::error() + " Deleting APDetPmB");
    }
    APDETB.clear();
    APDB.DetailID = id;
    if (APDETB.get(APDETB.KeyDetailID) != 0 || APDETB.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APDetB");
  }
}

Form::Form() : klv::abc::BrowseWindow(w_) {}

// The attachments of a new invoice that was never saved go, with their stored copies.
void Form::DeleteAttachments(klv::rt::ULong invoice) {
  // The call returns its error as text, and an empty text means there is nothing to report.
  if (const std::string e = attachments::DeleteInvoiceAttachments(invoice); !e.empty()) klv::ui::message(e);
}

void Form::ShowProofReference() { form_controls::ShowProofReference(w_); }

// Controls are created first and placed at the end. They are bound by reference to the record
// buffers or to fields of the form, so what is set there shows at the next display. Many start
// hidden because they depend on the pay type, the tax setup, the user's rights or the purchase
// order mode, which Init works out later.
void Form::BuildWindow() {
  auto& w = w_;
  auto c = form_controls::TitledWindow(w, "Trade Invoice Entry", "html/AP_TradeInvoice.htm#trade_invoice_entry");

  // 1. Vendor
  auto* vg = c.VendorGroup();
  c.prompt("?VENDORPROMPT", "Vendor # (or name)", vg);
  c.mark("?REQUIREDFIELD1", vg);
  // The vendor number shown here is read-only; the clerk types into the ENTEREDVENDOR entry next
  // to it, which holds text and so can take a name as well as a number.
  c.entry("?APIB:VENDORID", ref(APIB.VendorID), "@n6b", vg).read_only = true;
  c.entry("?ENTEREDVENDOR", ref(EnteredVendor), "@s10", vg).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP", "Select a Vendor", vg);
  VendorNames.Attach(w.add(ControlKind::DropList, "?LOCALVENDORNAME", "", vg).list_format("200L(2)|*@s50@"));
  klvap::DeclareVendorColours(VendorNames);
  // The vendor information and remit-to windows open once they are part of the library.
  c.button("?VENDORINFO", "More", vg);
  c.prompt("?VPROMPT1", "Phone:", vg);
  w.add(ControlKind::String, "?VLINE1", "", vg).bind(ref(VLine1));
  c.prompt("?VPROMPT2", "Fax:", vg);
  w.add(ControlKind::String, "?VLINE2", "", vg).bind(ref(VLine2));
  c.prompt("?VPROMPT3", "Contact:", vg);
  w.add(ControlKind::String, "?VLINE3", "", vg).bind(ref(VLine3));
  c.prompt("?APIB:TERMS:PROMPT", "Terms", vg);
  c.entry("?APIB:TERMS", ref(APIB.Terms), "@s15", vg).set_case(klv::ui::TextCase::Upper);
  c.AddressButtons(vg);

  // 2. Header
  auto* hg = c.HeaderGroup();
  // This entry edits the same field as the other purchase order entry and stands on the same spot,
  // so the two are not meant to be visible together.
  c.entry("?APIB:PURCHASEORDERID:2", ref(APIB.PurchaseOrderID), "@s15", hg).hidden = true;
  auto& poLookup = c.lookup("?CALLLOOKUP:4", "Select a Purchase Order", hg);
  poLookup.hidden = true;
  c.icon("?TRAINING", "training.ico", "Play training video", hg).hidden = true;
  c.prompt("?APIB:INVOICENO:PROMPT", "Inv. Number", hg);
  c.entry("?APIB:INVOICENO", ref(APIB.InvoiceNo), "@s30", hg);
  auto* jg = &w.add(ControlKind::Group, "?JOBGROUP", "", hg);
  jg->hidden = true;
  c.prompt("?APIB:JOBID:PROMPT", "Default Job", jg);
  c.entry("?APIB:JOBID", ref(APIB.JobID), "@s10", jg).set_case(klv::ui::TextCase::Upper);
  c.lookup("?CALLLOOKUP:2", "Select a Job", jg);
  w.add(ControlKind::String, "?LOC:JOBNAME", "", jg).bind(ref(LOC_JobName));
  c.prompt("?APIB:APACCOUNT:PROMPT", "AP Account", hg);
  c.entry("?APIB:APACCOUNT", ref(APIB.APAccount), "@s12", hg);
  c.lookup("?CALLLOOKUP:APACCOUNT", "Select an Accounts Payable Account", hg);
  c.PayTypeAndDates(hg, "?REQUIREDFIELD2", "?CALLLOOKUP:CHECKNO");
  c.prompt("?APIB:CHECKINGACCOUNT:PROMPT", "Checking Acct", hg).hidden = true;
  c.entry("?APIB:CHECKINGACCOUNT", ref(APIB.CheckingAccount), "@s12", hg).hidden = true;
  c.lookup("?CALLLOOKUP:3", "Select an Account", hg).hidden = true;
  w.add(ControlKind::String, "?LOC:ACCOUNTDESC", "", hg).bind(ref(LOC_AccountDesc)).hidden = true;
  auto& print = c.button("?PRINTCHECK", "Print Check", hg);
  print.hidden = true;
  // Two separate conditions govern this button: it is disabled when PrintAPChecks is not linked
  // in, while Init hides it unless the user has the right to print checks and the pay type is 1.
  print.disabled = !klvap::IsLinked("PrintAPChecks");
  w.add(ControlKind::Check, "?APIB:HOLDPAYMENT", "Hold Payment", hg).bind(ref(APIB.HoldPayment)).hidden = true;
  c.entry("?APIB:HOLDREASON", ref(APIB.HoldReason), "@s30", hg).hidden = true;
  c.prompt("?APIB:DESCRIPTION:PROMPT", "Description", hg);
  c.entry("?APIB:DESCRIPTION", ref(APIB.Description), "@s50", hg);

  // 3. The tabs
  auto& sheet = w.add(ControlKind::Sheet, "?SHEET1");
  auto& poTab = w.add(ControlKind::Tab, "?POTAB", "&PO Reconciliation", &sheet);
  poTab.hidden = true;
  auto& lineTab = w.add(ControlKind::Tab, "?LINEITEMTAB", "&Line Item Detail", &sheet);
  auto& discTab = w.add(ControlKind::Tab, "?DISCOUNTTAB", "Di&scounts", &sheet);
  auto& attachTab = w.add(ControlKind::Tab, "?ATTACHMENTSTAB", "Attachments", &sheet);
  auto& notesTab = w.add(ControlKind::Tab, "?NOTESTAB", "Notes", &sheet);
  SetupLists(poTab, lineTab, attachTab, notesTab);
  c.Discounts(&discTab, "Non-Discountable Amount", ref(DiscountRate), "@n7.2~%~", "@n-15.2b", "?POPCALENDAR:4");
  auto* rg = &w.add(ControlKind::Group, "?RETENTIONGROUP", "Retention", &discTab);
  c.prompt("?RETENTIONRATE:PROMPT", "Rate", rg);
  c.entry("?RETENTIONRATE", ref(RetentionRate), "@n7.2~%~", rg);
  c.prompt("?APIB:RETENTION:PROMPT", "Amount", rg);
  c.entry("?APIB:RETENTION", ref(APIB.Retention), "@n-15.2b", rg);

  // 4. Totals
  auto* tg = &w.add(ControlKind::Group, "?TOTALGROUP", "Invoice Totals");
  // The group stays hidden until Init has run ShowGSTPST, so the tax controls are not seen
  // changing while they are being arranged.
  tg->hidden = true;
  c.prompt("?APIB:PRETAXAMOUNT:PROMPT", "Pre Tax Amount", tg);
  c.entry("?APIB:PRETAXAMOUNT", ref(APIB.PreTaxAmount), "@n-15.2", tg).read_only = true;
  w.add(ControlKind::String, "?SYS:VATABBREVIATION", "", tg).bind(ref(VatAbbreviation)).hidden = true;
  w.add(ControlKind::String, "?SYS:VATAXPERCENT", "", tg).bind(ref(VatPercent)).pict("@n5.1~%~").hidden = true;
  c.entry("?APIB:VATAXAMOUNT", ref(APIB.VATAXAMOUNT), "@n-15.2b", tg).hidden = true;
  c.prompt("?APIB:TAX:PROMPT", "Sales Tax", tg);
  w.add(ControlKind::String, "?PSTPROVINCEPERCENT", "", tg).bind(ref(PSTProvincePercent)).pict("@n7.3~%~").hidden = true;
  w.add(ControlKind::DropList, "?APIB:PSTPROVINCE", "", tg)
      .bind(ref(APIB.PSTPROVINCE))
      .choices("AB|BC|MB|NB|NL|NT|NS|NU|ON|PE|QC|SK|YT")
      .hidden = true;
  c.entry("?APIB:TAX", ref(APIB.Tax), "@n-15.2b", tg);
  c.entry("?APIB:PSTAMOUNT", ref(APIB.PSTAMOUNT), "@n-15.2b", tg).hidden = true;
  c.icon("?CALCTAX", "dollar.ico", "Calculate tax", tg).hidden = true;
  c.prompt("?APIB:FREIGHT:PROMPT", "Shipping", tg);
  c.entry("?APIB:FREIGHT", ref(APIB.Freight), "@n-15.2b", tg);
  c.prompt("?APIB:APPROVEDAMOUNT:PROMPT", "Distributed", tg);
  c.entry("?APIB:APPROVEDAMOUNT", ref(APIB.ApprovedAmount), "@n-15.2", tg).read_only = true;
  c.prompt("?APIB:NOTAPPROVED:PROMPT", "Disputed", tg);
  c.entry("?APIB:NOTAPPROVED", ref(APIB.NotApproved), "@n-15.2b", tg);
  c.prompt("?APIB:DISUPTEDREASON:PROMPT", "Dispute Reason", tg);
  c.entry("?APIB:DISUPTEDREASON", ref(APIB.DisuptedReason), "@s30", tg);
  c.prompt("?INVOICETOTAL:PROMPT", "Total", tg);
  // The total is a field of the form and not of the invoice record; Init computes it from the
  // distributed and disputed amounts.
  c.entry("?INVOICETOTAL", ref(InvoiceTotal), "@n-15.2", tg).read_only = true;
  c.prompt("?APIB:DISCOUNT:PROMPT:2", "Discount", tg).hidden = true;
  c.entry("?APIB:DISCOUNT:2", ref(APIB.Discount), "@n-15.2", tg).read_only = true;
  w.control("?APIB:DISCOUNT:2").hidden = true;

  // 5. Bottom row
  c.BottomRow(ref(EntryWizard), "Cancel");
  w.add(ControlKind::Check, "?APIB:ONECHECK", "Print Separate Check for This Invoice").bind(ref(APIB.OneCheck));
  w.add(ControlKind::Check, "?APIB:LINEITEMCHECKSTUB", "Print Line Item Detail on Check Stub")
      .bind(ref(APIB.LineItemCheckStub));
  // Placement refers to controls by name, so it comes after they have been created. The area is
  // 562 by 346 units: the totals group, at 388 and 170 wide, ends at 558, and the check boxes at
  // the bottom end at 342.
  form_controls::Place(w, kLayout, 562, 346);
  form_controls::PlaceBottomRow(w, 330, 316);
  form_controls::PlaceDiscounts(w, 160, 64, 44, "?POPCALENDAR:4");
  PlaceAttachmentControls(*this);
  invoice_notes::PlaceNoteControls(w);
}

// The order matters here. The request is taken over first, then the window is built and the files
// are opened, and then the record is primed. After that the fields derived from the record are
// filled, and the window is opened last of all before the lists are loaded and the focus is set. A
// result other than Benign from the base Init or from priming ends the form before it is shown.
klv::ui::Level Form::Init() {
  // The previous procedure name is kept so that Kill can put it back for the caller.
  old_procedure_ = errors().SetProcedureName("UpdateAPInv");
  ProcedureName = "UpdateAPInv";
  Request = GLOBALREQUEST;
  // The batch browse asked the delete question already, outside its transaction.
  if (Request == DeleteRecord && invoices::MOD::DeleteConfirmed != 0) ConfirmDelete = false;
  // The confirmation is good for one delete. Clearing it whatever the request was makes a later
  // delete ask its own question.
  invoices::MOD::DeleteConfirmed = 0;
  if (auto l = klv::abc::WindowManager::Init(); l != Level::Benign) return l;
  form_controls::StartHeaderWindow(*this, w_, [this] { BuildWindow(); });

  // Most controls are matched to their field by name. The two whose names end in :2 edit a field
  // that already has another control, so they are paired with it by hand.
  form_controls::AddInvoiceHistory(
      *this, w_,
      {"VendorID", "Terms", "PurchaseOrderID", "InvoiceNo", "JobID", "APAccount", "Prepaid", "InvoiceDate",
       "DueDate", "PaidDate", "CheckNo", "CheckingAccount", "HoldPayment", "HoldReason", "Description",
       "NonDiscountable", "Discount", "DiscountExpires", "Retention", "PreTaxAmount", "VATAXAMOUNT", "PSTPROVINCE",
       "Tax", "PSTAMOUNT", "Freight", "ApprovedAmount", "NotApproved", "DisuptedReason", "OneCheck",
       "LineItemCheckStub"},
      {{"?APIB:PURCHASEORDERID:2", "PurchaseOrderID"}, {"?APIB:DISCOUNT:2", "Discount"}});
  form_controls::OpenHeaderFiles(*this, {&APBATCH, &APINVB, &APIBALIAS, &APINV, &GLMASTER, &INCNVRT, &INSERIAL, &IMAGES,
                                         &LBFMT, &SYSTEMS, &USERLOG, &NOTES, &JCHEADER, &POMASTER, &POREC, &INMASTER,
                                         &PODETSER, &EXPIRE, &APINVPMB, &APDETPMB, &USERFILE, &ARSHIPTO, &APVENDOR,
                                         &APDETB, &PODETAIL});
  for (auto* f : LineFormFiles()) OpenFile(*f);  // each line form then finds them open
  // Kill tests this flag before it saves settings, restores lines or discards anything, so a form
  // that stopped earlier in Init touches no invoice data on its way out.
  opened_files_ = true;

  form_controls::SetProcedures(*this, {{1, &klvap::BrowseAPVendor}, {2, &klvjc::BROWSEJCHEADER},
                                       {3, &klvgl::BROWSEGLMASTER}, {4, &klvgl::BROWSEGLMASTER},
                                       {5, &klvap::ReconcilePODetail}, {6, &klvap::UpdateAPDetail},
                                       {7, &klvmisc::UPDATEIMAGES}});
  // The lambda looks at Request when it is called, not at this moment, so a request that changes
  // while the form is open is taken into account.
  SetProcedure(8, invoice_notes::InvoiceNoteForm([this] { return Request != InsertRecord; }));

  form_controls::TakeRequest(*this);
  // A view skips priming altogether. For the other requests, a priming that does not succeed ends
  // the form here, with the files open but nothing shown.
  if (Request != ViewRecord) {
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
  }
  if (Request == ChangeRecord) {
    EnteredVendor = std::to_string(APIB.VendorID);
    // This is a copy of the invoice header from before the clerk's first edit.
    Opened = APIB;
  }

  w_.control("?APIB:HOLDREASON").hidden = APIB.HoldPayment != 1;
  ShowPayTypeControls();
  if (!klv::ui::preserve_window_locations()) w_.control("?RESETLIST").hidden = true;
  // The built-in column layout is noted before a stored one can replace it. The stored layout is
  // applied only if one exists for this user and list, is not empty and differs from the built-in
  // one.
  SavedLineFormat = w_.control("?BROWSE:2").format_text();
  if (klv::ui::preserve_window_locations()) {
    const klv::abc::BufferGuard keep(LBF);
    LBFMT.clear();
    LBF.UserID = clip(USERID);
    LBF.ListBox = "UpdateAPInv";
    if (LBFMT.get(LBFMT.KeyUserListBox) == 0 && clip(LBF.Format) != SavedLineFormat && !clip(LBF.Format).empty())
      w_.control("?BROWSE:2").list_format(clip(LBF.Format));
  }
  // Tags are emptied on entry and again in Kill, so none pass from one invoice to another.
  TAGQUE2.free();
  invoices::MOD::FocusTaxPending = 0;
  invoices::MOD::InactiveJobOK = 0;
  // The text "1" turns the wizard on; any other text, or a missing entry, turns it off.
  EntryWizard = klv::rt::IniFile(SetupIni()).get("Brintacor Kelvora", "APTradeInvEntryWizard", "0") == "1" ? 1 : 0;
  // Kill treats a form with this flag still false as abandoned, and then undoes the lines of a
  // change or discards those of a new invoice.
  SavedFlag = false;
  w_.control("?JOBGROUP").hidden = GENERIC != 0;
  ApplyTextCase();

  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  VatAbbreviation = SYS.VATAbbreviation;
  VatPercent = SYS.VATaxPercent;
  // With addresses shown, the three vendor lines read as one block, so the first prompt names it
  // and the two below are blanked.
  if (SYS.ShowVendorAddress) {
    w_.control("?VPROMPT1").text = "Address:";
    w_.control("?VPROMPT2").text = "";
    w_.control("?VPROMPT3").text = "";
  }
  klvap::LoadVendorQueue();
  ShowProofReference();
  if (Request == ChangeRecord || Request == ViewRecord) {
    // The rate is worked back from the discount amount. With 1000.00 distributed, 100.00 of it
    // non-discountable and a discount of 18.00, the base is 900.00 and the rate 2%. A base of 0
    // gives a rate of 0 instead of a division by zero.
    if (APIB.Discount != 0) {
      const klv::rt::Dec base = APIB.ApprovedAmount - APIB.NonDiscountable;
      DiscountRate = base == 0 ? 0.0 : (APIB.Discount / base * 100).to_double();
    }
    ShowDiscountTotals();
    const klv::abc::BufferGuard keepIB(APIB);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
      LocalVendorName = APV.VendorName;
      ShowVendorBox();
    } else {
      // After a failed read the vendor buffer is emptied, so the wanted number does not stay
      // behind in it looking like a vendor that was found.
      APVENDOR.clear();
    }
  }
  LOC_JobName = "";
  // The name comes from the job record when the invoice has a job; if that read fails the name
  // stays blank. A new invoice without a job falls back on the last job name used.
  if (!clip(APIB.JobID).empty()) {
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    if (JCHEADER.get(JCHEADER.KeyJobID) == 0) LOC_JobName = JCH.JobName;
  } else if (Request == InsertRecord) {
    LOC_JobName = invoices::MOD::LastJobName;
  }
  PrintCheckRight = UserMayPrintChecks();
  // The pay type was laid out before the right was known: a hand check shows the button now.
  w_.control("?PRINTCHECK").hidden = !PrintCheckRight || APIB.Prepaid != 1;
  ShowGSTPST();
  w_.control("?TOTALGROUP").hidden = false;
  if (SYS.VATaxPercent != 0) w_.control("?CALCTAX").hidden = false;
  // The request decides how the order is handled. A change remembers the order's number and writes
  // this invoice's figures onto the order lines. A view sets the mode and writes nothing to them.
  // A new invoice leaves ReconcilePO as it was on entry, since it may have no order number yet
  // from which to tell.
  if (Request == ChangeRecord && APIB.POID != 0) {
    invoices::ReconcilePO = 1;
    SavedPOID = APIB.POID;
    SavedPONumber = APIB.PurchaseOrderID.str().substr(0, 12);
    LoadPOValues();
  } else if (Request == ChangeRecord || Request == ViewRecord) {
    invoices::ReconcilePO = APIB.POID != 0 ? 1 : 0;
  } else {
    SavedPOID = 0;
    SavedPONumber = "";
  }
  if (invoices::ReconcilePO) ShowPurchaseOrderMode();
  w_.control("?POTAB").text = "&Purchase Order Reconciliation";
  REPORTFILTER = "Invoice Entry";
  // The lines are copied as stored, before the clerk can reach them, and Kill restores them if the
  // change is abandoned. The separate flag is needed because an invoice without lines gives an
  // empty snapshot, which still has to be restored by deleting the lines added since.
  if (Request == ChangeRecord) {
    LineSnapshot = klv::db::rows(APDETB, APDETB.KeyInvoiceID, APIB.InvoiceID);
    SnapshotTaken = true;
  }
  Notes.SetInvoice(APIB.InvoiceID);
  // The total is the distributed plus the disputed part: 950.00 and 50.00 give 1000.00.
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
  for (const char* c : {"?APIB:VENDORID", "?ENTEREDVENDOR", "?APIB:PURCHASEORDERID:2", "?APIB:JOBID", "?APIB:APACCOUNT",
                        "?APIB:INVOICEDATE", "?APIB:DUEDATE", "?APIB:PAIDDATE", "?APIB:DISCOUNTEXPIRES",
                        "?APIB:CHECKNO", "?APIB:CHECKINGACCOUNT"})
    w_.control(c).alert(klv::ui::Key::F2);
  for (const char* c : {"?APIB:INVOICEDATE", "?APIB:DUEDATE", "?APIB:DISCOUNTEXPIRES"})
    for (int k : klvmisc::DateKeys()) w_.control(c).alert(k);
  w_.control("?REMITTO").alert(klv::ui::Key::Enter);
  // What is typed into the read-only vendor number goes into the vendor entry beside it.
  {
    auto& number = w_.control("?APIB:VENDORID");
    for (int k = 'A'; k <= 'Z'; ++k) number.alert(k).alert(klv::ui::Key::shift(k));
    for (int k = '0'; k <= '9'; ++k) number.alert(k);
    for (int k = 0; k < 10; ++k) number.alert(klv::ui::Key::Keypad0 + k);
    number.alert(klv::ui::Key::Space);
  }
  for (const auto& c : w_.controls())
    if (c->kind() == ControlKind::Entry || c->kind() == ControlKind::Combo || c->kind() == ControlKind::Spin)
      c->alert(klv::ui::Key::MouseRight);
  // The auto-entry aid offers what was typed before in these entries.
  for (const char* e : {"?APIB:APACCOUNT", "?APIB:CHECKNO", "?APIB:CHECKINGACCOUNT", "?APIB:DESCRIPTION",
                        "?APIB:DISUPTEDREASON", "?APIB:HOLDREASON", "?APIB:INVOICENO", "?APIB:JOBID",
                        "?APIB:PURCHASEORDERID", "?APIB:PURCHASEORDERID:2", "?APIB:TERMS"})
    klvap::EasyAutoEntry().Register(w_, e, "UpdateAPInv");
  w_.alert(klv::ui::Key::F10);
  w_.alert(klv::ui::Key::Insert);
  w_.alert(klv::ui::Key::AltI);
  // The tab in front is chosen before the window shows: a vendor note told as it opens
  // stands over the invoice's lines, not over an empty hidden tab.
  w_.select(invoices::ReconcilePO ? "?POTAB" : "?LINEITEMTAB");
  Open();
  SetUpEntryWizard();
  SetTaxButtonTip();
  // The lists are loaded once the window is open and their controls exist. ShowTabWeights follows,
  // after the lists have their rows.
  for (auto* b : std::initializer_list<klv::abc::BrowseClass*>{&POLines, &Lines, &Attachments, &Notes})
    b->ResetSort(true);
  ShowTabWeights();
  w_.select(invoices::ReconcilePO ? "?POTAB" : "?LINEITEMTAB");
  // An invoice reconciled with a purchase order takes its vendor from the order: the
  // order's number is where the clerk starts.
  const auto& poNumber = w_.control("?APIB:PURCHASEORDERID:2");
  // The purchase order entry gets the focus only if the vendor entry is disabled and the order
  // entry is both visible and enabled; in all other cases the vendor entry is selected.
  w_.select(w_.control("?ENTEREDVENDOR").enabled() || !poNumber.visible() || !poNumber.enabled()
                ? "?ENTEREDVENDOR"
                : "?APIB:PURCHASEORDERID:2");
  w_.display();
  return Level::Benign;
}

// Every line of the invoice's purchase order, in one transaction over `files`: `take` is
// given the line and whether the invoice's link row of it was found (then in the POR
// buffer), and sets what the line holds of this invoice; the line is written back.
void Form::RewriteOrderLines(const std::vector<klv::db::File*>& files,
                             const std::function<void(PODETAIL_Record&, bool)>& take) {
  // LoadPOValues and ClearPOValues both work through this method and differ in the files they name
  // and in the function they pass. The commit at the end is made only for a transaction begun
  // here, because Kill can call ClearPOValues with its own transaction already open.
  klv::db::Transaction tx;
  const bool opened = tx.begin(5, files) == 0;
  const klv::abc::BufferGuard keepPOD(POD);
  const klv::abc::BufferGuard keepPOR(POR);
  // The lines are gathered before any of them is written, so that saving a line cannot disturb the
  // walk along the order key. The walk ends at the first line of another order or at the end of
  // the file.
  std::vector<PODETAIL_Record> lines;
  PODETAIL.clear();
  POD.POID = static_cast<klv::rt::Long>(APIB.POID);
  if (PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) == 0)
    while (PODETAIL.next() == 0 && POD.POID == static_cast<klv::rt::Long>(APIB.POID)) lines.push_back(POD);
  for (auto& l : lines) {
    // The link is looked up by order line and invoice together. The read fills POR before the
    // function runs, which is why the function can take its values from there, but only when it is
    // told that the link was found.
    POREC.clear();
    POR.DetailID = l.DetailID;
    POR.InvoiceID = APIB.InvoiceID;
    take(l, POREC.get(POREC.KeyInvoiceDetail) == 0);
    SaveOrderLine(l);
  }
  if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
}

// This invoice's share of an order lives in the link rows, and the reconciliation works on the
// order lines. Copying one to the other when a change opens makes the lines show this invoice's
// figures and not those of whichever invoice used them before.
void Form::LoadPOValues() {
  klv::ui::WaitCursor busy;
  RewriteOrderLines({&PODETAIL}, [](PODETAIL_Record& l, bool found) {
    // A link of type "P" is treated like no link at all: the line gets zeros for this invoice.
    const bool linked = found && clip(POR.LinkType) != "P";
    l.QtyThisInvoice = linked ? klv::rt::Dec(POR.QtyReconciled) : klv::rt::Dec(0);
    l.PriceThisInvoice = linked ? POR.PriceReconciled : 0.0;
    l.PreTaxThisInvoice = linked ? klv::rt::Dec(POR.PreTaxReconciled) : klv::rt::Dec(0);
    l.TaxThisInvoice = linked ? klv::rt::Dec(POR.TaxReconciled) : klv::rt::Dec(0);
    l.TotalThisInvoice = linked ? klv::rt::Dec(POR.TotalReconciled) : klv::rt::Dec(0);
    // Location, bin and serial number are replaced only when there is a link; otherwise the order
    // line keeps its own.
    if (linked) {
      l.LocationID = POR.LocationID;
      l.BinID = POR.BinID;
      l.SerialID = POR.SerialID;
    }
  });
}

// A new invoice starts from values remembered from the one before: job, pay type, invoice date
// and, if set, vendor. The base method runs last, when the fields are filled.
void Form::PrimeFields() {
  APIB.Type = "T";
  APIB.PayStatusFlag = "O";
  APIB.BatchNo = std::to_string(APB.BatchID);
  APIB.EnterDate = klv::rt::today();
  APIB.JobID = invoices::MOD::LastJobID;
  LOC_JobName = invoices::MOD::LastJobName;
  Mark100Percent = 0;
  APIB.Prepaid = invoices::MOD::LastPayType;
  // A remembered date that is not valid, such as one not set yet, gives way to today.
  APIB.InvoiceDate =
      klv::rt::is_valid_date(invoices::MOD::LastInvoiceDate) ? invoices::MOD::LastInvoiceDate : klv::rt::today();
  APIB.DueDate = 0;
  LocalVendorName = "";
  VLine1 = "";
  VLine2 = "";
  VLine3 = "";
  DiscountRate = 0;
  RetentionRate = 0;
  // The vendor number must be on the invoice before RetrieveVendorDefaults is called, since that
  // is the vendor whose defaults are wanted. Without a remembered vendor the number is 0 and the
  // entry is blank.
  if (invoices::MOD::LastVendorID != 0) {
    EnteredVendor = std::to_string(invoices::MOD::LastVendorID);
    APIB.VendorID = invoices::MOD::LastVendorID;
    RetrieveVendorDefaults();
  } else {
    EnteredVendor = "";
    APIB.VendorID = 0;
  }
  {
    // The province is filled in from the company's own only where a VAT rate is set up. The guard
    // is there because the read replaces the shared SYS record.
    const klv::abc::BufferGuard keep(SYS);
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0 && SYS.VATaxPercent != 0) APIB.PSTPROVINCE = SYS.State;
  }
  // The pay type was already set above, but the vendor's defaults have been applied since. Setting
  // it again makes a remembered pay type other than 0 win over them.
  if (invoices::MOD::RememberPayType && invoices::MOD::LastPayType != 0) APIB.Prepaid = invoices::MOD::LastPayType;
  // Controls are touched only when there is a window, so the record can also be primed without
  // one.
  if (window) {
    ShowPayTypeControls();
    if (APIB.Prepaid != 0) DefaultPayTypeFields();
  }
  Notes.SetInvoice(APIB.InvoiceID);
  if (window) ShowProofReference();
  // Lines left under a number used before never show on the new invoice.
  DeleteStrayLines(APIB.InvoiceID);
  klv::abc::WindowManager::PrimeFields();
}

void Form::Ask() {
  std::string caption;
  switch (Request) {
    case ViewRecord: caption = "View Record"; break;
    case InsertRecord: caption = "Adding a Trade Invoice"; break;
    case ChangeRecord: caption = "Changing a Trade Invoice"; break;
    default: break;
  }
  // A request without a caption of its own, such as a delete, passes an empty text on to InBatch.
  w_.title = form_controls::InBatch(caption);
  klv::abc::WindowManager::Ask();
}

void Form::RestoreLineSnapshot() {
  const klv::abc::BufferGuard keep(APDB);
  // The lines go back only onto an invoice still unposted, read again under its batch's
  // lock: one posted or deleted at another station meanwhile gets no lines that no invoice
  // shows.
  klv::db::Transaction tx;
  (void)tx.begin(5, {&APDETB, &APINVB, &APINV, &APBATCH});
  // The check returns a reason as text, and empty means the invoice may still be changed. With any
  // reason given, the transaction is rolled back before a line has been touched.
  if (!invoices::InvoiceStillUnposted(APIB.InvoiceID, APIB.BatchNo.view(), "", true, "").empty()) {
    tx.rollback();
    return;
  }
  for (const auto& line : klv::db::rows(APDETB, APDETB.KeyInvoiceID, APIB.InvoiceID)) {
    const klv::rt::ULong id = line.DetailID;
    bool kept = false;
    // A line is kept if its number is in the snapshot, even if its contents have changed; the
    // second pass deals with those.
    for (const auto& s : LineSnapshot) kept = kept || s.DetailID == id;
    if (kept) continue;
    APDETB.clear();
    APDB.DetailID = id;
    if (APDETB.get(APDETB.KeyDetailID) != 0 || APDETB.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APDetB");
  }
  for (const auto& s : LineSnapshot) {
    APDETB.clear();
    APDB.DetailID = s.DetailID;
    // The read decides between adding and rewriting. It also loads the current line into APDB,
    // which is what the comparison needs and what makes the later put apply to that record once
    // the snapshot has been copied over it.
    if (APDETB.get(APDETB.KeyDetailID) != 0) {
      APDB = s;
      if (APDETB.add() != 0) klv::ui::message(klv::db::error() + " Inserting APDetB");
    } else if (LineDiffers(APDB, s)) {
      APDB = s;
      if (APDETB.put() != 0) klv::ui::message(klv::db::error() + " Saving APDetB");
    }
  }
  // The commit is made only if this call owns the transaction, so one begun elsewhere is not ended
  // here.
  if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
}

// This is the counterpart of LoadPOValues for an unsaved new invoice: it deletes the invoice's
// link rows and zeroes its figures on the order lines. Both files are named because both are
// written, while loading writes the order lines alone.
void Form::ClearPOValues() {
  RewriteOrderLines({&PODETAIL, &POREC}, [](PODETAIL_Record& l, bool found) {
    // The delete acts on the link row that RewriteOrderLines has just read, so it must not run
    // when none was found.
    if (found && POREC.remove() != 0) klv::ui::message(klv::db::error() + " Deleting PORec");
    l.QtyThisInvoice = 0;
    l.PriceThisInvoice = 0;
    l.PreTaxThisInvoice = 0;
    l.TaxThisInvoice = 0;
    l.FreightThisInvoice = 0;
    l.PSTThisInvoice = 0;
    l.TotalThisInvoice = 0;
  });
}

void Form::SaveLineFormat() {
  const klv::abc::BufferGuard keep(LBF);
  LBFMT.clear();
  LBF.UserID = clip(USERID);
  LBF.ListBox = "UpdateAPInv";
  // Whether the user already has a stored layout decides between put and add. The new layout is
  // set after this read, because a successful read fills the buffer with the old one.
  const bool found = LBFMT.get(LBFMT.KeyUserListBox) == 0;
  LBF.Format = w_.control("?BROWSE:2").format_text();
  if (found ? LBFMT.put() != 0 : LBFMT.add() != 0) klv::ui::message(klv::db::error() + " Saving LBFmt");
}

// Settings and invoice data are dealt with first, while the files and the window are still there,
// and the base Kill comes after. A change that was not saved gets its lines back, a new invoice
// that was not saved is discarded, and a saved one passes through with only the settings written.
klv::ui::Level Form::Kill() {
  klvap::EasyAutoEntry().Unregister(w_);
  if (opened_files_ && window) {
    klv::rt::IniFile(SetupIni()).put("Brintacor Kelvora", "APTradeInvEntryWizard", std::to_string(EntryWizard));
    REPORTFILTER = "";
    if (OriginalRequest == ChangeRecord && !SavedFlag && SnapshotTaken) RestoreLineSnapshot();
    // A new invoice that was not saved leaves nothing of what the form wrote: the lines it
    // saved before the header (with their payment shares) and the purchase order values
    // it billed go in one transaction. Lines a printed instant check was made from stay.
    const bool discard = OriginalRequest == InsertRecord && !SavedFlag && !InstantCheckSaved;
    klv::db::Transaction tx;
    // The transaction is begun only when there is something to discard. The order lines are
    // cleared and the invoice lines deleted inside it, and the one commit below covers both.
    if (discard) (void)tx.begin(5, {&APDETB, &APDETPMB, &PODETAIL, &POREC});
    if (OriginalRequest == InsertRecord && invoices::ReconcilePO && !SavedFlag && APIB.POID != 0) ClearPOValues();
    if (discard) {
      DeleteStrayLines(APIB.InvoiceID);
      if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
    }
    if (klv::ui::preserve_window_locations()) SaveLineFormat();
    // Attachments are removed after the commit, outside the transaction, and under the same
    // conditions as the lines, so a printed instant check keeps them.
    if (OriginalRequest == InsertRecord && !SavedFlag && !InstantCheckSaved) DeleteAttachments(APIB.InvoiceID);
    // With the vendor forgotten, PrimeFields starts the next invoice with a blank vendor unless a
    // new one has been set by then.
    invoices::MOD::LastVendorID = 0;
  }
  if (window) EndAttachmentControls(*this);
  const Level l = klv::abc::WindowManager::Kill();
  TAGQUE2.free();
  // The caller's procedure name goes back last, so errors raised while closing are still reported
  // under this form's name.
  errors().SetProcedureName(old_procedure_);
  return l;
}

}  // namespace invoice_form

// The mode is not passed as an argument: the caller sets GLOBALREQUEST beforehand, and Init reads
// it from there.
void UpdateAPInv() { RunForm<invoice_form::Form>(); }

}  // namespace klvap
