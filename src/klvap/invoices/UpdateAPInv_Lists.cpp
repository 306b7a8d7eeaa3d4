// The trade invoice form's lists: the reconciled purchase order's lines, the distribution
// lines (each refill totals them for the header and the tax spreads), the attachments and
// the notes with their tags (TAGQUE2).
#include <string>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap::invoice_form {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Value;
using klv::ui::ControlKind;

namespace {

bool NoteTagged(klv::rt::Long id) {
  TAGQUE2.buf.TAGID = id;
  return TAGQUE2.get(klv::rt::by(&TagRow::TAGID)) == 0;
}

// What the PO line shows as its description.
std::string PODescription() {
  std::string d;
  if (!clip(POD.ItemID).empty()) d = "(" + clip(POD.ItemID) + ") " + POD.Description.str();
  else if (POD.TextFlag == 1) d = POD.Text.str();
  else d = POD.Description.str();
  return d.substr(0, 60);
}

// Ordered less invoiced less what other unposted invoices bill on the line.
klv::rt::Dec QtyNotReceived() {
  klv::rt::Dec q = POD.QtyOrdered - POD.QtyInvoiced;
  const klv::abc::BufferGuard keepPOR(POR);
  const klv::abc::BufferGuard keepAlias(APIB1);
  POREC.clear();
  POR.DetailID = POD.DetailID;
  if (POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) == 0)
    while (POREC.next() == 0 && POR.DetailID == static_cast<klv::rt::ULong>(POD.DetailID)) {
      APIBALIAS.clear();
      APIB1.InvoiceID = POR.InvoiceID;
      if (APIBALIAS.get(APIBALIAS.KeyInvoiceID) == 0) q -= POR.QtyReconciled;
    }
  return q;
}

// "Send List Contents To..." of a list, with its title and settings folder.
void SendList(klv::abc::BrowseClass& list, klv::ui::Control& control, const std::string& header,
              const std::string& folder) {
  list.SetFileLoaded();
  if (list.Records() == 0) return;
  klvdata_lib::SendToParameters p;
  p.Version = 3;
  p.List = &control;
  p.Rows = [&list] { return list.ExportRows(true); };
  p.HeaderText = header;
  p.Module = "KLVAP";
  p.TotalColours.assign(control.format.columns.size(), -1);
  p.SubtotalColours.assign(control.format.columns.size(), -1);
  p.SortOrder = list.CurrentOrder();
  p.SettingsFolder = folder;
  klvdata_lib::SENDTO_WINDOW(p);
}

}  // namespace

LineList::LineList(Form& form) : klv::abc::BrowseClass(form, "?BROWSE:2", APDETB), form_(form) {}

void LineList::ResetFromView() {
  pre_ = 0;
  taxable_ = 0;
  gst_ = 0;
  pst_ = 0;
  shipping_ = 0;
  use_tax_ = 0;
}

void LineList::TakeViewRecord() {
  pre_ += APDB.Amount;
  if (APDB.Taxable == 1) taxable_ += APDB.Amount;
  if (APDB.Taxable == 1 || APDB.Taxable == 2) gst_ += APDB.Amount;
  if (APDB.Taxable == 1 || APDB.Taxable == 3) pst_ += APDB.Amount;
  if (APDB.APPLYSHIPPING == 1) shipping_ += APDB.Amount;
  use_tax_ += APDB.UseTax;
}

void LineList::TakeViewEnd(bool ok) {
  if (!ok || invoices::ReconcilePO) return;
  APIB.PreTaxAmount = pre_;
  form_.TaxableTotal = taxable_;
  form_.GSTTotal = gst_;
  form_.PSTTotal = pst_;
  form_.ShippingTotal = shipping_;
  APIB.USETAX = use_tax_;
  // The distributed amount carries the header's taxes: GST and PST, or the sales tax.
  if (Form::UsesGSTPST())
    APIB.ApprovedAmount = APIB.PreTaxAmount + APIB.VATAXAMOUNT + APIB.PSTAMOUNT + APIB.Freight;
  else
    APIB.ApprovedAmount = APIB.PreTaxAmount + APIB.Tax + APIB.Freight;
  form_.InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
}

POLineList::POLineList(Form& form) : klv::abc::BrowseClass(form, "?LIST", PODETAIL), form_(form) {}

void POLineList::ResetFromView() {
  tax_ = 0;
  pre_ = 0;
  gst_ = 0;
  pst_ = 0;
}

void POLineList::TakeViewRecord() {
  tax_ += POD.TaxThisInvoice;
  pre_ += POD.PreTaxThisInvoice;
  if (POD.Taxable == 1 || POD.Taxable == 3) pst_ += POD.PreTaxThisInvoice;
  if (POD.Taxable == 1 || POD.Taxable == 2) gst_ += POD.PreTaxThisInvoice;
}

