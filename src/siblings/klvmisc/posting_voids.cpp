// Types 14 and 10: invoice voids and check voids.
#include <algorithm>
#include <string>
#include <vector>

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvmisc::posting {

using namespace klvdata;

namespace {

// The operation follows the database's own message directly, so callers begin it with a blank.
// Being noreturn, it can stand as the whole failure branch.
[[noreturn]] void file_failure(std::string_view operation) {
  throw Refused(klv::db::error() + std::string(operation));
}

std::string Named(const APINV_Record& a) {
  return "Invoice " + a.InvoiceNo.clipped() + " of vendor " + std::to_string(a.VendorID);
}

// Holds the answer for postings on this thread until AgreeToCurrentPeriod sets it again. Without
// an agreement, a void from a period that is not open is refused.
thread_local bool t_current_period_agreed = false;

// The fiscal period a reversal goes into: the period of what it reverses while that is
// open; otherwise, when the person agreed in the posting's question, the current fiscal
// period.
class ReversalPeriods {
 public:
  // The void's own period wins whenever it is open, and neither the current period nor the
  // agreement is then looked at.
  Period For(long own) {
    const Period p = PeriodNumbered(own);
    if (p.found && p.open) return p;
    // The current period is read at the first void that needs it and kept for the rest of the run,
    // so all voids that fall back on it go into the same period.
    if (!read_) {
      read_ = true;
      current_ = CurrentFiscalPeriod();
    }
    if (!current_.found || !current_.open) {
      throw Refused("A period of these voids is not open, and neither is the current fiscal period. Nothing was posted.");
    }
    if (!t_current_period_agreed) {
      throw Refused("At least one of these voids belongs to a fiscal period that is not open, and its reversal was "
                    "not agreed to go into the current fiscal period " + current_.label + ". Nothing was posted.");
    }
    return current_;
  }

 private:
  bool read_ = false;
  Period current_;
};

// The lines are copied out before anything is changed, because VoidInvoice reuses the APD buffer
// and adds lines to the same file. The copies also keep the amounts as they were before the void.
std::vector<APDETAIL_Record> LinesOf(klv::rt::Long invoice) {
  std::vector<APDETAIL_Record> lines;
  APDETAIL.clear();
  APD.InvoiceID = invoice;
  if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
    while (APDETAIL.next() == 0 && APD.InvoiceID == invoice) lines.push_back(APD);
  return lines;
}

// What is still open on the invoice, in cents. With 100000 approved, 90000 paid and 10000 of
// retention billed it is 0, which the callers turn into status P.
Cents Owed(const APINV_Record& a) {
  return a.ApprovedAmount.units() - a.Payments.units() - a.DiscountTaken.units() - a.RetentionBillingsApplied.units();
}

// A voided retention payment invoice no longer bills the retention its lines released:
// each invoice it names owes that retention again (RetentionBillingsApplied down by the
// line's AmtRec, its status made again, its vendor's balance up by it), as before the
// release was posted.
void UndoRetentionRelease(const APINV_Record& a, const std::vector<APDETAIL_Record>& lines) {
  for (const APDETAIL_Record& d : lines) {
    // Only lines that name an invoice and carry an amount released retention; the others have
    // nothing to give back.
    if (d.RecInvID == 0 || d.AmtRec.units() == 0) continue;
    APINV.clear();
    API.InvoiceID = d.RecInvID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) {
      throw Refused(Named(a) + " releases the retention of invoice id " + std::to_string(d.RecInvID) +
                    ", which is not on file. Nothing was posted.");
    }
    // Taking back more than is billed would leave a negative figure, so the void stops here.
    if (API.RetentionBillingsApplied.units() < d.AmtRec.units()) {
      throw Refused(Named(a) + " releases retention that " + Named(API) +
                    " no longer shows as billed. Nothing was posted.");
    }
    // With 10000 billed and 4000 on the line, 6000 stays billed and the invoice owes 4000 more.
    // The status has to be worked out after this change, as Owed reads the new figure.
    API.RetentionBillingsApplied.set_units(API.RetentionBillingsApplied.units() - d.AmtRec.units());
    API.PayStatusFlag = Owed(API) == 0 ? "P" : "O";
    if (APINV.put() != 0) file_failure(" Saving APInv");
    MoveVendor(static_cast<klv::rt::ULong>(API.VendorID), d.AmtRec.units(), 0, 0);
  }
}

// An unposted copy of the voided invoice and its lines in batch `batch`; answers its id.
klv::rt::ULong CopyIntoBatch(const APINV_Record& a, const std::vector<APDETAIL_Record>& lines, long batch) {
  // As every writer into a batch: under the batch's lock, so that a delete or posting of the
  // batch at another station comes wholly before this copy or wholly after it. A wait past
  // 2 seconds says what it waits for.
  if (batch > 0) {
    const std::string n = std::to_string(batch);
    if (const int rc = HoldInvoiceBatchLockTelling(
            batch, BatchLockWaitSeconds, "Waiting for another station that is posting or writing batch " + n + ".");
        rc != 0) {
      throw Refused(rc == klv::db::FileLocked
                        ? "Batch " + n + " for the unposted copies is being posted or written at "
                              "another station. Nothing was posted.|Please try again when it is finished."
                        : klv::db::error() + " Locking APBatch");
    }
  }
  // The batch is looked up after the lock is held, so a batch deleted during the wait is noticed.
  // A batch number of zero or less skips the lock and is refused here.
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(batch);
  if (batch <= 0 || APBATCH.get(APBATCH.KeyBatchID) != 0) {
    throw Refused("The batch " + std::to_string(batch) + " for the unposted copies is not on file. Nothing was posted.");
  }
  APINVB.clear();
  // The copy gets an id of its own, and its lines below are tied to it by that id. Payments, void
  // marks and the posted period are not carried over, so it starts as an open, unposted invoice.
  APIB.InvoiceID = static_cast<klv::rt::ULong>(FreshInvoiceId());
  APIB.BatchNo = std::to_string(batch);
  APIB.VendorID = static_cast<klv::rt::ULong>(a.VendorID);
  APIB.EnterDate = klv::rt::today();
  APIB.Type = a.Type;
  APIB.InvoiceNo = a.InvoiceNo;
  APIB.InvoiceDate = a.InvoiceDate;
  APIB.PayStatusFlag = "O";
  APIB.DueDate = a.DueDate;
  APIB.JobID = a.JobID;
  APIB.CostCode = a.CostCode;
  APIB.NotApproved = a.NotApproved;
  APIB.BackChargeAccountType = a.BackChargeAccountType;
  APIB.BackChargeAccount = a.BackChargeAccount;
  APIB.BackCharged = a.BackCharged;
  APIB.WCSurchargeAmount = a.WCSurchargeAmount;
  APIB.Quantity = a.Quantity;
  APIB.Tax = a.Tax;
  APIB.Discount = a.Discount;
  APIB.Retention = a.Retention;
  APIB.DiscountExpires = a.DiscountExpires;
  APIB.Description = a.Description;
  APIB.PurchaseOrderID = a.PurchaseOrderID;
  APIB.POID = static_cast<klv::rt::ULong>(a.POID);
  APIB.ApprovedAmount = a.ApprovedAmount;
  APIB.PreTaxAmount = a.PreTaxAmount;
  APIB.Terms = a.Terms;
  APIB.RemitToID = a.RemitToID;
  APIB.LineItemCheckStub = a.LineItemCheckStub;
  APIB.APAccount = a.APAccount;
  APIB.SPAccount = a.SPAccount;
  APIB.WCSurchargeAccount = a.WCSurchargeAccount;
  const klv::rt::ULong id = APIB.InvoiceID;
  if (APINVB.add() != 0) file_failure(" Inserting APInvB");
  // The lines come from the list read before the void, so they carry the original positive amounts
  // and not those of the reversal.
  for (const APDETAIL_Record& d : lines) {
    APDETB.clear();
    APDB.InvoiceID = id;
    APDB.ControlAccount = d.ControlAccount;
    APDB.DetailType = d.DetailType;
    APDB.JobID = d.JobID;
    APDB.CostCode = d.CostCode;
    APDB.EquipmentID = d.EquipmentID;
    APDB.CostCategory = d.CostCategory;
    APDB.AccountDisplay = d.AccountDisplay;
    APDB.Amount = d.Amount;
    APDB.Taxable = d.Taxable;
    APDB.TaxAmount = d.TaxAmount;
    APDB.PSTAmount = d.PSTAmount;
    APDB.TotalAmount = d.TotalAmount;
    APDB.Quantity = d.Quantity;
    APDB.ItemID = d.ItemID;
    APDB.Description = d.Description;
    APDB.UnitName = d.UnitName;
    APDB.LocationID = d.LocationID;
    APDB.BinID = d.BinID;
    if (APDETB.add() != 0) file_failure(" Inserting APDetB");
  }
  return id;
}

// Voids a posted invoice that nothing has paid: a reversing invoice with its lines and
// ledger rows, both invoices settled against each other and naming each other, the job
// cost taken back, its stock and the order lines it billed as before its posting and,
// when `batch` is not 0, an unposted copy placed in that batch, which bills those order
// lines again (their links name it).
void VoidInvoice(klv::rt::Long invoice, const Period& period, klv::rt::Long date, const std::string& reason,
                 long batch, Journal& journal, const Defaults& defaults) {
  APINV.clear();
  API.InvoiceID = invoice;
  if (APINV.get(APINV.KeyInvoiceID) != 0) throw Refused("Invoice id " + std::to_string(invoice) + " is not on file. Nothing was posted.");
  // A copy of the invoice before any change. The steps below overwrite API several times and take
  // their amounts from this copy.
  APINV_Record a = API;
  // The reversal and the original both get a nonzero Voided below, so neither of them can be
  // voided again.
  if (a.Voided != 0) throw Refused(Named(a) + " has already been voided. Nothing was posted.");
  // For a voided check, ReversePayment must have run for all of its payments first, since that
  // brings these figures back down. Any payment by another check still stops the void.
  if (a.Payments.units() != 0 || a.PendingPayments.units() != 0 || a.RetentionBillingsApplied.units() != 0 ||
      a.RetentionToBePosted.units() != 0 || a.DiscountTaken.units() != 0) {
    throw Refused(Named(a) + " has payments applied or waiting and can no longer be voided. Nothing was posted.");
  }
  const std::vector<APDETAIL_Record> lines = LinesOf(invoice);
  const Cents approved = a.ApprovedAmount.units(), retention = a.Retention.units();
  const std::string ap = a.APAccount.blank() ? defaults.ap : a.APAccount.clipped();
  const std::string held = a.SPAccount.blank() ? defaults.retention : a.SPAccount.clipped();
  // Drawn before the loop because the reversing lines are written first and need the id of the
  // invoice they will belong to.
  const klv::rt::Long reversal = FreshInvoiceId();

  Row row;
  row.vendor = static_cast<klv::rt::ULong>(a.VendorID);
  row.date = date;
  row.period = period;
  row.description = Clip60("Void " + a.InvoiceNo.clipped() + " " + reason);
  // What each invoice takes as paid (approved less retention) is shared over the lines
  // as their totals go, so that the lines' payments add up to the invoice's.
  std::vector<Cents> weights;
  for (const APDETAIL_Record& d : lines) weights.push_back(d.TotalAmount.units());
  // With 100000 approved, 10000 of retention and lines of 60000 and 40000, the 90000 to settle is
  // shared as 54000 and 36000. The shares stand in the order of the lines, so index k fits both
  // lists.
  const std::vector<Cents> settled = Split(approved - retention, weights);
  Cents lines_total = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const APDETAIL_Record& d = lines[k];
    // Each line starts from the common row, so its account and amount do not reach the rows posted
    // after the loop.
    Row credit = row;
    credit.account = d.ControlAccount.clipped();
    credit.side = 'C';
    credit.amount = d.TotalAmount.units();
    lines_total += credit.amount;
    const klv::rt::ULong gl = journal.post(credit);
    APDETAIL.clear();
    APD = d;
    // The line is a copy of the original, so its id is reset to have it added as a new record.
    APD.DetailID = 0;
    APD.InvoiceID = reversal;
    APD.Amount.set_units(-d.Amount.units());
    APD.TaxAmount.set_units(-d.TaxAmount.units());
    APD.PSTAmount.set_units(-d.PSTAmount.units());
    APD.TotalAmount.set_units(-d.TotalAmount.units());
    APD.Quantity.set_units(-d.Quantity.units());
    APD.INVQuantity.set_units(-d.INVQuantity.units());
    // The reversing line takes the negative share and the original line the positive one below,
    // for example -54000 and 54000, so the two cancel out.
    APD.Payments.set_units(-settled[k]);
    APD.PendingPayments = 0;
    APD.AmtRec.set_units(-d.AmtRec.units());
    APD.GLTID = static_cast<klv::rt::Long>(gl);
    if (APDETAIL.add() != 0) file_failure(" Adding APDetail");
    MoveJobCost(d.JobID.clipped(), d.CostCode.clipped(), 0, -d.TotalAmount.units(), -d.Quantity.units());
    APDETAIL.clear();
    // The buffer still holds the reversing line, so the original is read again by its id before
    // its payments are set.
    APD.DetailID = d.DetailID;
    if (APDETAIL.get(APDETAIL.KeyDetailID) != 0) file_failure(" Getting APDetail");
    APD.Payments.set_units(settled[k]);
    if (APDETAIL.put() != 0) file_failure(" Saving APDetail");
  }
  // The ledger credits come from the lines and the debits below from the invoice head, so a
  // difference would leave the entry out of balance. Rows have already been written at this point,
  // so the exception must reach a caller that undoes them.
  if (lines_total != approved) {
    throw Refused(Named(a) + ": its lines do not add up to its approved amount. Nothing was posted.");
  }
  // The back charge and surcharge rows of the posting are reversed too.
  Withheld w;
  w.name = Named(a);
  w.invoice_no = a.InvoiceNo.clipped();
  w.type = a.BackChargeAccountType.clipped();
  w.target = a.BackChargeAccount.str();
  w.back = a.BackCharged.units();
  w.surcharge = a.WCSurchargeAmount.units();
  w.surcharge_account = a.WCSurchargeAccount.clipped();
  for (const APDETAIL_Record& d : lines)
    w.lines.push_back({d.ControlAccount.clipped(), d.JobID.clipped(), d.CostCode.clipped(), 0, d.TotalAmount.units()});
  // The -1 turns the sign of these rows, as the same function is given the positive amounts of the
  // original invoice.
  PostWithheldAmounts(w, row, -1, journal);
  // The debits mirror the credits of the lines: 90000 to the payable and 10000 to the retention
  // account against 60000 and 40000. The second row keeps side D and the other fields of the
  // first.
  row.account = ap;
  row.side = 'D';
  row.amount = approved - retention;
  journal.post(row);
  row.account = held;
  row.amount = retention;
  journal.post(row);

  // The two invoices settle each other: what each owes is taken as paid, its retention
  // as billed.
  APINV.clear();
  // Fields not set below keep the values of the original, such as vendor, job and accounts. A
  // field that must differ on a reversal therefore has to be set here.
  API = a;
  API.InvoiceID = reversal;
  API.InvoiceDate = date;
  API.ApprovedAmount.set_units(-approved);
  API.Retention.set_units(-retention);
  API.PreTaxAmount.set_units(-a.PreTaxAmount.units());
  API.Tax.set_units(-a.Tax.units());
  API.NotApproved.set_units(-a.NotApproved.units());
  API.BackCharged.set_units(-a.BackCharged.units());
  API.WCSurchargeAmount.set_units(-a.WCSurchargeAmount.units());
  API.Discount = 0;
  // The reversal ends with nothing owed: -100000 approved, plus 90000 paid, plus 10000 of
  // retention billed, makes 0.
  API.Payments.set_units(-(approved - retention));
  API.RetentionBillingsApplied.set_units(-retention);
  API.PayStatusFlag = "P";
  API.Posted = 1;
  API.FPPosted = period.number;
  API.FPPostedLabel = period.label;
  API.PostedJournalNo = static_cast<klv::rt::Long>(journal.number());
  API.Voided = static_cast<klv::rt::ULong>(invoice);
  API.VoidReason = reason;
  API.BatchNo = "";
  API.HoldPayment = 0;
  API.HoldReason = "";
  if (APINV.add() != 0) file_failure(" Adding APInv");

  APINV.clear();
  // The original is read again because the buffer holds the reversal. It then gets the same
  // settlement with positive signs.
  API.InvoiceID = invoice;
  if (APINV.get(APINV.KeyInvoiceID) != 0) file_failure(" Getting APInv");
  API.Payments.set_units(approved - retention);
  API.RetentionBillingsApplied.set_units(retention);
  API.PayStatusFlag = "P";
  API.Voided = static_cast<klv::rt::ULong>(reversal);
  API.VoidReason = reason;
  API.HoldPayment = 0;
  if (APINV.put() != 0) file_failure(" Saving APInv");
  // Takes the balance from the copy, since the stored invoice now shows nothing owed. The checks
  // at the top leave no payments on it, so an invoice approved for 100000 lowers the vendor's
  // balance by 100000.
  MoveVendor(static_cast<klv::rt::ULong>(a.VendorID), -Owed(a), 0, 0);
  UndoRetentionRelease(a, lines);
  // The copy must exist before the order lines are taken back, because its id is handed on to that
  // step. An id of 0 means there is no copy.
  const klv::rt::ULong copy = batch != 0 ? CopyIntoBatch(a, lines, batch) : 0;
  TakeBackInvoice(invoice, a.Type.clipped() == "S", lines, copy);
}

