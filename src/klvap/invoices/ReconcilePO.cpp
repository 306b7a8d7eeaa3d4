// The trade invoice form billing one purchase order: choosing the order by number or with
// the picker, its checks, the switch to another order (ClearPOReconciliation), loading the
// order into the invoice (GetPOInfo), "Mark as Fully Received" (Mark100Percent), and the
// hand-off of one order line to its reconciliation form.
#include <algorithm>
#include <string>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/invoices/UpdatePODetailText.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoice_form {

using namespace klvap::window_names;
using klv::rt::Dec;

namespace {

bool Billing(const PODETAIL_Record& l) {
  return l.QtyThisInvoice != 0 || l.PriceThisInvoice != 0 || l.PreTaxThisInvoice != 0 || l.TaxThisInvoice != 0 ||
         l.TotalThisInvoice != 0;
}

// Takes the values being billed off a line (also its PST and shipping share, which would
// otherwise ride along on the order's next invoice).
void ClearBilled(PODETAIL_Record& l) {
  l.QtyThisInvoice = 0;
  l.PriceThisInvoice = 0;
  l.PreTaxThisInvoice = 0;
  l.TaxThisInvoice = 0;
  l.TotalThisInvoice = 0;
  l.PSTThisInvoice = 0;
  l.FreightThisInvoice = 0;
}

std::vector<PODETAIL_Record> OrderLines(klv::rt::Long po) {
  const klv::abc::BufferGuard keep(POD);
  std::vector<PODETAIL_Record> lines;
  PODETAIL.clear();
  POD.POID = po;
  if (PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) == 0)
    while (PODETAIL.next() == 0 && POD.POID == po) lines.push_back(POD);
  return lines;
}

// Another unposted invoice reconciling the order.
bool OtherInvoiceBills(klv::rt::Long po, klv::rt::ULong self) {
  const klv::abc::BufferGuard keep(APIB1);
  APIBALIAS.clear();
  if (APIBALIAS.set(APIBALIAS.KeyInvoiceID) != 0) return false;
  while (APIBALIAS.next() == 0)
    if (static_cast<klv::rt::Long>(APIB1.POID) == po && APIB1.InvoiceID != self) return true;
  return false;
}

// The quantity of a line that other invoices still to be posted bill.
Dec BilledElsewhere(klv::rt::Long line, klv::rt::ULong self) {
  const klv::abc::BufferGuard keepPOR(POR);
  const klv::abc::BufferGuard keepAlias(APIB1);
  const klv::abc::BufferGuard keepAPI(API);
  Dec q(0);
  POREC.clear();
  POR.DetailID = static_cast<klv::rt::ULong>(line);
  if (POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) == 0)
    while (POREC.next() == 0 && POR.DetailID == static_cast<klv::rt::ULong>(line)) {
      if (POR.InvoiceID == 0 || POR.InvoiceID == self) continue;
      APIBALIAS.clear();
      APIB1.InvoiceID = POR.InvoiceID;
      bool pending = APIBALIAS.get(APIBALIAS.KeyInvoiceID) == 0;
      if (!pending) {
        APINV.clear();
        API.InvoiceID = POR.InvoiceID;
        pending = APINV.get(APINV.KeyInvoiceID) == 0 && API.Posted == 0;
      }
      if (pending) q += POR.QtyReconciled;
    }
  return q;
}

// Ordered less invoiced less what the unposted invoices bill (the list's "Not Rec'd").
Dec QtyNotReceivedOf(const PODETAIL_Record& l) {
  const klv::abc::BufferGuard keepPOR(POR);
  const klv::abc::BufferGuard keepAlias(APIB1);
  Dec q = l.QtyOrdered - l.QtyInvoiced;
  POREC.clear();
  POR.DetailID = static_cast<klv::rt::ULong>(l.DetailID);
  if (POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) == 0)
    while (POREC.next() == 0 && POR.DetailID == static_cast<klv::rt::ULong>(l.DetailID)) {
      APIBALIAS.clear();
      APIB1.InvoiceID = POR.InvoiceID;
      if (APIBALIAS.get(APIBALIAS.KeyInvoiceID) == 0) q -= POR.QtyReconciled;
    }
  return q;
}

std::string SwitchQuestion(const Form& form) {
  return "Only one purchase order can be reconciled per invoice.|If you wish to change to a different purchase order "
         "at|this time, all reconciliations between this invoice and|Purchase Order Number " +
         clip(form.SavedPONumber) + " will be deleted.||Are you sure you " + "wish to proceed?";
}

// A chosen order refused: nothing of it stays on the invoice.
void Refuse(Form& form, bool forgetPrevious) {
  APIB.PurchaseOrderID = "";
  APIB.POID = 0;
  if (forgetPrevious) {
    form.SavedPOID = 0;
    form.SavedPONumber = "";
  }
  form.w_.display();
  form.w_.select("?APIB:PURCHASEORDERID:2");
}

