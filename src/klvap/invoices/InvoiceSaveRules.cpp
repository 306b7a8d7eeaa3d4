// The invoice forms' save rules: the inactive-job, prepaid and maximum-amount questions,
// the pay type carried to the next invoice, the activity line, and the rewrite of an
// invoice's payment rows with the reset of an open invoice's payment fields.
#include "klvap/invoices/InvoiceSaveRules.hpp"

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoices {

using namespace klvap::window_names;

namespace {

// The batch's prepaid warning switched off in its row and in APB.
void StopWarningOfPrepaid() {
  {
    // The guard lives only in this inner block. The batch row is read and written through APB, and
    // the caller's unsaved batch values come back when the block ends.
    const klv::abc::BufferGuard keep(APB);
    // Saved before the clear, which would wipe the key the read needs.
    const auto batch = APB.BatchID;
    APBATCH.clear();
    APB.BatchID = batch;
    int rc = APBATCH.get(APBATCH.KeyBatchID);
    if (rc == 0) {
      APB.WarnPrepaid = 0;
      rc = APBATCH.put();
    }
    if (rc != 0) klv::ui::message(klv::db::error() + " Saving APBatch");
  }
  // Has to follow the block, since the guard has just put back the old value, warning included. It
  // runs after a failed write too, so this buffer stops warning even when the row still does.
  APB.WarnPrepaid = 0;
}

}  // namespace

bool ConfirmInactiveJob(const std::string& question) {
  BeepIfAudible();
  // The answer is the button's number: 1 is Yes, and the default 2 is No.
  return klv::ui::message(question, "Confirm Charge to Inactive Job", MessageIcon::Question, "&Yes|&No", 2) == 1;
}

bool InactiveJobAgreed(const std::string& job, const std::string& question) {
  const klv::abc::BufferGuard keep(JCH);
  JCHEADER.clear();
  JCH.JobID = job;
  // A job that is not on file passes without a question, just as an active one does.
  if (JCHEADER.get(JCHEADER.KeyJobID) != 0 || JCH.Active != 0) return true;
  return ConfirmInactiveJob(question);
}

bool PrepaidSaveConfirmed(const char* question, bool remind_printed_check) {
  // The printed check comes first: the reminder replaces the question, and the save goes on
  // whatever the pay type or the batch's warning.
  if (remind_printed_check && APIB.ChecksPrinted != 0) {
    klv::ui::message("An instant check has been printed for this invoice;|however, the check has not been posted.  This "
                     "invoice|must be posted in order for the check transaction to|be recorded in the General Ledger.",
                     "Remember to Post This Invoice!", MessageIcon::Information);
    return true;
  }
  if (APIB.Prepaid == 0 || !APB.WarnPrepaid) return true;
  const int a = klv::ui::message(question, "Confirm Saving of Prepaid Invoice", MessageIcon::Information,
                                 "&Yes|&No|&Don't Ask", 2);
  if (a == 3) StopWarningOfPrepaid();
  // Both Yes (1) and Don't Ask (3) let the save go on, even if switching off the warning failed.
  return a == 1 || a == 3;
}

bool AmountWithinMaximum(const klv::rt::Dec& total, std::string_view picture) {
  // The limit itself already asks: with a maximum of 10,000.00, a total of 9,999.99 passes and
  // 10,000.00 brings the question. A maximum of 0 means no limit.
  if (SYS.MaxInvoiceAmount == 0 || total < SYS.MaxInvoiceAmount.dec()) return true;
  BeepIfAudible();
  const std::string shown = klv::rt::format_text(klv::rt::Value(total), picture);
  // Cancel is button 1 and the default, so only an explicit Continue, button 2, returns true.
  return klv::ui::message("This invoice has a total invoice amount of " + shown + "|" +
                              "which exceeds the Maximum Invoice Amount designated|" +
                              "in Setup > Accounting Options.  Press 'Continue' if |" +
                              "you wish to save the invoice with this high amount.",
                          "Amount Exceeds Maximum", MessageIcon::Exclamation, "Cancel|&Continue", 1) == 2;
}

void CarryPayType(bool remember) {
  if (!remember) return;
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = APIB.VendorID;
  // A vendor that cannot be read counts as having no default, so the invoice's pay type is still
  // carried.
  const bool vendorHasPayType = APVENDOR.get(APVENDOR.KeyVendorID) == 0 && APV.DefaultPayType != 0;
  if (!vendorHasPayType) MOD::LastPayType = APIB.Prepaid;
}

void LogActivity(const std::string& text, const char* area) {
  // The guard lets a caller log in the middle of other work on USL without losing its record.
  const klv::abc::BufferGuard keep(USL);
  USERLOG.clear();
  USL.UserID = USERID;
  USL.Date = klv::rt::today();
  USL.Time = klv::rt::clock();
  USL.Area = area;
  USL.Text = text.substr(0, 100);
  (void)USERLOG.add();  // numbered by its key
}

void LogInvoiceSaved(bool added) {
  if (GLO::LogUserActivity != 2) return;
  std::string vendorName;
  {
    // The block limits the guard to the lookup; the name is copied out before the caller's vendor
    // returns. If the vendor is not found, the line is still written, with the id and an empty
    // name.
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) vendorName = clip(APV.VendorName);
  }
  std::string text = added ? "Added invoice" : "Changed invoice";
  if (!clip(APIB.InvoiceNo).empty()) text += " #" + clip(APIB.InvoiceNo);
  text += " from vendor (" + std::to_string(APIB.VendorID) + ") " + vendorName + " for " +
          klv::rt::format_text(klv::rt::Value(APIB.ApprovedAmount), "@n$-18.2");
  LogActivity(text);
}