// Takes one posted payment of a voided check back: a reversing payment with reversing
// shares, the invoice and its lines reopened by what it paid, the payable and the
// retention owed again and a discount taken back from the lines' accounts.
void ReversePayment(const APINVPMT_Record& p, klv::rt::ULong cash_row, const Period& period, klv::rt::Long date,
                    Journal& journal, const Defaults& defaults) {
  APINV.clear();
  API.InvoiceID = p.InvoiceID;
  if (APINV.get(APINV.KeyInvoiceID) != 0) throw Refused("The invoice of a voided payment is not on file. Nothing was posted.");
  const Cents paid = p.AmountPaid.units(), discount = p.DiscountTaken.units(), retention = p.RetentionPaid.units();
  // The amounts are taken off the present figures, so what other checks paid stays: 90000 paid,
  // less a voided 40000, leaves 50000.
  API.Payments.set_units(API.Payments.units() - paid);
  API.DiscountTaken.set_units(API.DiscountTaken.units() - discount);
  API.RetentionBillingsApplied.set_units(API.RetentionBillingsApplied.units() - retention);
  API.RetentionPayments.set_units(API.RetentionPayments.units() - retention);
  API.PayStatusFlag = Owed(API) == 0 ? "P" : "O";
  // The paid date and check number are cleared only when something is owed again; an invoice that
  // still comes to zero keeps them.
  if (API.PayStatusFlag == "O") {
    API.PaidDate = 0;
    API.CheckNo = "";
  }
  const klv::rt::ULong vendor = static_cast<klv::rt::ULong>(API.VendorID);
  const std::string ap = API.APAccount.blank() ? defaults.ap : API.APAccount.clipped();
  const std::string held = API.SPAccount.blank() ? defaults.retention : API.SPAccount.clipped();
  const std::string number = API.InvoiceNo.clipped();
  if (APINV.put() != 0) file_failure(" Saving APInv");

  APINVPMT.clear();
  // The reversing payment starts as a copy of the one taken back, with its id reset so that it is
  // added as a new record. The new id is picked up after the add, as the reversing shares below
  // point to it.
  APIP = p;
  APIP.RecordID = 0;
  APIP.PaidDate = date;
  APIP.AmountPaid.set_units(-paid);
  APIP.DiscountTaken.set_units(-discount);
  APIP.RetentionPaid.set_units(-retention);
  APIP.Posted = 1;
  APIP.FiscalPeriod = period.number;
  APIP.FPPosted = static_cast<klv::rt::UShort>(period.number);
  APIP.PostedJournalNo = static_cast<klv::rt::Long>(journal.number());
  // Ties the payment to the reversing cash row and not to the check's own row, so a search by the
  // check's row finds only the payments it was written with.
  APIP.GLTID = cash_row;
  if (APIP.VendorID == 0) APIP.VendorID = static_cast<klv::rt::Long>(vendor);
  if (APINVPMT.add() != 0) file_failure(" Adding APInvPmt");
  const klv::rt::Long reversal = APIP.RecordID;

  struct Share {
    klv::rt::Long detail;
    Cents amount;
  };
  // The shares are gathered before any is written, because the loop below fills the same APDP
  // buffer with the reversing ones.
  std::vector<Share> shares;
  APDETPMT.clear();
  APDP.APIPID = p.RecordID;
  if (APDETPMT.set(APDETPMT.KeyAPIPID, APDETPMT.KeyAPIPID) == 0)
    while (APDETPMT.next() == 0 && APDP.APIPID == p.RecordID) shares.push_back({APDP.DetailID, APDP.AmountPaid.units()});
  std::vector<std::string> accounts;
  std::vector<Cents> weights;
  for (const Share& s : shares) {
    APDETPMT.clear();
    APDP.APIPID = reversal;
    APDP.DetailID = s.detail;
    APDP.CheckNo = p.CheckNo;
    APDP.Posted = 1;
    APDP.AmountPaid.set_units(-s.amount);
    if (APDETPMT.add() != 0) file_failure(" Adding APDetPmt");
    APDETAIL.clear();
    APD.DetailID = s.detail;
    // When the line is gone its reversing share is still written, but no account or weight is
    // added. The two lists so stay equally long, which the discount split needs.
    if (APDETAIL.get(APDETAIL.KeyDetailID) != 0) continue;
    APD.Payments.set_units(APD.Payments.units() - s.amount);
    accounts.push_back(APD.ControlAccount.clipped());
    weights.push_back(s.amount);
    if (APDETAIL.put() != 0) file_failure(" Saving APDetail");
  }

  Row row;
  row.vendor = vendor;
  row.date = date;
  row.period = period;
  row.check_no = p.CheckNo.clipped();
  row.description = Clip60("Void check " + p.CheckNo.clipped() + " " + number);
  row.account = ap;
  row.side = 'C';
  // The rows balance with the cash row that PostCheckVoids posts. For 88000 paid, 2000 discount
  // and 10000 retention, the payable is credited 90000 and the retention account 10000, against
  // 98000 debited to cash and 2000 of discount below.
  row.amount = paid + discount;
  journal.post(row);
  row.account = held;
  row.amount = retention;
  journal.post(row);
  if (discount != 0) {
    if (accounts.empty()) throw Refused("A discount of a voided check has no line to go back to. Nothing was posted.");
    // The discount is shared as the check's payment was shared over the lines, and each part goes
    // to the account at the same index.
    const std::vector<Cents> parts = Split(discount, weights);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Row d = row;
      d.account = accounts[i];
      d.side = 'D';
      d.amount = parts[i];
      journal.post(d);
    }
  }
  // The balance rises by all that is owed again, while the payments fall only by the money paid.
  // In the same figures that is 100000 up and 98000 down, as a discount was never paid out.
  MoveVendor(vendor, paid + discount + retention, -(paid + retention), date);
}

}  // namespace