bool RefuseCommitment(Form& form) {
  if (POM.SubCommitment != 1) return false;
  klv::ui::message("The record you selected is a Subcontract Commitment|record. Please select a standard Purchase "
                   "Order record.",
                   "Wrong Record Type Selected", MessageIcon::Information);
  Refuse(form, false);
  return true;
}

// The checks of the order in POM: false when it was refused.
bool CheckChosen(Form& form) {
  if (POM.Reconciled == 2) {
    Beep();
    klv::ui::message("This purchase order has already been fully reconciled.|Please select another purchase order.",
                     "PO Already Reconciled", MessageIcon::Exclamation);
    Refuse(form, true);
    return false;
  }
  // Asked before anything on the order is touched: what another open invoice bills on
  // the lines stays.
  const bool other = OtherInvoiceBills(POM.POID, APIB.InvoiceID);
  if (other && klv::ui::message("This purchase order is currently being reconciled|by another invoice.  You may wish to "
                                "post that invoice|before continuing to reconcile this purchase order.||Are you "
                                "certain you wish to reconcile this purchase order|at this time?",
                                "Reconcile Purchase Order?", MessageIcon::Question, "&Yes|&No", 2) != 1) {
    Refuse(form, true);
    return false;
  }
  if (!other) {
    // Values left on the lines by an invoice that was abandoned.
    klv::db::Transaction tx;
    const bool opened = tx.begin(5, {&PODETAIL}) == 0;
    for (auto l : OrderLines(POM.POID)) {
      if (!Billing(l)) continue;
      ClearBilled(l);
      SaveOrderLine(l);
    }
    if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
  }
  return true;
}

bool ReadOrderByNumber(const std::string& number) {
  POMASTER.clear();
  POM.PONumber = number;
  return POMASTER.get(POMASTER.KeyPONumber) == 0;
}

bool ReadOrder(klv::rt::Long id) {
  POMASTER.clear();
  POM.POID = id;
  return POMASTER.get(POMASTER.KeyPOID) == 0;
}

void Chosen(Form& form) {
  form.SavedPOID = APIB.POID;
  form.SavedPONumber = APIB.PurchaseOrderID.str().substr(0, 12);
}

}  // namespace

void SaveOrderLine(const PODETAIL_Record& l) {
  const klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.DetailID = l.DetailID;
  int rc = PODETAIL.get(PODETAIL.KeyDetailID);
  if (rc == 0) {
    POD = l;
    rc = PODETAIL.put();
  }
  if (rc != 0) klv::ui::message(klv::db::error() + " Saving PODetail");
}

void TakePONumber(Form& form) {
  auto& w = form.w_;
  if (form.AcceptAll) return;
  const std::string number = clip(APIB.PurchaseOrderID);
  if (!ReadOrderByNumber(number)) {
    w.post(Event::Accepted, "?CALLLOOKUP:4");
    return;
  }
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  if (RefuseCommitment(form)) return;
  if (number != clip(form.SavedPONumber) && !clip(form.SavedPONumber).empty()) {
    Beep();
    if (klv::ui::message(SwitchQuestion(form), "Switch to Different Purchase Order?", MessageIcon::Question,
                         "&Yes|&No") != 1) {
      APIB.PurchaseOrderID = form.SavedPONumber;
      APIB.POID = form.SavedPOID;
      w.display();
      w.select("?APIB:PURCHASEORDERID:2");
      return;
    }
  }
  if (APIB.POID != 0) {
    ReadOrder(static_cast<klv::rt::Long>(APIB.POID));
    if (!CheckChosen(form)) return;
  }
  if (form.SavedPOID != 0) ClearPOReconciliation(form);
  if (!ReadOrderByNumber(number)) return;
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  GetPOInfo(form);
  Chosen(form);
}

klv::abc::Level TakePOLookupFirst(Form& form) {
  if (form.AcceptAll || clip(form.SavedPONumber).empty()) return Level::Benign;
  Beep();
  if (klv::ui::message(SwitchQuestion(form), "Switch to Different PO?", MessageIcon::Question, "&Yes|&No") != 1) {
    APIB.PurchaseOrderID = form.SavedPONumber;
    APIB.POID = form.SavedPOID;
    form.w_.display();
    return Level::Notify;
  }
  return Level::Benign;
}

