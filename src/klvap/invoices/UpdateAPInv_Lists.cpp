// The trade invoice form's lists: the reconciled purchase order's lines, the distribution
// lines (each refill totals them for the header and the tax spreads), the attachments and
// the notes (the invoice forms' shared tabs).
#include <string>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap::invoice_form {

using namespace klvap::window_names;
using klv::rt::Value;

namespace {

// What the PO line shows as its description.
std::string PODescription() {
  std::string d;
  // The item number wins over the text flag, so a line that has both shows "(item) description"
  // and never its Text.
  if (!clip(POD.ItemID).empty()) d = "(" + clip(POD.ItemID) + ") " + POD.Description.str();
  else if (POD.TextFlag == 1) d = POD.Text.str();
  else d = POD.Description.str();
  // The cut counts the item prefix too: "(AB12) " takes 7 of the 60 characters and leaves 53 for
  // the description.
  return d.substr(0, 60);
}

// Ordered less invoiced less what other unposted invoices bill on the line.
klv::rt::Dec QtyNotReceived() {
  klv::rt::Dec q = POD.QtyOrdered - POD.QtyInvoiced;
  // The loop moves both buffers from row to row, so they are guarded and the caller's link and
  // alias rows survive each time the column is worked out.
  const klv::abc::BufferGuard keepPOR(POR);
  const klv::abc::BufferGuard keepAlias(APIB1);
  POREC.clear();
  POR.DetailID = POD.DetailID;
  // set() only positions on the key; the DetailID test in the loop ends the walk at the first link
  // of another order line.
  if (POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) == 0)
    while (POREC.next() == 0 && POR.DetailID == static_cast<klv::rt::ULong>(POD.DetailID)) {
      APIBALIAS.clear();
      APIB1.InvoiceID = POR.InvoiceID;
      // A link takes its quantity off only while its invoice is found through the alias. With 10
      // ordered, 4 invoiced and links of 3 (found) and 2 (not found), the result is 10 - 4 - 3 =
      // 3. Nothing holds the result at zero, so an overbilled line gives a negative quantity.
      if (APIBALIAS.get(APIBALIAS.KeyInvoiceID) == 0) q -= POR.QtyReconciled;
    }
  return q;
}

}  // namespace

// Taxable is a code, not a yes/no: 1 bears both taxes, 2 GST only, 3 PST only, and other values
// add to the pre-tax sum alone. Lines of 100, 50 and 30 with codes 1, 2 and 3 give pre 180,
// taxable 100, gst 150 and pst 130.
void AddLine(LineSums& s) {
  s.pre += APDB.Amount;
  if (APDB.Taxable == 1) s.taxable += APDB.Amount;
  if (APDB.Taxable == 1 || APDB.Taxable == 2) s.gst += APDB.Amount;
  if (APDB.Taxable == 1 || APDB.Taxable == 3) s.pst += APDB.Amount;
  if (APDB.APPLYSHIPPING == 1) s.shipping += APDB.Amount;
  s.use_tax += APDB.UseTax;
}

void Form::TakeSums(const LineSums& s) {
  // Both overloads write the pre-tax amount and the GST and PST bases. Their opposite tests on
  // ReconcilePO let only one list feed the header, whichever list refills last.
  if (invoices::ReconcilePO) return;
  APIB.PreTaxAmount = s.pre;
  TaxableTotal = s.taxable;
  GSTTotal = s.gst;
  PSTTotal = s.pst;
  ShippingTotal = s.shipping;
  APIB.USETAX = s.use_tax;
  // The distributed amount carries the header's taxes: GST and PST, or the sales tax.
  if (UsesGSTPST())
    APIB.ApprovedAmount = APIB.PreTaxAmount + APIB.VATAXAMOUNT + APIB.PSTAMOUNT + APIB.Freight;
  else
    APIB.ApprovedAmount = APIB.PreTaxAmount + APIB.Tax + APIB.Freight;
  // Must follow the branch above, as it adds the part not approved to the amount just worked out.
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
}

void AddPOLine(POLineSums& s) {
  s.tax += POD.TaxThisInvoice;
  s.pre += POD.PreTaxThisInvoice;
  // The same codes as in AddLine: 1 counts in both bases, 3 here only, 2 in the GST base only.
  if (POD.Taxable == 1 || POD.Taxable == 3) s.pst += POD.PreTaxThisInvoice;
  if (POD.Taxable == 1 || POD.Taxable == 2) s.gst += POD.PreTaxThisInvoice;
}

void Form::TakeSums(const POLineSums& s) {
  if (!invoices::ReconcilePO) return;
  APIB.Tax = s.tax;
  PSTTotal = s.pst;
  GSTTotal = s.gst;
  APIB.PreTaxAmount = s.pre;
}