// The agreement stays on this thread until the next call, so it has to be set before each posting
// of voids.
void AgreeToCurrentPeriod(bool agreed) { t_current_period_agreed = agreed; }

std::string PostInvoiceVoids(Journal& journal) {
  const Defaults defaults = CompanyDefaults();
  const std::string reason = GLTRANSDESC.clipped().substr(0, 30);
  // The division brings hundredths to a whole number, so 2700 units give batch 27. Zero means that
  // no unposted copies are made.
  const long batch = static_cast<long>(DECIMALVARIABLE.units() / 100);
  std::vector<klv::rt::Long> invoices;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    TAGQUE.get(i);
    invoices.push_back(TAGQUE.buf.TAGID);
  }
  // The invoices as they are now must be those the clerk was asked to void.
  Figures read;
  // This first pass only reads, so a difference from the question is found before anything is
  // written. An id not on file is left out here and refused in the second pass.
  for (const klv::rt::Long id : invoices) {
    APINV.clear();
    API.InvoiceID = id;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    ++read.count;
    read.total += API.ApprovedAmount.units();
    read.numbers.push_back(API.InvoiceNo.clipped());
  }
  VoidsAsShown(read, false);
  ReversalPeriods periods;
  LongWork* const work = CurrentLongWork();
  const auto all = static_cast<std::int64_t>(invoices.size());
  std::int64_t at = 0;
  for (const klv::rt::Long id : invoices) {
    ++at;
    if (work) work->at(at, all, [&] { return "Voiding invoice " + CountText(at) + " of " + CountText(all); });
    APINV.clear();
    API.InvoiceID = id;
    if (APINV.get(APINV.KeyInvoiceID) != 0) throw Refused("Invoice id " + std::to_string(id) + " is not on file. Nothing was posted.");
    // While the invoice's own period is open the reversal keeps the invoice date. Otherwise it
    // goes into the current period, where the old date would not belong, and takes today's.
    const Period own = PeriodNumbered(API.FPPosted);
    const Period period = periods.For(API.FPPosted);
    const klv::rt::Long date = own.found && own.open ? API.InvoiceDate : klv::rt::today();
    VoidInvoice(id, period, date, reason, batch, journal, defaults);
  }
  return "Voided A/P invoices: " + std::to_string(invoices.size());
}