void TakePOLookupSecond(Form& form) {
  if (form.AcceptAll) return;
  form.Update();
  GLOBALREQUEST = SelectRecord;
  REPORTFILTER = "PO";
  OpenLinked("BrowsePOMaster", "The purchase order browse");
  REPORTFILTER = "";
  if (DECIMALVARIABLE.to_string() == "99.99") return;  // nothing chosen
  if (!ReadOrder(static_cast<klv::rt::Long>(DECIMALVARIABLE.to_double()))) return;
  APIB.PurchaseOrderID = POM.PONumber;
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  form.w_.display();
  if (RefuseCommitment(form)) return;
  if (!CheckChosen(form)) return;
  if (form.SavedPOID != 0) ClearPOReconciliation(form);
  ReadOrder(static_cast<klv::rt::Long>(APIB.POID));
  GetPOInfo(form);
  Chosen(form);
}

void ClearPOReconciliation(Form& form) {
  form.Mark100Percent = 0;
  {
    klv::db::Transaction tx;
    const bool opened = tx.begin(5, {&PODETAIL, &POREC}) == 0;
    const klv::abc::BufferGuard keepPOR(POR);
    for (auto l : OrderLines(static_cast<klv::rt::Long>(form.SavedPOID))) {
      if (!Billing(l)) continue;
      ClearBilled(l);
      SaveOrderLine(l);
      POREC.clear();
      POR.DetailID = static_cast<klv::rt::ULong>(l.DetailID);
      POR.InvoiceID = APIB.InvoiceID;
      if (POREC.get(POREC.KeyInvoiceDetail) == 0 && POREC.remove() != 0)
        klv::ui::message(klv::db::error() + " Deleting PORec");
    }
    if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
  }
  APIB.ApprovedAmount = 0;
  APIB.Tax = 0;
  APIB.NotApproved = 0;
  APIB.VATAXAMOUNT = 0;
  APIB.PSTAMOUNT = 0;
  APIB.Freight = 0;
  form.InvoiceTotal = 0;
  form.w_.display();
  form.SavedPOID = 0;
}

void GetPOInfo(Form& form) {
  auto& w = form.w_;
  bool inventory = false, serialized = false;
  {
    klv::db::Transaction tx;
    const bool opened = tx.begin(5, {&PODETAIL}) == 0;
    const klv::abc::BufferGuard keepItem(INM);
    for (auto l : OrderLines(POM.POID)) {
      if (clip(l.DetailType) == "Inventory") inventory = true;
      INMASTER.clear();
      INM.ItemID = l.ItemID;
      if (!clip(l.ItemID).empty() && INMASTER.get(INMASTER.KeyItemID) == 0 && INM.Serialized) serialized = true;
      if (l.PriceThisInvoice != l.UnitPrice) {
        l.PriceThisInvoice = l.UnitPrice;
        SaveOrderLine(l);
      }
    }
    if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
  }
  form.POHasInventory = inventory;
  // The box is not offered for serial-numbered goods: the list takes its place.
  auto& box = w.control("?MARK100PERCENT");
  auto& list = w.control("?LIST");
  const int bottom = list.y + list.height;
  box.hidden = serialized;
  list.y = serialized ? box.y : box.y + 12;
  list.height = bottom - list.y;
  APIB.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  form.EnteredVendor = std::to_string(POM.VendorID);
  APIB.JobID = POM.DefaultJob;
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  APIB.Terms = POM.Terms.str().substr(0, 15);
  APIB.Tax = POM.TaxAmount;
  APIB.Freight = POM.FreightAmount;
  form.RetrieveVendorDefaults();
  form.POLines.ResetQueue(true);
  w.display();
}

