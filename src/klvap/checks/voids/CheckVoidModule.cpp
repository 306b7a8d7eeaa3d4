// The check voids' module state and shared reads: the queue of checks being voided, the
// void batch number, a check's payments and ledger amount, and the check that the void's
// periods are open.
#include "klvap/checks/voids/CheckVoidModule.hpp"

#include <algorithm>
#include <cstdint>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"

namespace klvap::checkvoids {

using namespace klvdata;

// Keeps the queue of checks being voided and the void batch number, and reads payments, ledger
// rows and fiscal periods for the void form and the posting. The queue and the number are static
// locals returned by reference, so all callers share one copy that lasts as long as the process.
// The queue shows APVOID as it stood at the last BuildVoidingQueue, which has to run before
// BeingVoided can give a current answer.
klv::rt::Queue<VoidingRow>& VoidingQueue() {
  static klv::rt::Queue<VoidingRow> queue;
  return queue;
}

klv::rt::UShort& VoidBatchNumber() {
  static klv::rt::UShort batch = 0;
  return batch;
}

// Scans the queue for a row in which all four values match. Only the queue's texts are clipped, so
// the caller must pass check and account without trailing blanks, and apipid as 0 unless the check
// is a card payment.
bool BeingVoided(klv::rt::ULong vendor, const std::string& check, const std::string& account, klv::rt::ULong apipid) {
  for (const VoidingRow& r : VoidingQueue())
    if (r.VQVendor == vendor && r.VQCheckNo.clipped() == check && r.VQCheckingAccount.clipped() == account &&
        r.VQAPIPID == apipid)
      return true;
  return false;
}

void BuildVoidingQueue() {
  auto& q = VoidingQueue();
  // Emptied first, so repeated builds do not pile up duplicates. As an example, a "Card" void with
  // APIPID 57 is stored with 57, while check 1042 is stored with 0.
  q.free();
  for (const auto& v : klv::db::rows(APVOID, APVOID.KeyPosted, 0)) {
    q.clear();
    q.buf.VQVendor = v.VendorID;
    q.buf.VQCheckNo = v.CheckNumber.str();
    q.buf.VQCheckingAccount = v.CheckingAccount.str();
    // A card payment is told apart by its payment; every other check by its number.
    q.buf.VQAPIPID = v.CheckNumber.clipped() == "Card" ? v.APIPID : 0;
    q.add();
  }
}

CheckPayments ReadCheckPayments(klv::rt::ULong vendor, klv::rt::ULong gltid) {
  const klv::abc::BufferGuard keep_payment(APIP);
  const klv::abc::BufferGuard keep_invoice(API);
  CheckPayments out;
  std::vector<APINVPMT_Record> payments;
  // The posted payments are gathered first, and the invoices are looked up in a second pass;
  // unposted payments count for nothing.
  for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyGLTID, static_cast<klv::rt::Long>(gltid)))
    if (p.Posted != 0) payments.push_back(p);
  for (const APINVPMT_Record& p : payments) {
    const std::int64_t a = p.AmountPaid.units() + p.RetentionPaid.units();
    auto it = std::find_if(out.invoices.begin(), out.invoices.end(),
                           [&](const PaidInvoice& i) { return i.invoice == static_cast<klv::rt::ULong>(p.InvoiceID); });
    // A further payment on an invoice already listed only adds to its sum and to the net; the
    // vendor was checked when the invoice was first added.
    if (it != out.invoices.end()) {
      it->paid.set_units(it->paid.units() + a);
      out.net.set_units(out.net.units() + a);
      continue;
    }
    APINV.clear();
    API.InvoiceID = p.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;  // an invoice no longer on file counts for nothing
    if (static_cast<klv::rt::ULong>(API.VendorID) != vendor) continue;
    // Sums are in hundredths. Paid 95.00 with 5.00 discount on an approved 100.00 gives 9500 + 500
    // = 10000, so the invoice is settled; without the discount 9500 differs and the check is
    // marked partial. An invoice of type "R" marks it in either case.
    if (a + p.DiscountTaken.units() != API.ApprovedAmount.units() || API.Type.clipped() == "R")
      out.partial = true;
    PaidInvoice row;
    row.invoice = static_cast<klv::rt::ULong>(API.InvoiceID);
    row.number = API.InvoiceNo.clipped().substr(0, 20);
    row.description = API.Description.clipped().substr(0, 35);
    row.paid.set_units(a);
    out.invoices.push_back(row);
    out.net.set_units(out.net.units() + a);
  }
  std::stable_sort(out.invoices.begin(), out.invoices.end(),
                   [](const PaidInvoice& x, const PaidInvoice& y) { return x.invoice < y.invoice; });
  return out;
}

// Uses no buffer guard, because the row found is left in GLT for the caller; on failure GLT is
// left blank. A credit of 250.00 returns 250.00, a debit of 250.00 returns -250.00.
klv::rt::Decimal<15, 2> LedgerAmount(klv::rt::ULong gltid) {
  GLTRANS.clear();
  GLT.RecordID = gltid;
  if (gltid == 0 || GLTRANS.get(GLTRANS.KeyRecordID) != 0) {
    GLTRANS.clear();
    return klv::rt::Decimal<15, 2>{};
  }
  klv::rt::Decimal<15, 2> amount;
  amount.set_units(GLT.DebitCredit.clipped() == "C" ? GLT.Amount.units() : -GLT.Amount.units());
  return amount;
}

namespace {

// The period exists and is not open.
bool Closed(klv::rt::Long period) {
  const klv::abc::BufferGuard keep(GLF);
  GLFISCAL.clear();
  GLF.FiscalPeriod = static_cast<klv::rt::Short>(period);
  // A period not on file makes the lookup fail and so gives false; any status other than "O"
  // counts as closed.
  return GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) == 0 && GLF.Status.clipped() != "O";
}

}  // namespace

void CheckVoidPeriodsOpen() {
  // Blanked first, so a "!" from an earlier run cannot carry over.
  BADTYPE = "";
  const std::vector<APVOID_Record> voids = klv::db::rows(APVOID, APVOID.KeyPosted, 0);
  const klv::abc::BufferGuard keep_payment(APIP);
  const klv::abc::BufferGuard keep_invoice(API);
  for (const APVOID_Record& v : voids) {
    APINVPMT.clear();
    APIP.GLTID = static_cast<klv::rt::Long>(v.GLTID);
    // Positioning may land on a later key: with no payment for ledger row 500, the next one read
    // may belong to 512, so the id is compared before the payment is used.
    if (APINVPMT.set(APINVPMT.KeyGLTID, APINVPMT.KeyGLTID) != 0 || APINVPMT.next() != 0 ||
        static_cast<klv::rt::ULong>(APIP.GLTID) != v.GLTID)
      continue;  // no payment to examine: the posting controller tests the void itself
    if (Closed(APIP.FiscalPeriod)) {
      BADTYPE = "!";
      return;
    }
    const std::string method = v.VoidMethod.clipped();
    // Other methods are tested on the payment's period alone; 'V' and 'B' also need the period the
    // invoice was posted in. The first closed period ends the whole check.
    if (method != "V" && method != "B") continue;
    APINV.clear();
    API.InvoiceID = APIP.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) == 0 && Closed(API.FPPosted)) {
      BADTYPE = "!";
      return;
    }
  }
}

}  // namespace klvap::checkvoids