std::string PostCheckVoids(Journal& journal) {
  const Defaults defaults = CompanyDefaults();
  const long batch = static_cast<long>(DECIMALVARIABLE.units() / 100);
  // All voids are copied out first, because posting each one sets Posted to 1, and that is the key
  // this scan runs on.
  std::vector<APVOID_Record> voids;
  APVOID.clear();
  APVD.Posted = 0;
  if (APVOID.set(APVOID.KeyPosted, APVOID.KeyPosted) == 0)
    while (APVOID.next() == 0 && APVD.Posted == 0) voids.push_back(APVD);
  // The voids recorded now must be those the clerk was asked to post.
  Figures read{0, voids.size(), 0, {}};
  for (const APVOID_Record& v : voids) {
    read.total += v.NetAmount.units();
    read.numbers.push_back(v.CheckNumber.clipped());
  }
  VoidsAsShown(read, true);
  // Comes after the comparison, so a list that was emptied since the question is reported as
  // changed and not merely as empty.
  if (voids.empty()) throw Refused("There are no check voids to post. Nothing was posted.");
  ReversalPeriods periods;
  const klv::rt::Long date = klv::rt::today();
  // Each void takes its check's payments back from the vendor's history row of the year,
  // or adds the row when there is none.
  bool history_held = false;
  HoldHistoryRows(history_held);
  LongWork* const work = CurrentLongWork();
  const auto all = static_cast<std::int64_t>(voids.size());
  std::int64_t at = 0;
  for (const APVOID_Record& v : voids) {
    ++at;
    if (work) work->at(at, all, [&] { return "Voiding check " + CountText(at) + " of " + CountText(all); });
    const std::string method = klv::rt::upper(v.VoidMethod.clipped());
    const std::string named = "Check " + v.CheckNumber.clipped() + " of vendor " + std::to_string(v.VendorID);
    // R only takes the payments back and leaves the invoices open. V also voids the invoices, and
    // B voids them and puts unposted copies in the chosen batch, so it cannot go without one.
    if (method != "V" && method != "R" && method != "B") throw Refused(named + " has no void method. Nothing was posted.");
    if (method == "B" && batch == 0) throw Refused(named + " is to be placed in a batch, but no batch was chosen. Nothing was posted.");

    // The check as the books hold it now must still be the check the void recorded.
    GLTRANS.clear();
    GLT.RecordID = v.GLTID;
    // A nonzero VoidReference is set further down when a check is voided, so a second void of the
    // same check stops here.
    if (GLTRANS.get(GLTRANS.KeyRecordID) != 0 || GLT.VoidReference != 0) {
      throw Refused(named + " is no longer in the general ledger or has already been voided. Nothing was posted.");
    }
    const GLTRANS_Record check_row = GLT;
    std::vector<APINVPMT_Record> payments;
    Cents net = 0;
    APINVPMT.clear();
    APIP.GLTID = v.GLTID;
    if (APINVPMT.set(APINVPMT.KeyGLTID, APINVPMT.KeyGLTID) == 0) {
      while (APINVPMT.next() == 0 && APIP.GLTID == v.GLTID) {
        // Unposted payments and those with a negative sum, such as reversals, are not part of what
        // the check paid. Payments under another check number are left out too.
        if (APIP.Posted != 1 || APIP.AmountPaid.units() + APIP.RetentionPaid.units() < 0) continue;
        if (APIP.CheckNo.clipped() != v.CheckNumber.clipped()) continue;
        payments.push_back(APIP);
        net += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
      }
    }
    // A credit to the cash account counts as positive, matching the payments. A debit row turns
    // negative and so cannot agree with the amount of a check.
    const Cents ledger = check_row.DebitCredit == "C" ? check_row.Amount.units() : -check_row.Amount.units();
    // All three must give the same amount: payments of 88000 and 10000 of retention need a ledger
    // credit of 98000 and a void of 98000.
    if (payments.empty() || net != v.NetAmount.units() || ledger != net) {
      throw Refused(named + ": the payments (" + klv::rt::Dec::from_parts(net, 2).to_string() + ") and the general ledger (" +
                    klv::rt::Dec::from_parts(ledger, 2).to_string() + ") no longer agree with the void (" +
                    klv::rt::Dec(v.NetAmount).to_string() + "). Nothing was posted.");
    }
    const Period period = periods.For(v.FiscalPeriod != 0 ? v.FiscalPeriod : check_row.FiscalPeriod);

    Row cash;
    cash.account = check_row.AccountNumber.clipped();
    cash.side = 'D';
    cash.amount = net;
    cash.vendor = v.VendorID;
    cash.date = date;
    cash.period = period;
    cash.check_no = check_row.CheckNo.clipped();
    cash.description = Clip60("Void check " + v.CheckNumber.clipped() + " " + v.VoidReason.clipped());
    cash.void_reference = static_cast<klv::rt::Long>(check_row.RecordID);
    // The cash row goes first because each reversing payment stores its number. The check's row
    // and this one then refer to each other through VoidReference.
    const klv::rt::ULong reversal_row = journal.post(cash);
    GLTRANS.clear();
    GLT.RecordID = check_row.RecordID;
    if (GLTRANS.get(GLTRANS.KeyRecordID) != 0) file_failure(" Getting GLTrans");
    GLT.VoidReference = static_cast<klv::rt::Long>(reversal_row);
    if (GLTRANS.put() != 0) file_failure(" Saving GLTrans");

    std::vector<klv::rt::Long> invoices;
    // All payments of the check are taken back before any invoice is voided, since VoidInvoice
    // refuses one that still shows payments. An invoice paid in several parts is listed once, as a
    // second void of it would be refused.
    for (const APINVPMT_Record& p : payments) {
      ReversePayment(p, reversal_row, period, date, journal, defaults);
      if (std::find(invoices.begin(), invoices.end(), p.InvoiceID) == invoices.end()) invoices.push_back(p.InvoiceID);
    }
    if (method != "R") {
      for (const klv::rt::Long id : invoices) {
        VoidInvoice(id, period, date, v.VoidReason.clipped(), method == "B" ? batch : 0, journal, defaults);
      }
    }
    // The void is marked as posted only after its rows, payments and invoices are done, and it
    // then drops out of the scan of voids still to post.
    APVOID.clear();
    APVD.RecordID = v.RecordID;
    if (APVOID.get(APVOID.KeyRecordID) != 0) file_failure(" Getting APVoid");
    APVD.Posted = 1;
    if (APVOID.put() != 0) file_failure(" Saving APVoid");
  }
  return "Voided A/P checks: " + std::to_string(voids.size());
}

}  // namespace klvmisc::posting