void Mark100Percent(Form& form) {
  auto& w = form.w_;
  if (form.AcceptAll) return;
  if (!ReadOrder(static_cast<klv::rt::Long>(APIB.POID))) return;
  const bool canada = Form::InCanada();
  Dec remainingTax = POM.TaxAmount;
  Dec remainingShipping = APIB.Freight;
  const Dec rate = POM.PreTaxAmount == 0 ? Dec(0) : Dec(APIB.Freight) / Dec(POM.PreTaxAmount);
  Dec remainingPST = POM.OtherCharges;
  const Dec taxRate = Dec::from_double(POM.TaxRate);
  APIB.Tax = 0;
  APIB.ApprovedAmount = 0;
  APIB.VATAXAMOUNT = POM.DiscountAmount;
  APIB.PSTAMOUNT = 0;
  w.display();
  klv::db::Transaction tx;
  const bool opened = tx.begin(5, {&PODETAIL}) == 0;
  const klv::abc::BufferGuard keepItem(INM);
  const auto lines = OrderLines(POM.POID);
  for (auto l : lines) {
    if (l.QtyOrdered - l.QtyInvoiced == 0) continue;
    if (!form.Mark100Percent) {
      if (canada) APIB.ApprovedAmount -= APIB.VATAXAMOUNT + APIB.PSTAMOUNT;
      else APIB.ApprovedAmount -= APIB.Tax;
      APIB.Tax = 0;
      APIB.VATAXAMOUNT = 0;
      APIB.PSTAMOUNT = 0;
      l.QtyThisInvoice = 0;
      l.TaxThisInvoice = 0;
      l.PSTThisInvoice = 0;
      l.PreTaxThisInvoice = 0;
      l.TotalThisInvoice = 0;
      SaveOrderLine(l);
      continue;
    }
    const Dec qty = l.QtyOrdered - l.QtyInvoiced - BilledElsewhere(l.DetailID, APIB.InvoiceID);
    l.QtyThisInvoice = qty;
    l.PriceThisInvoice = l.UnitPrice;
    l.PreTaxThisInvoice = (qty * Dec::from_double(l.UnitPrice)).round(2);
    const Dec pre = l.PreTaxThisInvoice;
    if (!canada) {
      Dec tax(0);
      if (l.Taxable != 0) {
        tax = std::min((pre * taxRate / 100).round(2), remainingTax);
        remainingTax -= tax;
        APIB.Tax += tax;
      }
      l.TaxThisInvoice = tax;
    } else {
      if (l.Taxable == 1 || l.Taxable == 3) {
        const Dec pst = std::min((pre * Dec(form.PSTProvincePercent) / 100).round(2), remainingPST);
        l.PSTThisInvoice = pst;
        remainingPST -= pst;
        APIB.PSTAMOUNT += pst;
      }
      APIB.Tax += l.TaxThisInvoice;
    }
    l.ApplyShipping = 1;
    if (APIB.Freight != 0) {
      const Dec share = std::min((pre * rate).round(2), remainingShipping);
      l.FreightThisInvoice = share;
      remainingShipping -= share;
    }
    l.TotalThisInvoice = pre + l.TaxThisInvoice + l.FreightThisInvoice;
    if (clip(l.DetailType) == "Inventory") {
      INMASTER.clear();
      INM.ItemID = l.ItemID;
      if (INMASTER.get(INMASTER.KeyItemID) == 0 && !clip(INM.DefaultLocationID).empty() && clip(l.LocationID).empty()) {
        l.LocationID = INM.DefaultLocationID;
        if (!clip(INM.DefaultBinID).empty() && clip(l.BinID).empty()) l.BinID = INM.DefaultBinID;
      }
    }
    SaveOrderLine(l);
    APIB.ApprovedAmount += l.TotalThisInvoice;
  }
  if (form.Mark100Percent) {
    // What the rounding left goes to the first line that carries the tax.
    if (!canada && remainingTax > 0) {
      for (auto l : OrderLines(POM.POID))
        if (l.Taxable != 0) {
          l.TaxThisInvoice += remainingTax;
          l.TotalThisInvoice += remainingTax;
          SaveOrderLine(l);
          APIB.Tax += remainingTax;
          APIB.ApprovedAmount += remainingTax;
          break;
        }
      remainingTax = 0;
    } else if (canada && remainingPST > 0) {
      for (auto l : OrderLines(POM.POID))
        if (l.Taxable == 1 || l.Taxable == 3) {
          l.PSTThisInvoice += remainingPST;
          l.TotalThisInvoice += remainingPST;
          SaveOrderLine(l);
          APIB.ApprovedAmount += remainingPST;
          APIB.PSTAMOUNT += remainingPST;
          break;
        }
    }
  }
  w.display();
  if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
  w.post(Event::Accepted, canada ? "?APIB:PSTAMOUNT" : "?APIB:TAX");
  form.Reset(true);
}

klv::abc::Level TakePOLineChange(Form& form) {
  if (!form.POLines.TakeNewSelection()) return Level::Notify;
  if (POD.TextFlag == 1) {
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePODetailText();
    if (GLOBALRESPONSE == RequestCompleted) form.POLines.ResetFromFile();
    return Level::Notify;
  }
  // The highlighted line stays in the buffer on every way out.
  const klv::abc::BufferGuard keep(POD);
  const PODETAIL_Record& line = keep.Kept();
  ReadOrder(static_cast<klv::rt::Long>(APIB.POID));
  if (POM.Reconciled == 0 && !Form::InCanada() && line.Taxable != 0) {
    Dec remaining = POM.TaxAmount;
    bool everyOtherBills = true;
    for (const auto& l : OrderLines(POM.POID)) {
      if (l.DetailID == line.DetailID || l.Taxable == 0) continue;
      remaining -= l.TaxThisInvoice;
      if (l.TaxThisInvoice == 0) everyOtherBills = false;
    }
    invoices::MOD::RemainingPOTax = everyOtherBills ? remaining : Dec(0);
  }
  if (QtyNotReceivedOf(line) == 0 && line.QtyThisInvoice == 0) {
    klv::ui::message("This line item has already been fully reconciled.", "Cannot Reconcile", MessageIcon::Information);
    return Level::Notify;
  }
  invoices::MOD::RecalcPending = 1;
  form.Mark100Percent = 0;
  return Level::Benign;
}

}  // namespace klvap::invoice_form
