// The trade invoice form's totals and the spreads of the header's sales tax, PST and
// shipping over the lines (the purchase order's lines while the invoice reconciles one).
// Each spread gives the qualifying lines their share in proportion to their amounts,
// rounded half away from zero to the cent, the last qualifying line the remainder, so the
// shares add up to the header amount.
#include <string>
#include <vector>

#include "klvap/invoices/CalcDiscountExpires.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoice_form {

using namespace klvdata;
using klv::rt::Dec;
using klv::ui::MessageIcon;

namespace {

// Totals an invoice from its lines and spreads header amounts back over them. The three public
// spreads share one routine, RunSpread: this value picks the header field in APIB, the share field
// of a line and the lines that qualify, and invoices::ReconcilePO decides between the purchase
// order's lines and the invoice's own. Changed lines are written to their file at once, while the
// header amounts change only in the APIB buffer.
enum class Spread { SalesTax, Shipping, PST };

// Reads through the global buffer APDB and leaves it moved, so a caller that still needs the line
// held there must guard the buffer first. An invoice without lines gives an empty list.
std::vector<APDETB_Record> InvoiceLines(klv::rt::ULong invoice) {
  std::vector<APDETB_Record> rows;
  APDETB.clear();
  APDB.InvoiceID = invoice;
  if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0)
    while (APDETB.next() == 0 && APDB.InvoiceID == invoice) rows.push_back(APDB);
  return rows;
}

std::vector<PODETAIL_Record> OrderLines(klv::rt::ULong po) {
  std::vector<PODETAIL_Record> rows;
  PODETAIL.clear();
  POD.POID = static_cast<klv::rt::Long>(po);
  if (PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) == 0)
    while (PODETAIL.next() == 0 && POD.POID == static_cast<klv::rt::Long>(po)) rows.push_back(POD);
  return rows;
}

// The record is fetched by its ID first because put() writes back the record last read; the whole
// copy then replaces it. A failure is shown and the caller goes on with its next line.
void SaveLine(const APDETB_Record& r) {
  APDETB.clear();
  APDB.DetailID = r.DetailID;
  int rc = APDETB.get(APDETB.KeyDetailID);
  if (rc == 0) {
    APDB = r;
    rc = APDETB.put();
  }
  if (rc != 0) klv::ui::message(klv::db::error() + " Saving APDetB");
}

void SaveOrderLine(const PODETAIL_Record& r) {
  PODETAIL.clear();
  POD.DetailID = r.DetailID;
  int rc = PODETAIL.get(PODETAIL.KeyDetailID);
  if (rc == 0) {
    POD = r;
    rc = PODETAIL.put();
  }
  if (rc != 0) klv::ui::message(klv::db::error() + " Saving PODetail");
}

}  // namespace

// The line total: its amount, shipping share and tax share (under GST/PST its PST share:
// the GST stays on the header).
static Dec LineTotal(const APDETB_Record& r) {
  return r.Amount + r.FreightAmount + (Form::UsesGSTPST() ? Dec(r.PSTAmount) : Dec(r.TaxAmount));
}
// All the shares count here whichever tax scheme is in use, so a spread has to clear a share that
// no longer applies or the total would keep it.
static Dec OrderLineTotal(const PODETAIL_Record& r) {
  return r.PreTaxThisInvoice + r.TaxThisInvoice + r.PSTThisInvoice + r.FreightThisInvoice;
}

// The header's taxes that the distributed amount carries.
static Dec HeaderTaxes() {
  return Form::UsesGSTPST() ? APIB.VATAXAMOUNT + APIB.PSTAMOUNT : Dec(APIB.Tax);
}

// When no percent is found for the province, PSTProvincePercent keeps its earlier value.
void Form::SetPSTProvincePercent() {
  if (auto p = invoices::ProvincePercent(klv::rt::clip(APIB.PSTPROVINCE))) PSTProvincePercent = *p;
}

void Form::RecalcAmounts() {
  if (AcceptAll) return;
  Dec sum(0);
  if (invoices::ReconcilePO) {
    for (const auto& r : OrderLines(APIB.POID)) sum += r.TotalThisInvoice;
  } else {
    const klv::abc::BufferGuard keep(APDB);
    for (const auto& r : InvoiceLines(APIB.InvoiceID)) sum += r.TotalAmount;
  }
  // Under GST/PST the line totals carry their PST; the GST is the header's.
  if (UsesGSTPST()) sum += APIB.VATAXAMOUNT;
  APIB.ApprovedAmount = sum;
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
  if (InCanada() && !invoices::ReconcilePO) w_.post(klv::ui::Event::Accepted, "?CALCTAX");
  w_.display();
}

