#pragma once
// The rules every invoice form applies when it saves an invoice: the trade invoice form,
// the subcontract invoice form and the retention payment invoice form (and the line form's
// inactive-job question). Each form asks in its own words and decides where a refusal takes
// the user; the rule here asks, writes what its answer switches off and says whether the
// save may go on. All of them work on the invoice in the APIB buffer and the batch in APB;
// the caller has read the company's settings row (SYS).
#include <string>
#include <string_view>

#include "klvdata/files/APINVB.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::invoices {

// "Confirm Charge to Inactive Job": the beep (with the user's audible beeps) and the
// question in the form's words ("&Yes|&No", No the default). True when the user chose Yes.
bool ConfirmInactiveJob(const std::string& question);
// The same question at OK, for the job `job` when it exists and is inactive (`JCH:Active` 0;
// the JCH buffer is kept). True when there is nothing to ask or the user chose Yes.
bool InactiveJobAgreed(const std::string& job, const std::string& question);

// The prepaid invoice's question before a save, "Confirm Saving of Prepaid Invoice", asked
// in the form's words ("&Yes|&No|&Don't Ask", No the default) for a paid pay type
// (APIB:Prepaid not 0) while the batch warns of prepaid invoices (APB:WarnPrepaid).
// "&Don't Ask" clears the batch's warning in its row (at once; a failure shows the error
// text followed by " Saving APBatch") and in APB, and goes on. With `remind_printed_check`
// an invoice whose instant check was printed (APIB:ChecksPrinted not 0) is told "Remember
// to Post This Invoice!" instead and nothing is asked. False when the save stops (No, or
// the box closed).
bool PrepaidSaveConfirmed(const char* question, bool remind_printed_check);

// "Amount Exceeds Maximum": when the company sets a maximum invoice amount
// (SYS:MaxInvoiceAmount not 0) and `total` reaches it, the beep and the question
// ("Cancel|&Continue"), the total written with the form's `picture`. False when the user
// chose Cancel.
bool AmountWithinMaximum(const klv::rt::Dec& total, std::string_view picture);

// The pay type carried to the next new invoice of the batch: when the batch remembers it
// (`remember`) and the invoice's vendor has no default pay type of its own, MOD::LastPayType
// takes APIB:Prepaid. The APV buffer is kept.
void CarryPayType(bool remember);

// One USERLOG line: the user, today, now, `area` and the text cut at 100 characters. A
// line that cannot be written is not reported; the USL buffer is kept.
void LogActivity(const std::string& text, const char* area = "AP Invoices");

// The activity line of the invoice just saved, written only while the user's activity is
// logged in full (GLO:LogUserActivity 2): "Added invoice" (`added`) or "Changed invoice",
// " #" and the number when it has one, " from vendor (<id>) <name> for <approved amount>".
void LogInvoiceSaved(bool added);

// ---- the invoice's payment, rewritten by each save -------------------------------------

// Every payment row of the invoice (APINVPMB) removed, every line's payment (APDB:Payments)
// set to 0 and its shares (APDETPMB) removed. An empty text when done, else the error text
// followed by " Deleting APInvPmB", " Saving APDetB" or " Deleting APDetPmB". For the save's
// transaction: it shows nothing.
std::string ClearPayments(klv::rt::ULong invoice);

// A paid invoice settled as the trade and subcontract forms settle it: the discount to be
// posted is the discount, nothing is due, the payments are the approved amount less the
// retention and that discount, the status "P" (or "O" while a retention is held), and the
// hold on the payment is lifted.
void SetPaidFields(klvdata::APINVB_Record& inv);

// An open invoice carries no payment: payments, pending payments, the retention billed and
// to be posted, the discount to be posted, the pending co-payee and hand check (number,
// date, account), the paid date, check number and checking account cleared; status "O".
void ResetOpenInvoice(klvdata::APINVB_Record& inv);

// How a form writes the payment row of a paid invoice.
struct PaymentRow {
  klv::rt::Byte hand_check = 0;  // APIPB:HandCheck
  bool ap_account = false;       // the row carries the invoice's AP account
  bool line_shares = false;      // each line is paid its total, with its share of the row
};

// The payment row of the paid invoice `inv`: invoice, vendor, the amount paid (its
// payments), the discount taken (its discount to be posted), paid date, check number,
// checking account and job; not posted. An empty text when done, else "Error Inserting
// APInvPmB Record", the error text followed by " Saving APDetB", or "Error Inserting
// APDetPmB Record".
std::string AddPayment(const klvdata::APINVB_Record& inv, const PaymentRow& row);

}  // namespace klvap::invoices
