#pragma once
// What the subcontract invoice forms share: the rules of their entries (cost code
// shorthand, the due date and discount expiry rules, the wrapping of important notes, the
// backcharge target), the billing position of a subcontract cost line and the figures the
// billing entries keep consistent, and the writes of a save (the prepaid payment row, the
// payment traces of the invoice's lines, the backup copies of the batch files).
#include <string>
#include <string_view>
#include <vector>

#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::subcontracts {

using Money = klv::rt::Decimal<15, 2>;
using klv::rt::Real;

// ---- entry rules ---------------------------------------------------------------------

// The cost code as the clerk may abbreviate it, `len` being the company's cost code length:
// a code of `len` characters gets the subcontract type "S"; one more character 1, 2, 3, ".",
// 6 or 9 stands for the types L, M, S, E, G, B; a shorter code is filled with "0" and gets
// "S". Anything else stays as typed.
std::string CostCodeShorthand(std::string_view typed, int len);

// A typed job id shorter than `len` filled on the right with "0".
std::string PadJobID(std::string_view typed, int len);

// The due date of an invoice dated `invoice` when its subcontractor is chosen: net days
// ("N") or day `days` of the next month, capped to that month's last day, moved a month on
// when the invoice's day is past a cut-off day that is not 0.
klv::rt::Date DueDateForNewVendor(klv::rt::Date invoice, std::string_view type, int days, int cutoff);
// The due date when the invoice date changes: net days, or day `days` of the month after
// (two months after past the cut-off day), running into the next month when the month is
// shorter.
klv::rt::Date DueDateForInvoiceDate(klv::rt::Date invoice, std::string_view type, int days, int cutoff);
// The same rule fills a due date left empty when its entry is reached, and gives the
// discount's last day from the discount terms.

// An important note's text broken into lines of about 50 characters with "|" at blanks.
std::string WrapNoteText(std::string_view text);

// The 24-character record id of a cost line: the job id (10), the cost code's first
// `codeLen` characters padded to 10, then the 4 characters of its cost type.
std::string CostLineRecordID(std::string_view job, std::string_view costCode, int codeLen);

// The backcharge target as stored: "Job" keeps the job filled to the job id length
// followed by the cost code, so that it reads back by position; "G/L Account" the account;
// "None" leaves `current`.
std::string StoreBackchargeTarget(std::string_view type, std::string_view account, std::string_view job,
                                  std::string_view costCode, std::string_view current, int jobLen);
struct BackchargeTarget {
  std::string account, job, costCode;
};
BackchargeTarget ReadBackchargeTarget(std::string_view type, std::string_view stored, int jobLen, int codeLen);

// ---- money ------------------------------------------------------------------------------

// `part` as a percentage of `whole` (the decimal quotient times 100); 0 when `whole` is 0.
Real Percent(const Money& part, const Money& whole);
// `rate` percent of `amount` in real arithmetic, rounded half away from zero to the cent.
Money RateOf(Real rate, const Money& amount);

// ---- the billing position ---------------------------------------------------------------

// The figures of the Billing Info tab and the Invoice Totals group.
struct BillingFigures {
  Money OriginalContract, OriginalBudget, ChangeOrders, CurrentBudget;
  Money BilledToDate, PriorBillingAmount, ThisInvoiceAmount, RetainedAmount;
  Money OriginalQuantity, OriginalUnitBudget, ChangeOrderUnits, CurrentUnitBudget, BilledToDateQuantity,
      UnitsToDate;
  Real BilledToDatePercent = 0, PriorBillingPercent = 0, ThisInvoicePercent = 0, RetentionRate = 0;
  Real InsBackChargeRate = 0, DiscountRate = 0;
  Money GrossAmount, BackCharges, NetAmount;
  Money UnitPrice;  // the subcontract's price per unit (the cost line's)
  // The change order line's budget revision (the base of a change-order invoice's prior
  // billing percentage).
  Money ChangeOrderBudget;
};