void Form::SetupLists(klv::ui::Control& poTab, klv::ui::Control& lineTab, klv::ui::Control& attachTab,
                      klv::ui::Control& notesTab) {
  auto& w = w_;
  const bool view = Request == ViewRecord;

  // PO lines
  w.add(ControlKind::Check, "?MARK100PERCENT", "Mark as Fully Received", &poTab).bind(klv::rt::ref(Mark100Percent));
  w.add(ControlKind::List, "?LIST", "", &poTab)
      .list_format("200L(2)|M~Description~@s30@[60R(2)|M~Not Rec'd~@n-14.4b@](60)|M~Quantity~"
                   "[60R(2)|M~This Inv.~@n-14.4b@](60)|M~Rec'd~56R(2)|M~Unit Cost~@n-14.3b@60R(2)|M~Ext. Cost~@n-15.2b@"
                   "[70R(2)|M~Tax & Shipping~@n-15.2b@](70)|M~Total Including~");
  POLines.AddSortOrder(PODETAIL.KeyPOID);
  POLines.AddRange("POD:POID", klv::rt::ref(APIB.POID));
  POLines.AddResetField(klv::rt::ref(APIB.POID));
  POLines.AddLocator(klv::abc::LocatorKind::Step, "POD:SequenceNo");
  // The AddField calls follow the column order of the list format above; moving one puts its
  // values under another heading. The two computed columns read the order line that is in POD at
  // that moment.
  POLines.AddField([] { return Value(PODescription()); });
  POLines.AddField([] { return Value(QtyNotReceived()); });
  POLines.AddField("POD:QtyThisInvoice");
  POLines.AddField("POD:PriceThisInvoice");
  POLines.AddField("POD:PreTaxThisInvoice");
  POLines.AddField("POD:TotalThisInvoice");
  // The sort uses the stored description, so neither the item prefix nor a text line's Text
  // affects the order shown.
  POLines.SetColumnOrder(1, "UPPER(POD:Description)");
  invoice_notes::AddSendToButton(
      POLines, w, "?SENDTO", poTab, "?LIST",
      [] { return "Purchase Order Lines for AP Invoice Number " + clip(APIB.InvoiceNo); },
      "\\Brintacor\\AP Trade Invoice PO Lines");
  w.add(ControlKind::Button, "?CHANGE", "&Change", &poTab);
  // When viewing, the button is not tied to the list, so it starts no change of an order line.
  if (!view) POLines.ChangeControl = "?CHANGE";
  POLines.UpdateNumber = 5;

  // Distribution lines
  w.add(ControlKind::List, "?BROWSE:2", "", &lineTab)
      .list_format("180L(2)|M~Cost Distribution~@s100@56R(2)|M~Amount~@n-15.2@56R(2)|M~Tax/Shipping~@n-15.2@"
                   "56R(2)|M~Total~@n-15.2@");
  Lines.AddSortOrder(APDETB.KeyInvoiceID);
  Lines.AddRange("APDB:InvoiceID", klv::rt::ref(APIB.InvoiceID));
  Lines.AddResetField(klv::rt::ref(APIB.InvoiceID));
  Lines.AddField("APDB:AccountDisplay");
  Lines.AddField("APDB:Amount");
  // Tax and freight share one column here, though the record keeps them apart.
  Lines.AddField([] { return Value(klv::rt::Dec(APDB.TaxAmount + APDB.FreightAmount)); });
  Lines.AddField("APDB:TotalAmount");
  invoice_notes::AddSendToButton(
      Lines, w, "?SENDTO:2", lineTab, "?BROWSE:2",
      [] { return "Line Item Detail for AP Invoice Number " + clip(APIB.InvoiceNo); },
      "\\Brintacor\\AP Trade Invoice Line Items");
  w.add(ControlKind::Button, "?RESETLIST", "Reset column widths", &lineTab);
  invoice_notes::AddEditButtons(Lines, w, lineTab, view, true, "?INSERT:3", "?CHANGE:3", "?DELETE:3");
  Lines.UpdateNumber = 6;

  // Attachments and notes
  BuildAttachmentControls(*this, attachTab, view, 7);
  invoice_notes::BuildNoteControls(Notes, w, notesTab, view, 8, "\\Brintacor\\AP Trade Invoice Notes");
  Notes.UpdateBuffer = [this] { Update(); };

  // Pointers, so that the colour and the registration reach the form's own lists and not copies of
  // them.
  for (auto* b : std::initializer_list<klv::abc::BrowseClass*>{&POLines, &Lines, &Attachments, &Notes}) {
    b->GreenBarColour = GLO::ListBoxGreenBar;
    AddBrowse(*b);
  }
}

}  // namespace klvap::invoice_form
