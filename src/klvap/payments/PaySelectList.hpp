#pragma once
// The payment selection's list and the routines that select and deselect its invoices.
//
// PaySelection holds the rows of "Invoice Payment Selection" (one per open invoice that
// the saved limits admit), their totals and the state of one selection command. The
// window (APPaySelect) owns one; Select All runs on it without a window as well.
//
// The routines work on the invoice in the API buffer and on a row of the list:
//   SelectInvoiceForPayment   the whole open amount, with the discount when it may be taken
//   SelectRetentionForPayment the whole open retention
//   DeselectInvoiceForPayment every unposted payment of the invoice removed
//   RefreshPaySelectRow       the row computed again from the invoice (and the activity line)
// The selecting ones take the row's amounts out of the totals; RefreshPaySelectRow adds
// the new ones back. They write APINV, APDETAIL, APINVPMT and APDETPMT and neither open
// nor close the transaction around them (the commands do).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/abc/queue_list.hpp"
#include "platform/db/row_mark.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

using PayAmount = klv::rt::Decimal<15, 2>;

// One listed invoice. The list shows the first fifteen fields, one per column; the three
// icon columns show their icons over a blank text.
struct PaySelectRow {
  klv::rt::Text<1> SQFlagText{};
  klv::rt::Text<1> SQAttachmentsText{};
  klv::rt::Long SQInvoiceID = 0;
  klv::rt::Long SQVendorID = 0;
  klv::rt::Text<30> SQVendorName{};
  klv::rt::Text<1> SQVendorEFTText{};
  klv::rt::Text<30> SQInvoiceNo{};
  klv::rt::Date SQInvoiceDate = 0;
  klv::rt::Date SQDueDate = 0;
  klv::rt::Date SQDiscountDate = 0;
  klv::rt::Text<30> SQJobDisplay{};
  PayAmount SQOpenAmount{};
  PayAmount SQOpenRetention{};
  PayAmount SQAvailableDiscount{};
  PayAmount SQAmountSelected{};
  KLV_QUEUE_FIELDS(&PaySelectRow::SQFlagText, &PaySelectRow::SQAttachmentsText, &PaySelectRow::SQInvoiceID,
                   &PaySelectRow::SQVendorID, &PaySelectRow::SQVendorName, &PaySelectRow::SQVendorEFTText,
                   &PaySelectRow::SQInvoiceNo, &PaySelectRow::SQInvoiceDate, &PaySelectRow::SQDueDate,
                   &PaySelectRow::SQDiscountDate, &PaySelectRow::SQJobDisplay, &PaySelectRow::SQOpenAmount,
                   &PaySelectRow::SQOpenRetention, &PaySelectRow::SQAvailableDiscount,
                   &PaySelectRow::SQAmountSelected)

  klv::rt::Byte SQFlag = 0;  // 0 none, 1 partly, 2 in full, 7 several partial payments
  klv::rt::Byte SQAttachments = 0;
  klv::rt::Byte SQVendorEFT = 0;
  klv::rt::Short SQFlag_Icon = 1;
  klv::rt::Short SQAttachments_Icon = 1;
  klv::rt::Short SQVendorEFT_Icon = 1;
  PayAmount SQDiscountAmount{}, SQDiscountTaken{}, SQApprovedAmount{}, SQRetention{}, SQPayments{},
      SQPendingPayments{}, SQDiscountToBePosted{}, SQRetentionToBePosted{}, SQRetentionBillingsApplied{};
  klv::rt::Text<1> SQType{};
  klv::rt::Byte SQHandCheck = 0;
  klv::rt::Byte SQHoldPayment = 0;
  klv::rt::Text<30> SQVendorSortName{};
  klv::rt::Text<10> SQJobID{};
  // The text colours of the row's text columns (-1: the list's own).
  klv::rt::Long TextColour = -1;
  klv::rt::Long SelectedTextColour = -1;
  // The invoice's record as the row was read (its position and version): a run writes only
  // on an invoice still as the list shows it.
  klv::db::RowMark SQMark{};
};

// Colours of the list (red in the low byte).
inline constexpr klv::rt::Long PayRed = 0x0000FF, PayLightRed = 0xC8C8FF, PayGreen = 0x008000,
                               PayLime = 0x00FF00, PayBlue = 0xFF0000, PayAqua = 0xFFFF00;

struct PayDisputed {
  std::string InvoiceNo;
  klv::rt::Long VendorID = 0;
  PayAmount Amount{};
};

// An invoice Select All selected although its subcontract's signed contract form has not
// been received: told in one list after the run.
struct PayUnsignedContract {
  klv::rt::Long VendorID = 0;
  std::string VendorName, InvoiceNo, JobID, CostCode;
  bool operator==(const PayUnsignedContract&) const = default;
};

