// The invoice void module's shared rules: amounts as dollars for the messages, whether an
// invoice is untouched, why an invoice cannot be tagged, and the flag of invoices in closed
// periods.
#include "klvap/checks/voids/InvoiceVoidModule.hpp"

#include "klvdata/files/GLFISCAL.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"

namespace klvap::checks::invoice_voids {

using namespace klvdata;

klv::rt::UShort APBatchID = 0;
klv::rt::Byte PlaceCopyInBatch = 0;
klv::rt::Byte ProceedFlag = 0;

namespace {

// An amount as "$1,234.56", without surrounding blanks: in full, with its thousands
// separators at every size an amount can have (the picture holds 13 digits with them).
std::string Dollars(const klv::rt::Dec& amount) { return klv::rt::format_text(klv::rt::Value(amount), "@n$-22.2"); }

}  // namespace

bool Untouched(const APINV_Record& invoice) {
  return invoice.Payments.is_zero() && invoice.PendingPayments.is_zero() &&
         invoice.RetentionBillingsApplied.is_zero() && invoice.RetentionToBePosted.is_zero();
}

std::string TagRefusal(const APINV_Record& invoice) {
  struct Reason {
    klv::rt::Dec amount;
    const char* sentence;
    const char* tail;
  };
  const Reason reasons[] = {
      {invoice.Payments, "Invoices with payments applied cannot be auto-voided. ", " of payments applied."},
      {invoice.PendingPayments, "Invoices with pending payments cannot be auto-voided. ", " of pending payments."},
      {invoice.RetentionBillingsApplied, "Invoices with retention billings applied cannot be auto-voided. ",
       " of retention billings applied."},
      {invoice.RetentionToBePosted, "Invoices with retention payments to be posted cannot be auto-voided. ",
       " of retention payments to be posted."},
  };
  std::string lines;
  int count = 0;
  for (const Reason& r : reasons) {
    if (r.amount.is_zero()) continue;
    lines += "\r\n\x95  " + std::string(r.sentence) + "This invoice has " + Dollars(r.amount) + r.tail;
    ++count;
  }
  if (count == 0) return {};
  return std::string(count == 1 ? "The selected invoice cannot be auto-voided for the following reason:"
                                : "The selected invoice cannot be auto-voided for the following reasons:") +
         "\r\n" + lines;
}

std::string ClosedPeriodFlag(const std::vector<klv::rt::Long>& invoice_ids) {
  const klv::abc::BufferGuard keep_invoice(API);
  const klv::abc::BufferGuard keep_period(GLF);
  for (klv::rt::Long id : invoice_ids) {
    APINV.clear();
    API.InvoiceID = id;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(API.FPPosted);
    if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) != 0) continue;
    if (klv::rt::clip(GLF.Status) != "O") return "!";
  }
  return "";
}

}  // namespace klvap::checks::invoice_voids