std::string ClearPayments(klv::rt::ULong invoice) {
  // Lines are read and written through APDB below, so the line the caller holds there is kept.
  const klv::abc::BufferGuard keepLine(APDB);
  // An error here or further down returns at once with the earlier changes already made, so the
  // caller must roll its transaction back on any text that is not empty.
  if (klv::db::remove_rows(APINVPMB, APINVPMB.KeyInvoiceID, invoice) != 0) return klv::db::error() + " Deleting APInvPmB";
  for (const auto& line : klv::db::rows(APDETB, APDETB.KeyInvoiceID, invoice)) {
    if (line.Payments != 0) {
      // The line is read again by its id so that the write puts back a full row with only Payments
      // changed. Lines already at 0 are not rewritten.
      APDETB.clear();
      APDB.DetailID = line.DetailID;
      if (APDETB.get(APDETB.KeyDetailID) != 0) return klv::db::error() + " Saving APDetB";
      APDB.Payments = 0;
      if (APDETB.put() != 0) return klv::db::error() + " Saving APDetB";
    }
    // Done for every line, also one whose Payments is 0, so no share outlives the payment rows
    // removed above.
    if (klv::db::remove_rows(APDETPMB, APDETPMB.KeyDetailID, line.DetailID) != 0)
      return klv::db::error() + " Deleting APDetPmB";
  }
  return {};
}

void SetPaidFields(APINVB_Record& inv) {
  // Must come before the payments, which subtract this field.
  inv.DiscountToBePosted = inv.Discount;
  inv.DueDate = 0;
  // With 1,000.00 approved, 100.00 retention and 20.00 discount the payments are 880.00, and the
  // retention makes the status "O". Without retention they would be 980.00 with status "P".
  inv.Payments = klv::rt::Dec(inv.ApprovedAmount) - klv::rt::Dec(inv.Retention) - klv::rt::Dec(inv.DiscountToBePosted);
  inv.PayStatusFlag = inv.Retention != 0 ? "O" : "P";
  inv.HoldPayment = 0;
  inv.HoldReason = "";
}

void ResetOpenInvoice(APINVB_Record& inv) {
  // Only payment results are cleared. The approved amount, the retention and the discount stay, so
  // SetPaidFields can work the payment out again later.
  inv.Payments = 0;
  inv.PendingPayments = 0;
  inv.RetentionBillingsApplied = 0;
  inv.RetentionToBePosted = 0;
  inv.DiscountToBePosted = 0;
  inv.PendingCoPayee = 0;
  inv.PendingHandCheck = "";
  inv.PendingHandCheckDate = 0;
  inv.PendingCheckingAccount = "";
  inv.PaidDate = 0;
  inv.CheckNo = "";
  inv.CheckingAccount = "";
  inv.PayStatusFlag = "O";
}

std::string AddPayment(const APINVB_Record& inv, const PaymentRow& row) {
  const klv::abc::BufferGuard keepPay(APIPB);
  const klv::abc::BufferGuard keepLine(APDB);
  const klv::abc::BufferGuard keepShare(APDPB);
  // Adds a row without looking for an earlier one, so a save that rewrites the payment calls
  // ClearPayments first. The amounts are taken from `inv` as they stand, so its payments and
  // discount to be posted must already be set.
  APINVPMB.clear();
  APIPB.InvoiceID = inv.InvoiceID;
  APIPB.VendorID = inv.VendorID;
  APIPB.AmountPaid = inv.Payments;
  APIPB.DiscountTaken = inv.DiscountToBePosted;
  APIPB.PaidDate = inv.PaidDate;
  APIPB.Posted = 0;
  APIPB.CheckNo = inv.CheckNo;
  APIPB.CheckingAccount = inv.CheckingAccount;
  APIPB.JobID = inv.JobID;
  APIPB.HandCheck = row.hand_check;
  // Otherwise the account keeps the empty value the clear gave it.
  if (row.ap_account) APIPB.APAccount = inv.APAccount;
  if (APINVPMB.add() != 0) return "Error Inserting APInvPmB Record";
  if (!row.line_shares) return {};
  // Read after the add, when the row has its number; each share below points to the payment
  // through it.
  const auto payment = APIPB.RecordID;
  for (const auto& line : klv::db::rows(APDETB, APDETB.KeyInvoiceID, inv.InvoiceID)) {
    APDETB.clear();
    APDB.DetailID = line.DetailID;
    if (APDETB.get(APDETB.KeyDetailID) != 0) return klv::db::error() + " Saving APDetB";
    // The line counts as paid in full, and its share below carries the same amount: a line of
    // 600.00 gets Payments 600.00 and a share of 600.00.
    APDB.Payments = APDB.TotalAmount;
    if (APDETB.put() != 0) return klv::db::error() + " Saving APDetB";
    APDETPMB.clear();
    APDPB.DetailID = line.DetailID;
    APDPB.APIPID = payment;
    APDPB.CheckNo = inv.CheckNo;
    APDPB.AmountPaid = APDB.TotalAmount;
    // As in ClearPayments, a failure part way leaves the payment row and earlier shares written,
    // for the caller's transaction to undo.
    if (APDETPMB.add() != 0) return "Error Inserting APDetPmB Record";
  }
  return {};
}

}  // namespace klvap::invoices