struct PaySelection {
  klv::rt::Queue<PaySelectRow> Rows;
  long Current = 0;  // the highlighted row (0: none)
  PayAmount TotalSelected{}, TotalOpenAmount{}, TotalOpenRet{}, TotalAvailableDiscount{};
  klv::rt::Byte ColorCoding = 1;
  bool LimitsSet = false;
  bool PostedPaymentFound = false;
  bool Generic = false;
  std::string RecordCountDisplay;
  // Sort: the column of the header sort (3, 4, 5, 7-11) and its direction; 0 the own order.
  int SortColumn = 5;
  bool SortDescending = false;
  // The command's state.
  klv::rt::Byte MultiMode = 0;
  klv::rt::Byte EFTMode = 0;
  klv::rt::Long EFTSelectedCount = 0;
  klv::rt::Byte DataMismatchFound = 0;
  std::vector<std::pair<klv::rt::Long, klv::rt::Long>> CoPayeeAnswers;  // vendor, co-payee
  // The single Select's co-payee answer, asked before its transaction (CoPayeeAskedFirst):
  // the vendor asked about (0: none) and the co-payee chosen (0: none).
  klv::rt::Long CoPayeeFirstVendor = 0, CoPayeeFirstAnswer = 0;
  // A multi-selection run: what it pays each vendor that requires co-payees by printed
  // check (the co-payee question names it, not the first invoice's share).
  std::map<klv::rt::Long, PayAmount> CoPayeeCheckAmounts;
  std::vector<PayDisputed> Disputed;
  // While Select All runs the unsigned contract warnings are gathered here, not shown
  // one box per invoice.
  bool GatherUnsignedContracts = false;
  std::vector<PayUnsignedContract> UnsignedContracts;
  std::vector<klv::rt::Long> RemindedVendors;
  std::vector<std::string> NoteJobs;
  std::vector<klv::rt::Long> ShownNotes;
  // The company's unsigned-contract warning setting, read once per load (-1 not yet).
  int WarnUnsignedContract = -1;

  // Called once while loading, when the first 50 rows are in (the window shows them).
  std::function<void()> FirstPageLoaded;

  PaySelectRow* Row() { return Current >= 1 && Current <= Rows.records() ? &Rows.at(Current) : nullptr; }
  long Find(klv::rt::Long invoiceId) const;
};

// The invoice's open amount and open retention (API buffer).
PayAmount OpenAmount();
PayAmount OpenRetention();

// Loads the rows anew from the data (the saved limits applied), then sorts them again.
void LoadPaySelectList(PaySelection& s);
// The header sort of `column` (a left click; shift: back to vendor id and invoice date).
// `reapply` keeps the current direction and headers. Highlights RestoreInvoiceID's row.
void SortPaySelectList(PaySelection& s, int column, bool shift, bool reapply, klv::rt::Long restoreInvoiceId);
// The header of a column as the sort shows it ("Due[+]"); blank for columns without one.
std::string PaySelectHeader(const PaySelection& s, int column);
void ColorPaySelectRow(const PaySelection& s, PaySelectRow& r);
void CountPaySelectRows(PaySelection& s);

void SelectInvoiceForPayment(PaySelection& s);
// The warning for one subcontract whose signed contract form has not been received, as a
// single invoice's selection tells it once its write is done.
void TellUnsignedContract(const PayUnsignedContract& u);
// The pending payment selecting the invoice in API in full gives (its open amount less the
// discount when it may be taken), for the payment method `method` (0 printed check, 1 hand
// payment or 3 EFT) and the module's hand payment date and discount setting.
PayAmount PendingInFull(klv::rt::Byte method);
void SelectRetentionForPayment(PaySelection& s);
void DeselectInvoiceForPayment(PaySelection& s, bool takeOutOfTotals = true);
void RefreshPaySelectRow(PaySelection& s);
// How many writes of the selecting routines have failed in this process so far: a command
// compares it before and after its routine.
long PaySelectWritesFailed();
// The error code of the last failed write of the selecting routines (0: none yet).
int PaySelectLastFailure();
// While one lives, a failed write of the selecting routines is counted and kept
// (PaySelectLastFailure) without a box: a run holds its transaction then, and tells
// afterwards, by name, the invoices it left.
class PaySelectQuietWrites {
 public:
  PaySelectQuietWrites();
  ~PaySelectQuietWrites();
  PaySelectQuietWrites(const PaySelectQuietWrites&) = delete;
  PaySelectQuietWrites& operator=(const PaySelectQuietWrites&) = delete;

 private:
  bool was_;
};
// Asks the co-payee question of a run for vendor `vendor` (read into APV) as the run's
// selection would, before the run opens its transaction: the answer is kept in the run
// (CoPayeeAnswers), and the selection inside the transaction takes it without asking.
void AskRunCoPayee(PaySelection& s, klv::rt::Long vendor);
// While one lives, the single Select of the invoice in API (its vendor in APV) takes the
// co-payee answer given when it was made: the question its selection (`retention`: of the
// retention alone) asks, asked before the Select opens its transaction, so that no other
// station's write waits on the clerk's answer.
class CoPayeeAskedFirst {
 public:
  CoPayeeAskedFirst(PaySelection& s, bool retention);
  ~CoPayeeAskedFirst();
  CoPayeeAskedFirst(const CoPayeeAskedFirst&) = delete;
  CoPayeeAskedFirst& operator=(const CoPayeeAskedFirst&) = delete;

 private:
  PaySelection& s_;
};

// The reminders shown while selecting.
void RemindOutstandingLienWaiver(PaySelection& s, klv::rt::Long vendorId);
void ShowImportantJobNotes(PaySelection& s);
void ShowImportantVendorNotes(PaySelection& s);

// The activity line's text for a change of the amount selected; empty when none is written.
std::string PaySelectLogText(const PaySelectRow& r, const PayAmount& before, const PayAmount& after);

}  // namespace klvap