void POLineList::TakeViewEnd(bool ok) {
  if (!ok || !invoices::ReconcilePO) return;
  APIB.Tax = tax_;
  form_.PSTTotal = pst_;
  form_.GSTTotal = gst_;
  APIB.PreTaxAmount = pre_;
}

NoteList::NoteList(Form& form) : klv::abc::BrowseClass(form, "?LIST:2", NOTES), form_(form) {}

void NoteList::SetQueueRecord(klv::abc::BrowseRow& row) {
  klv::abc::BrowseClass::SetQueueRecord(row);
  if (!row.icons.empty()) row.icons[0] = NoteTagged(NOTE.RecordID) ? 2 : 1;
}

klv::ui::Level NoteList::TakeEvent() {
  auto& w = *form_.window;
  const auto e = w.event();
  if (w.field() == "?LIST:2" && w.keycode() == klv::ui::Key::MouseLeft) {
    if (e == klv::ui::Event::PreAlertKey) return Level::Notify;
    if (e == klv::ui::Event::AlertKey) {
      const long row = w.mouse_row();
      if (row == 0) {
        TakeHeaderPress(w.mouse_column());
        return Level::Notify;
      }
      if (row < 1 || row > Records()) return Level::Notify;
      if (row != Selected()) {
        SelectRow(row);
        w.post(klv::ui::Event::NewSelection, "?LIST:2");
      }
      if (w.mouse_column() == 1) w.post(klv::ui::Event::Accepted, "?DASTAG");
      return Level::Notify;
    }
  }
  return klv::abc::BrowseClass::TakeEvent();
}