// The approved amounts of the other unposted subcontract invoices of the job, cost code
// and change-order line, in every batch: the invoice `own` itself, backcharged invoices
// and negative ones left out. Reads the files only (the second buffer), never the invoice
// being edited.
Money OtherUnpostedBillings(std::string_view job, std::string_view costCode, long codid, unsigned long own);

// Retention still held on the posted invoices of the job and cost code.
Money RetainedToDate(std::string_view job, std::string_view costCode);

// The change-order line `codid` into the JCCOD buffer and its change order into JCCOH;
// false when there is none (0) or either is not on file.
bool ReadChangeOrderLine(long codid);

// The contract, change-order, unit and prior-billing figures of `inv` from its cost line
// (`cod` for a change-order invoice, else nullptr).
void CalcBillingPosition(BillingFigures& b, const klvdata::APINVB_Record& inv, const klvdata::JCCOST_Record& jcc,
                         const klvdata::JCCOD_Record* cod);
// The figures of an invoice as it is opened again: totals, billed to date, the rates.
void OpeningFigures(BillingFigures& b, const klvdata::APINVB_Record& inv, bool changeOrder);
// The totals from this invoice's amount: surcharge, backcharges, approved, net, not
// discountable and discount.
void RecalcTotals(BillingFigures& b, klvdata::APINVB_Record& inv);

// The entries of the Billing Info, Backcharges and Discount tabs that move other figures.
enum class BillingEntry {
  BilledToDate,
  BilledToDatePercent,
  BilledToDateQuantity,
  ThisInvoice,
  ThisInvoicePercent,
  ThisInvoiceQuantity,
  Retention,
  RetentionRate,
  BackCharged,
  SurchargeRate,
  SurchargeAmount,
  DiscountRate,
  DiscountAmount,
};
// Brings the figures in line after `entry` took a new value (the totals included).
void TakeBillingEntry(BillingEntry entry, BillingFigures& b, klvdata::APINVB_Record& inv);

// ---- the save ------------------------------------------------------------------------------

// The payment fields of the invoice as a save leaves them: a prepaid invoice (pay type 1
// hand check or debit card, 2 credit card) paid in full less retention and discount, an
// open one with its payment fields cleared.
void SetPaymentFields(klvdata::APINVB_Record& inv);
// Rewrites the invoice's payment: its APINVPMB rows go, a prepaid invoice gets one new
// row; its lines' payments and payment shares are cleared. Answers an empty text when done,
// else the text to report.
std::string WritePayment(const klvdata::APINVB_Record& inv);
// What hangs on an invoice that is deleted: its payment rows and its lines with their
// payment shares. Answers an empty text when done, else the text to report.
std::string DeleteInvoiceRows(unsigned long invoice);
// Refreshes the copies of the unposted invoice files, as every invoice form does after a
// save (invoices::CopyUnpostedInvoiceFiles); answers the text to report when a copy
// failed, else an empty text.
std::string BackUpBatchFiles();

// ---- commitments -----------------------------------------------------------------------------

// One line of a subcontract commitment with what the invoice in hand bills on it. The form
// keeps these amounts for its own invoice; the shared commitment lines are not written.
struct CommitmentLine {
  long DetailID = 0;
  long SequenceNo = 0;
  std::string Description;
  Money Original, Previous, ThisCommitment, ThisInvoice;
};
// The lines of commitment `poid` in their order, each with what invoice `invoice` billed on
// it when last saved (its link row), 0 on a line without one.
std::vector<CommitmentLine> CommitmentLines(long poid, unsigned long invoice);
// What the lines bill altogether.
Money CommitmentBilled(const std::vector<CommitmentLine>& lines);
// Replaces the invoice's link rows and distribution lines by one of each per line that it
// bills. Answers an empty text when done, else the text to report.
std::string WriteCommitmentLinks(const klvdata::APINVB_Record& inv, const std::vector<CommitmentLine>& lines);
// Takes the invoice's link rows off the commitment lines (a deleted invoice).
std::string DeleteCommitmentLinks(unsigned long invoice);

}  // namespace klvap::subcontracts