// The percents are whole numbers of a hundred: 5 percent of a GSTTotal of 1,234.56 is 61.728, kept
// as 61.73. The GST stays on the header, and ApportionPST then works out ApprovedAmount once more
// after spreading the PST.
void Form::TakePendingTax() {
  if (InCanada()) {
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0) SYSTEMS.next();
    APIB.VATAXAMOUNT = (Dec::from_double(SYS.VATaxPercent) / 100 * GSTTotal).round(2);
    APIB.PSTAMOUNT = (PSTProvincePercent / 100 * PSTTotal).round(2);
    APIB.ApprovedAmount = APIB.PreTaxAmount + APIB.VATAXAMOUNT + APIB.PSTAMOUNT + APIB.Freight;
    w_.display();
    ApportionPST();
  } else {
    ApportionSalesTax();
  }
}

namespace {

// The spread itself over the invoice's lines or the purchase order's.
void RunSpread(Form& form, Spread kind) {
  const bool po = invoices::ReconcilePO != 0;
  // A pointer into APIB, so that resetting the amount further down changes the header itself.
  Money* header = kind == Spread::SalesTax ? &APIB.Tax : kind == Spread::Shipping ? &APIB.Freight : &APIB.PSTAMOUNT;
  klv::db::Transaction tx;
  std::vector<klv::db::File*> files;
  if (kind == Spread::PST) files = {&APDETB, &PODETAIL};
  else files = {po ? static_cast<klv::db::File*>(&PODETAIL) : static_cast<klv::db::File*>(&APDETB)};
  // If the transaction cannot be begun the spread still runs, and the commit at the end is
  // skipped.
  const bool opened = tx.begin(5, files) == 0;
  // Reading and saving the lines moves both line buffers, so what they held is put back on
  // leaving.
  const klv::abc::BufferGuard keepLine(APDB);
  const klv::abc::BufferGuard keepOrder(POD);
  const Dec h = *header;

  if (po) {
    auto rows = OrderLines(APIB.POID);
    auto share = [&](PODETAIL_Record& r) -> Money& {
      return kind == Spread::SalesTax ? r.TaxThisInvoice : kind == Spread::Shipping ? r.FreightThisInvoice : r.PSTThisInvoice;
    };
    // An order line with no quantity on this invoice takes no share. Taxable 1 bears both sales
    // tax and PST, 3 bears PST alone.
    auto qualifies = [&](const PODETAIL_Record& r) {
      if (r.QtyThisInvoice == 0) return false;
      if (kind == Spread::SalesTax) return r.Taxable == 1;
      if (kind == Spread::PST) return r.Taxable == 1 || r.Taxable == 3;
      return true;
    };
    // While reconciling, shipping falls on every order line with a quantity, so the flag is set on
    // all the lines to agree with that.
    if (kind == Spread::Shipping)
      for (auto& r : rows)
        if (r.ApplyShipping != 1) {
          r.ApplyShipping = 1;
          SaveOrderLine(r);
        }
    Dec pre(0);
    std::vector<Dec> amounts;
    std::vector<bool> q;
    for (const auto& r : rows) {
      // The pre-tax amount takes in all lines, also those that get no share; only the spread looks
      // at the flags in q.
      pre += r.PreTaxThisInvoice;
      amounts.push_back(r.PreTaxThisInvoice);
      q.push_back(qualifies(r));
    }
    APIB.PreTaxAmount = pre;
    bool any = false;
    for (bool b : q) any = any || b;
    if (h != 0 && any) {
      // The three vectors run in step, one entry a line. A tax of 10.00 over three taxable lines
      // of equal amount gives 3.33, 3.33 and 3.34, the last taking the odd cent.
      const auto shares = invoices::SpreadShares(amounts, q, h);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kind == Spread::PST && rows[i].QtyThisInvoice == 0) continue;
        // A line that does not qualify is written only if it still holds a share from an earlier
        // spread, which is then cleared to 0.
        if (!q[i] && share(rows[i]) == 0) continue;
        share(rows[i]) = q[i] ? shares[i] : Dec(0);
        rows[i].TotalThisInvoice = OrderLineTotal(rows[i]);
        SaveOrderLine(rows[i]);
      }
    } else {
      // With an amount but no line to bear it, the header is reset to 0 after the message;
      // otherwise header and lines would disagree. An amount already 0 comes here without a
      // message.
      if (h != 0) {
        const char* text = kind == Spread::SalesTax   ? "No Taxable Line Items Exist,|Tax will be reset to 0."
                           : kind == Spread::Shipping ? "No line items are subject to shipping,|Shipping Amount will be reset to 0."
                                                      : "No PST Taxable Line Items Exist,|PST Tax will be reset to 0.";
        const char* title = kind == Spread::Shipping ? "No Line Items Subject to Shipping" : "No Taxable Line Items";
        klv::ui::message(text, title, MessageIcon::Information);
        *header = 0;
      }
      // Shares left from an earlier spread are taken off and the line totals made again; lines
      // already at 0 are not written.
      for (auto& r : rows) {
        if (kind == Spread::PST && r.QtyThisInvoice == 0) continue;
        if (share(r) == 0) continue;
        share(r) = 0;
        r.TotalThisInvoice = OrderLineTotal(r);
        SaveOrderLine(r);
      }
    }
  } else {
    auto rows = InvoiceLines(APIB.InvoiceID);
    auto share = [&](APDETB_Record& r) -> Money& {
      return kind == Spread::SalesTax ? r.TaxAmount : kind == Spread::Shipping ? r.FreightAmount : r.PSTAmount;
    };
    // On the invoice's own lines shipping follows each line's APPLYSHIPPING flag, which is read
    // here and not set.
    auto qualifies = [&](const APDETB_Record& r) {
      if (kind == Spread::SalesTax) return r.Taxable == 1;
      if (kind == Spread::PST) return r.Taxable == 1 || r.Taxable == 3;
      return r.APPLYSHIPPING == 1;
    };
    Dec pre(0);
    std::vector<Dec> amounts;
    std::vector<bool> q;
    bool any = false;
    for (const auto& r : rows) {
      pre += r.Amount;
      amounts.push_back(r.Amount);
      q.push_back(qualifies(r));
      any = any || q.back();
    }
    // A header amount of 0 leaves PreTaxAmount as it stood.
    if (h != 0) APIB.PreTaxAmount = pre;
    if (h != 0 && any) {
      const auto shares = invoices::SpreadShares(amounts, q, h);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!q[i] && share(rows[i]) == 0) continue;
        share(rows[i]) = q[i] ? shares[i] : Dec(0);
        rows[i].TotalAmount = LineTotal(rows[i]);
        SaveLine(rows[i]);
      }
    } else {
      if (h != 0) {
        const char* text = kind == Spread::SalesTax ? "No Taxable Line Items Exist,|Tax will be reset to zero."
                           : kind == Spread::Shipping
                               ? "None of the line items is subject to shipping charges,|Shipping amount will be reset to zero."
                               : "No PST Taxable Line Items Exist,|PST Tax will be reset to zero.";
        const char* title = kind == Spread::Shipping ? "No Line Items Found" : "No Taxable Line Items";
        klv::ui::message(text, title, MessageIcon::Information);
        *header = 0;
      }
      for (auto& r : rows) {
        if (share(r) == 0) continue;
        share(r) = 0;
        r.TotalAmount = LineTotal(r);
        SaveLine(r);
      }
    }
  }
  // Comes after the branches because they may have changed PreTaxAmount or reset the header
  // amount: 100.00 before tax, 5.00 tax and 10.00 freight approve 115.00.
  APIB.ApprovedAmount = APIB.PreTaxAmount + HeaderTaxes() + APIB.Freight;
  form.InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
  if (po) form.POLines.ResetQueue(true);
  else form.Lines.ResetQueue(true);
  if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
  form.w_.display();
}

}  // namespace

void Form::ApportionSalesTax() { RunSpread(*this, Spread::SalesTax); }
void Form::ApportionShipping() { RunSpread(*this, Spread::Shipping); }
void Form::ApportionPST() { RunSpread(*this, Spread::PST); }

}  // namespace klvap::invoice_form