void Form::SetupLists(klv::ui::Control& poTab, klv::ui::Control& lineTab, klv::ui::Control& attachTab,
                      klv::ui::Control& notesTab) {
  auto& w = w_;
  const bool view = Request == ViewRecord;

  // PO lines
  w.add(ControlKind::Check, "?MARK100PERCENT", "Mark as Fully Received", &poTab).bind(klv::rt::ref(Mark100Percent));
  w.add(ControlKind::List, "?LIST", "", &poTab)
      .list_format("200L(2)|M~Description~@s30@60R(2)|M~Not Rec'd~@n-14.4b@60R(2)|M~This Inv.~@n-14.4b@"
                   "56R(2)|M~Unit Cost~@n-14.3b@60R(2)|M~Ext. Cost~@n-15.2b@70R(2)|M~Tax & Shipping~@n-15.2b@");
  POLines.AddSortOrder(PODETAIL.KeyPOID);
  POLines.AddRange("POD:POID", klv::rt::ref(APIB.POID));
  POLines.AddResetField(klv::rt::ref(APIB.POID));
  POLines.AddLocator(klv::abc::LocatorKind::Step, "POD:SequenceNo");
  POLines.AddField([] { return Value(PODescription()); });
  POLines.AddField([] { return Value(QtyNotReceived()); });
  POLines.AddField("POD:QtyThisInvoice");
  POLines.AddField("POD:PriceThisInvoice");
  POLines.AddField("POD:PreTaxThisInvoice");
  POLines.AddField("POD:TotalThisInvoice");
  POLines.SetColumnOrder(1, "UPPER(POD:Description)");
  w.add(ControlKind::Button, "?SENDTO", "Send List Contents To...", &poTab);
  POLines.SendToControl = "?SENDTO";
  POLines.SendToProcedure = [this] {
    SendList(POLines, w_.control("?LIST"), "Purchase Order Lines for AP Invoice Number " + clip(APIB.InvoiceNo),
             "\\Brintacor\\AP Trade Invoice PO Lines");
  };
  w.add(ControlKind::Button, "?CHANGE", "&Change", &poTab);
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
  Lines.AddField([] { return Value(klv::rt::Dec(APDB.TaxAmount + APDB.FreightAmount)); });
  Lines.AddField("APDB:TotalAmount");
  w.add(ControlKind::Button, "?SENDTO:2", "Send List Contents To...", &lineTab);
  Lines.SendToControl = "?SENDTO:2";
  Lines.SendToProcedure = [this] {
    SendList(Lines, w_.control("?BROWSE:2"), "Line Item Detail for AP Invoice Number " + clip(APIB.InvoiceNo),
             "\\Brintacor\\AP Trade Invoice Line Items");
  };
  w.add(ControlKind::Button, "?RESETLIST", "Reset column widths", &lineTab);
  w.add(ControlKind::Button, "?INSERT:3", "&Add", &lineTab);
  w.add(ControlKind::Button, "?CHANGE:3", "&Change", &lineTab);
  w.add(ControlKind::Button, "?DELETE:3", "&Delete", &lineTab);
  if (!view) {
    Lines.InsertControl = "?INSERT:3";
    Lines.ChangeControl = "?CHANGE:3";
    Lines.DeleteControl = "?DELETE:3";
  }
  Lines.UpdateNumber = 6;

  // Attachments
  w.add(ControlKind::List, "?IMAGELIST", "", &attachTab)
      .list_format("120L(2)|M~Caption~@s50@50R(2)|M~Date~C(0)@d1b@50L(2)|M~Type~@s10@");
  Attachments.AddSortOrder(IMAGES.KeyTypeNumericID);
  Attachments.AddRange("IMG:Type", Value("APInvB"));
  Attachments.AddRange("IMG:NumericID", klv::rt::ref(APIB.InvoiceID));
  Attachments.AddResetField(klv::rt::ref(APIB.InvoiceID));
  Attachments.SetFilter("(IMG:Type='APInvB')");
  for (const char* f : {"IMG:Caption", "IMG:FileDate", "IMG:ImageType"}) Attachments.AddField(f);
  w.add(ControlKind::Button, "?CHANGE:2", "&Change", &attachTab);
  if (!view) Attachments.ChangeControl = "?CHANGE:2";
  BuildAttachmentControls(*this, attachTab, view);
  Attachments.UpdateNumber = 7;

  // Notes
  auto& notes = w.add(ControlKind::List, "?LIST:2", "", &notesTab);
  notes.list_format("12C|M*J@s1@50R(2)|M~Date~C(0)@d1b@84L(2)|M~Heading~@s20@400L(2)|M~Note~@s255@");
  notes.icons = {"~Checkoff.ico", "~Checkon.ico"};
  notes.alert(klv::ui::Key::MouseLeft);
  Notes.AddSortOrder(NOTES.KeyEntityID);
  Notes.AddRange("NOTE:FileName", Value("APInvB"));
  Notes.AddRange("NOTE:EntityID", klv::rt::ref(InvoiceIdText));
  Notes.AddResetField(klv::rt::ref(InvoiceIdText));
  Notes.AddField([] { return Value(NoteTagged(NOTE.RecordID) ? "*" : ""); });
  Notes.AddField("NOTE:Date");
  Notes.AddField("NOTE:Heading");
  Notes.AddField([] { return Value(NOTE.Note.str().substr(0, 255)); });
  w.add(ControlKind::Button, "?SENDTO:3", "Send List Contents To...", &notesTab);
  Notes.SendToControl = "?SENDTO:3";
  Notes.SendToProcedure = [this] {
    SendList(Notes, w_.control("?LIST:2"),
             "Notes for Invoice " + clip(APIB.InvoiceNo) + " from Vendor (" + std::to_string(APIB.VendorID) + ") " +
                 clip(LocalVendorName),
             "\\Brintacor\\AP Trade Invoice Notes");
  };
  w.add(ControlKind::Button, "?PRINTNOTES", "Print", &notesTab);
  w.add(ControlKind::Button, "?INSERT", "&Add", &notesTab);
  w.add(ControlKind::Button, "?CHANGE:4", "&Change", &notesTab);
  w.add(ControlKind::Button, "?DELETE", "&Delete", &notesTab);
  w.add(ControlKind::Button, "?DASTAG", "&Tag", &notesTab);
  w.add(ControlKind::Button, "?DASTAGALL", "Tag &all", &notesTab);
  w.add(ControlKind::Button, "?DASUNTAGALL", "&Untag all", &notesTab);
  if (!view) {
    Notes.InsertControl = "?INSERT";
    Notes.ChangeControl = "?CHANGE:4";
    Notes.DeleteControl = "?DELETE";
  }
  Notes.UpdateNumber = 8;

  for (auto* b : std::initializer_list<klv::abc::BrowseClass*>{&POLines, &Lines, &Attachments, &Notes}) {
    b->GreenBarColour = GLO::ListBoxGreenBar;
    AddBrowse(*b);
  }
}

void Form::ToggleNoteTag() {
  const long row = Notes.Selected();
  if (row == 0) return;
  Notes.SelectRow(row);
  if (NoteTagged(NOTE.RecordID)) {
    TAGQUE2.del();
  } else {
    TAGQUE2.buf.TAGID = NOTE.RecordID;
    TAGQUE2.add(klv::rt::by(&TagRow::TAGID));
  }
  Notes.ResetQueue(true);
}

void Form::TagAllNotes() {
  klv::ui::WaitCursor busy;
  TAGQUE2.free();
  {
    const klv::abc::BufferGuard keep(NOTE);
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = InvoiceIdText;
    if (NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID) == 0)
      while (NOTES.next() == 0 && clip(NOTE.FileName) == "APInvB" && clip(NOTE.EntityID) == clip(InvoiceIdText)) {
        TAGQUE2.buf.TAGID = NOTE.RecordID;
        TAGQUE2.add(klv::rt::by(&TagRow::TAGID));
      }
  }
  const long row = Notes.Selected();
  Notes.ResetSort(true);
  if (row) Notes.SelectRow(row);
}

void Form::UntagAllNotes() {
  klv::ui::WaitCursor busy;
  TAGQUE2.free();
  const long row = Notes.Selected();
  Notes.ResetSort(true);
  if (row) Notes.SelectRow(row);
}

}  // namespace klvap::invoice_form
