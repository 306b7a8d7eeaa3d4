#pragma once
// The check run's module state: the queues that carry a run from the check options window
// through the record builder, the layout dispatch and the reprint window back to the run,
// the run's flags and numbers, and the routines that build and release the list of
// checks, the hand payments, the check print record and the run's PDF files.
//
// One set per process, kept between calls (the run values of the layouts are in
// ../CheckModule.hpp: CheckDate, PrintPass, CheckFormat, the company block,
// ContinuationQueue, ContinuationPageQueue). The small windows of the run hand their
// answers back through these values.
#include <functional>
#include <string>
#include <vector>

#include "klvap/checks/CheckModule.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::checks {

using klv::rt::Short;
using klv::rt::ULong;

// ---- the queues ------------------------------------------------------------------------
// A list shown on screen carries the four colours of each shown column right after its
// value (normal text, normal background, selected text, selected background; -1 none).

// The checks that can be printed now ("Checks That Can Be Printed This Session").
struct AvailableRow {
  ULong AVVendorID = 0;
  Long AVVendorID_NFG = -1, AVVendorID_NBG = -1, AVVendorID_SFG = -1, AVVendorID_SBG = -1;
  Text<50> AVVendorName;  // the whole name, as the lists show it
  Long AVVendorName_NFG = -1, AVVendorName_NBG = -1, AVVendorName_SFG = -1, AVVendorName_SBG = -1;
  Text<10> AVJobID;  // the job of the check's first payment
  Long AVJobID_NFG = -1, AVJobID_NBG = -1, AVJobID_SFG = -1, AVJobID_SBG = -1;
  // "(" id ") " name, blank without co-payee: room for the longest number and the whole name
  // (30 characters cut names mid-word: "(3) Tri-County Ready Mix Suppl").
  Text<63> AVCoPayeeName;
  Long AVCoPayeeName_NFG = -1, AVCoPayeeName_NBG = -1, AVCoPayeeName_SFG = -1, AVCoPayeeName_SBG = -1;
  Byte AVEFT = 0;  // 3 electronic payment (voucher), 0 check
  Long AVEFT_NFG = -1, AVEFT_NBG = -1, AVEFT_SFG = -1, AVEFT_SBG = -1;
  Short AVEFT_Icon = 0;  // 1 check icon, 2 electronic icon
  Decimal<15, 2> AVAmount;
  Long AVAmount_NFG = -1, AVAmount_NBG = -1, AVAmount_SFG = -1, AVAmount_SBG = -1;
  Text<15> AVCheckNo;  // the first payment's check number: blank or "PreNote"
  ULong AVAPIPID = 0;  // the run mark its payments carry in APIP:Posted
  Text<1> AVType;      // invoice type of the first payment: T, S or R
  ULong AVCoPayee = 0;
  Text<25> AVEntryMask;  // job + three blanks + cost code of the first invoice
  Long AVCutoffDate = 0;  // latest invoice date of its payments
  ULong AVInvoiceID = 0;  // the invoice of a one-invoice check, else 0
  ULong AVRemitTo = 0;    // remit-to address (ARSHIPTO) of its invoices, 0 the vendor's own
  Byte AVOneCheck = 0;    // 1: this check pays one invoice only
  KLV_QUEUE_FIELDS(&AvailableRow::AVVendorID, &AvailableRow::AVVendorID_NFG,
                   &AvailableRow::AVVendorID_NBG, &AvailableRow::AVVendorID_SFG,
                   &AvailableRow::AVVendorID_SBG, &AvailableRow::AVVendorName,
                   &AvailableRow::AVVendorName_NFG, &AvailableRow::AVVendorName_NBG,
                   &AvailableRow::AVVendorName_SFG, &AvailableRow::AVVendorName_SBG,
                   &AvailableRow::AVJobID, &AvailableRow::AVJobID_NFG,
                   &AvailableRow::AVJobID_NBG, &AvailableRow::AVJobID_SFG,
                   &AvailableRow::AVJobID_SBG, &AvailableRow::AVCoPayeeName,
                   &AvailableRow::AVCoPayeeName_NFG, &AvailableRow::AVCoPayeeName_NBG,
                   &AvailableRow::AVCoPayeeName_SFG, &AvailableRow::AVCoPayeeName_SBG,
                   &AvailableRow::AVEFT, &AvailableRow::AVEFT_NFG, &AvailableRow::AVEFT_NBG,
                   &AvailableRow::AVEFT_SFG, &AvailableRow::AVEFT_SBG,
                   &AvailableRow::AVEFT_Icon, &AvailableRow::AVAmount,
                   &AvailableRow::AVAmount_NFG, &AvailableRow::AVAmount_NBG,
                   &AvailableRow::AVAmount_SFG, &AvailableRow::AVAmount_SBG,
                   &AvailableRow::AVCheckNo, &AvailableRow::AVAPIPID, &AvailableRow::AVType,
                   &AvailableRow::AVCoPayee, &AvailableRow::AVEntryMask,
                   &AvailableRow::AVCutoffDate, &AvailableRow::AVInvoiceID,
                   &AvailableRow::AVRemitTo, &AvailableRow::AVOneCheck)
};
extern klv::rt::Queue<AvailableRow> AvailableQueue;

// The checks of the run ("Vendors to Pay This Run"); each field means what its AV twin
// does. The record builder reads its buffer as "the current check" (PayVendorID, PayEFT,
// PayRemitTo, PayCoPayee, PayAmount); the layout dispatch writes PayCheckNo.
struct PayRow {
  ULong PayVendorID = 0;
  Long PayVendorID_NFG = -1, PayVendorID_NBG = -1, PayVendorID_SFG = -1, PayVendorID_SBG = -1;
  Text<50> PayVendorName;  // the whole name, as the lists show it
  Long PayVendorName_NFG = -1, PayVendorName_NBG = -1, PayVendorName_SFG = -1, PayVendorName_SBG = -1;
  Decimal<15, 2> PayAmount;
  Long PayAmount_NFG = -1, PayAmount_NBG = -1, PayAmount_SFG = -1, PayAmount_SBG = -1;
  Text<10> PayJobID;
  ULong PayCoPayee = 0;
  Text<63> PayCoPayeeName;
  Text<15> PayCheckNo;
  Long PayAPIPID = 0;
  Text<1> PayType;
  Text<25> PayEntryMask;
  Long PayCutoffDate = 0;
  Long PayRemitTo = 0;
  Byte PayEFT = 0;
  Byte PayOneCheck = 0;
  KLV_QUEUE_FIELDS(&PayRow::PayVendorID, &PayRow::PayVendorID_NFG, &PayRow::PayVendorID_NBG,
                   &PayRow::PayVendorID_SFG, &PayRow::PayVendorID_SBG, &PayRow::PayVendorName,
                   &PayRow::PayVendorName_NFG, &PayRow::PayVendorName_NBG,
                   &PayRow::PayVendorName_SFG, &PayRow::PayVendorName_SBG, &PayRow::PayAmount,
                   &PayRow::PayAmount_NFG, &PayRow::PayAmount_NBG, &PayRow::PayAmount_SFG,
                   &PayRow::PayAmount_SBG, &PayRow::PayJobID, &PayRow::PayCoPayee,
                   &PayRow::PayCoPayeeName, &PayRow::PayCheckNo, &PayRow::PayAPIPID,
                   &PayRow::PayType, &PayRow::PayEntryMask, &PayRow::PayCutoffDate,
                   &PayRow::PayRemitTo, &PayRow::PayEFT, &PayRow::PayOneCheck)
};
extern klv::rt::Queue<PayRow> PayQueue;

// Checks that the reprint window confirmed as printed.
struct PaidRow {
  ULong PaidVendorID = 0;
  Text<35> PaidVendorName;
  Text<10> PaidJobID;
  ULong PaidCoPayee = 0;
  Decimal<15, 2> PaidAmount;
  Text<15> PaidCheckNo;
  Long PaidAPIPID = 0;
  Text<1> PaidType;
  Text<25> PaidEntryMask;
  Long PaidCutoffDate = 0;
  Long PaidRemitTo = 0;
  Byte PaidEFT = 0;
  KLV_QUEUE_FIELDS(&PaidRow::PaidVendorID, &PaidRow::PaidVendorName, &PaidRow::PaidJobID,
                   &PaidRow::PaidCoPayee, &PaidRow::PaidAmount, &PaidRow::PaidCheckNo,
                   &PaidRow::PaidAPIPID, &PaidRow::PaidType, &PaidRow::PaidEntryMask,
                   &PaidRow::PaidCutoffDate, &PaidRow::PaidRemitTo, &PaidRow::PaidEFT)
};
extern klv::rt::Queue<PaidRow> PaidQueue;

// One check moved whole between the lists: the run list's row of an available check, the
// available row of a run-list check (its icon from the kind of payment), and the printed
// row the reprint window confirms or a posted run pays.
PayRow PayRowOf(const AvailableRow& a);
AvailableRow AvailableRowOf(const PayRow& p);
PaidRow PaidRowOf(const AvailableRow& a);
PaidRow PaidRowOf(const PayRow& p);

// Pending hand payments (hand checks, card payments) that the run's posting processes,
// one line per hand check.
struct HandPaymentRow {
  ULong HCVendorID = 0;
  Long HCVendorID_NFG = -1, HCVendorID_NBG = -1, HCVendorID_SFG = -1, HCVendorID_SBG = -1;
  Text<50> HCVendorName;  // the whole name, as the lists show it
  Long HCVendorName_NFG = -1, HCVendorName_NBG = -1, HCVendorName_SFG = -1, HCVendorName_SBG = -1;
  Text<20> HCPaidBy;  // "Ck #" number for a numeric check number, else the number itself
  Long HCPaidBy_NFG = -1, HCPaidBy_NBG = -1, HCPaidBy_SFG = -1, HCPaidBy_SBG = -1;
  Decimal<15, 2> HCCheckAmount;
  Long HCCheckAmount_NFG = -1, HCCheckAmount_NBG = -1, HCCheckAmount_SFG = -1, HCCheckAmount_SBG = -1;
  Long HCCheckDate = 0;
  Long HCCheckDate_NFG = -1, HCCheckDate_NBG = -1, HCCheckDate_SFG = -1, HCCheckDate_SBG = -1;
  Text<12> HCCheckingAccount;
  Long HCCheckingAccount_NFG = -1, HCCheckingAccount_NBG = -1, HCCheckingAccount_SFG = -1,
       HCCheckingAccount_SBG = -1;
  Text<15> HCCheckNumber;
  KLV_QUEUE_FIELDS(&HandPaymentRow::HCVendorID, &HandPaymentRow::HCVendorID_NFG,
                   &HandPaymentRow::HCVendorID_NBG, &HandPaymentRow::HCVendorID_SFG,
                   &HandPaymentRow::HCVendorID_SBG, &HandPaymentRow::HCVendorName,
                   &HandPaymentRow::HCVendorName_NFG, &HandPaymentRow::HCVendorName_NBG,
                   &HandPaymentRow::HCVendorName_SFG, &HandPaymentRow::HCVendorName_SBG,
                   &HandPaymentRow::HCPaidBy, &HandPaymentRow::HCPaidBy_NFG,
                   &HandPaymentRow::HCPaidBy_NBG, &HandPaymentRow::HCPaidBy_SFG,
                   &HandPaymentRow::HCPaidBy_SBG, &HandPaymentRow::HCCheckAmount,
                   &HandPaymentRow::HCCheckAmount_NFG, &HandPaymentRow::HCCheckAmount_NBG,
                   &HandPaymentRow::HCCheckAmount_SFG, &HandPaymentRow::HCCheckAmount_SBG,
                   &HandPaymentRow::HCCheckDate, &HandPaymentRow::HCCheckDate_NFG,
                   &HandPaymentRow::HCCheckDate_NBG, &HandPaymentRow::HCCheckDate_SFG,
                   &HandPaymentRow::HCCheckDate_SBG, &HandPaymentRow::HCCheckingAccount,
                   &HandPaymentRow::HCCheckingAccount_NFG, &HandPaymentRow::HCCheckingAccount_NBG,
                   &HandPaymentRow::HCCheckingAccount_SFG, &HandPaymentRow::HCCheckingAccount_SBG,
                   &HandPaymentRow::HCCheckNumber)
};
extern klv::rt::Queue<HandPaymentRow> HandPaymentQueue;
// The payments (APIP:RecordID) behind HandPaymentQueue's lines, as BuildHandPaymentList
// found them: the run posts these with its checks.
extern std::vector<Long> HandPaymentsListed;

// The checks whose total came out below zero (vendor name and amount); filled by
// BuildCheckRunQueue, sorted by vendor name.
struct NegativeCheckRow {
  Text<40> NCVendorName;
  Decimal<11, 2> NCAmount;
  KLV_QUEUE_FIELDS(&NegativeCheckRow::NCVendorName, &NegativeCheckRow::NCAmount)
};
extern klv::rt::Queue<NegativeCheckRow> NegativeCheckQueue;

// One per check or voucher PDF file of the run (filled by the layout dispatch).
struct CheckPdfRow {
  Text<250> CMQFileName;  // full path
  Text<15> CMQCheckNo;
  KLV_QUEUE_FIELDS(&CheckPdfRow::CMQFileName, &CheckPdfRow::CMQCheckNo)
};
extern klv::rt::Queue<CheckPdfRow> CheckPdfQueue;

// The vouchers to e-mail, one per vendor (filled by the layout dispatch).
struct VoucherEmailRow {
  Byte EQOK = 0;
  Short EQOK_Flag = 0;
  ULong EQVendorID = 0;
  Text<60> EQVendorName;
  Text<50> EQContact;
  Text<100> EQAddress;
  Text<30> EQProblem;
  Text<200> EQPDFFileName;
  Text<10> EQPageRange;
  KLV_QUEUE_FIELDS(&VoucherEmailRow::EQOK, &VoucherEmailRow::EQOK_Flag,
                   &VoucherEmailRow::EQVendorID, &VoucherEmailRow::EQVendorName,
                   &VoucherEmailRow::EQContact, &VoucherEmailRow::EQAddress,
                   &VoucherEmailRow::EQProblem, &VoucherEmailRow::EQPDFFileName,
                   &VoucherEmailRow::EQPageRange)
};
extern klv::rt::Queue<VoucherEmailRow> VoucherEmailQueue;

// The stub lines of the check being built (prefix SQ:), emptied for each check. Ordered
// whenever lines are placed or handed on by date, invoice id, then invoice text
// descending (an invoice's own line before its detail lines).
struct StubLineRow {
  Text<10> CheckNumber;
  ULong InvoiceID = 0;
  Text<30> InvoiceNo;
  Long Date = 0;
  Text<60> Description;
  Decimal<15, 2> Gross, NotPaid, Discount, Retained, Backcharge, NetAmount;
  ULong APIPRecordID = 0;  // the line's first payment
  KLV_QUEUE_FIELDS(&StubLineRow::CheckNumber, &StubLineRow::InvoiceID, &StubLineRow::InvoiceNo,
                   &StubLineRow::Date, &StubLineRow::Description, &StubLineRow::Gross,
                   &StubLineRow::NotPaid, &StubLineRow::Discount, &StubLineRow::Retained,
                   &StubLineRow::Backcharge, &StubLineRow::NetAmount, &StubLineRow::APIPRecordID)
};
extern klv::rt::Queue<StubLineRow> StubLineQueue;
// Puts StubLineQueue in its stub order.
void SortStubLines();

// ---- the run's flags and numbers --------------------------------------------------------

extern Byte CancelRun;       // 1: the user cancelled the run (paper and reprint windows)
extern Byte ReprintDone;     // 1: "Continue Without Reprinting" in the reprint window
extern Text<1> PaperKind;    // "C" check stock is about to print, "P" plain paper next
extern Byte AlignmentMode;   // 1 while an alignment sample prints
extern Byte PreviewOnly;     // 1 while a preview run shows its checks with printing from the preview off
extern Text<1> CheckSortOrder;  // "A" checks in vendor-name order, "N" in vendor-number order
extern Decimal<15, 0> FirstCheck;    // the running check (and voucher) counter
extern Decimal<9, 0> VoucherNumber;  // the run's next voucher number: its first, then past each printing's
extern Byte SeparateChecksByJob;     // "Print Separate Checks by Job"
extern Byte SeparateChecksBySub;     // "Print Subcontract Summary on Check Stub"
extern Byte IncludeJobInfo;          // job number and name in stub descriptions
extern Byte SelectVendor;            // "Print for Selected Vendors": the run list is the run
extern Byte VendorSort;              // 1 the lists sort by vendor name, else by vendor number
extern Decimal<15, 2> TotalCheckAmounts;   // total of the available list (negatives left out)
extern Decimal<15, 2> TotalCheckAmounts2;  // total of the run list
extern Byte StubLineCapacity;         // stub lines the layout prints on a standard stub
extern Byte SummaryStubLineCapacity;  // stub lines beside a subcontract summary
// 1: the layout's standard stub prints the note that it continues on the continuation sheet
// on its last line (no room under its lines): a stub that continues gives that line up.
extern Byte StubNoteOnLastLine;

// ---- the run list (check options window) -------------------------------------------

// Opens this program's check window: false, and nothing done, when one is open already
// (one check window per program). EndCheckWindow ends it.
bool BeginCheckWindow();
bool CheckWindowIsOpen();
// Ends the check window once it has closed: lets the company's check run go, the last of
// what the window held, after its marks and its posting claim were given back. A station
// waiting for the run (or an instant check) starts as soon as the lock is free: let go
// before the claim, the run it waited for still claimed the posting, and its first press
// of Print Checks was refused with the name of the run it had waited for.
void EndCheckWindow();
// The company's check run (klvap/shared/CheckRunLock.hpp): one check window of the
// company at a time, on whichever station, and no instant check while one is open. The
// window takes it as it opens, before anything is listed or marked, and holds it until it
// has closed (EndCheckWindow) or its program ends. Held elsewhere, the user is told "A check
// run is in progress at STATION by USER since TIME." and may wait for it or close: false
// (and the check window ended) when the user closes. Where the lock cannot be tried at all
// (a company folder without locks) the window opens as before, its marks kept apart by
// the other users' check window activity.
bool TakeCheckRunLock();
// Before the check window writes (its listing, a run): whether it still holds the
// company's check run. On the server the lock goes with its session when the server
// restarts; it is then taken again, unless another station's check run has taken it
// meanwhile: the clerk is told so ("Check Run Ended") and false, nothing written. A lock
// that cannot be tried at all counts as held, as when the window opened.
bool KeepCheckRunLock();

// Fills AvailableQueue from the pending payments and reserves each check's payments with
// its run mark (11, 12, ...), after releasing the marks left in the file; empties
// PayQueue; moves checks below zero to NegativeCheckQueue; sets TotalCheckAmounts (and
// TotalCheckAmounts2 to 0); colours the list.
void BuildCheckRunQueue();
// Run marks are unique in the company (above every mark on file) and owned by the program
// that gave them out. The building first releases the marks left in the file: this
// program's own always, other ones (and printed marks 2 left behind) only while no other
// user has a check window open whose program runs: a window that lost the check run with
// its session (a restart of the server) keeps its marks until it ends, even while this
// program holds the check run.
//
// Gives back every payment this program marked (run mark 0): the listed checks, those
// moved to the run list and the negative ones; empties AvailableQueue and PayQueue.
// Called when the check window closes, while it still holds the company's check run.
void ReleaseRunMarks();
// Sorts AvailableQueue: electronic payments last, then vendor name (VendorSort 1) or
// number, job, co-payee.
void SortAvailableQueue();
// Fills HandPaymentQueue with the pending hand checks and card payments, one line per
// account, check number, date and vendor, sorted by check number.
void BuildHandPaymentList();
// Alternating background of a list's rows: odd rows GLO:ListBoxGreenBar, even rows none.
void ColourAvailableList();
void ColourPayList();
void ColourHandPaymentList();

// ---- the run's files ------------------------------------------------------------------

// The folder of the run's PDF files (run PDFs, per-check files, continuation sheets),
// ending in a separator.
std::string RunPdfFolder();
// Whether a check number may become part of a file name: letters, digits, '-' and '_'
// only (trailing blanks ignored), 1 to 15 characters.
bool SafeCheckNumberForFile(std::string_view check_no);
// Cuts "Continuation.pdf" per check (ContinuationPageQueue), appends each check's pages
// to its file in CheckPdfQueue (only files directly in RunPdfFolder()), deletes the cut
// files and "Continuation.pdf". False when a part was refused (an unsafe number or type,
// pages outside the sheets, a file elsewhere) or failed; a check's file is replaced only
// when it was written whole.
bool MergeContinuationPdfs();
// Deletes the run's own files of RunPdfFolder(): "Check*.pdf", "Voucher*.pdf",
// "Cont *.pdf" and "Continuation.pdf".
void RemoveRunPdfs();

// ---- the run's writes kept until its posting (a company file) --------------------------
//
// On a company file (the embedded database) a write transaction locks every file of the
// company, so the check run holds none while its checks print or its clerk answers: what
// it writes to the company's payments and check history before its posting is kept here
// and written by ApplyHeldRunWrites inside the posting's transaction. Its print rows
// (APCPRINT, a run id of its own) are written in a short transaction of their own before
// the pages print. A run killed before its posting committed has written nothing of its
// payments or history; the next check window removes its print rows as it tells of the
// unfinished run. On the database server the run keeps its transaction open from its
// start (row locks only) and nothing is held here.

// Whether the current run holds its writes (set by the run as it starts on a company file,
// cleared as it ends).
bool RunWritesHeld();
void HoldRunWrites(bool hold);
// The payment of record id `record_id` changed by `change`: at once when the run holds
// nothing (the payment read by its record id and written back; nothing when it is gone),
// else kept, in order, for ApplyHeldRunWrites. `as_read` (the payment as the run read it
// for check `check`) lets ApplyHeldRunWrites find a payment changed meanwhile.
void WriteRunPayment(Long record_id, const std::function<void(klvdata::APINVPMT_Record&)>& change,
                     const klvdata::APINVPMT_Record* as_read = nullptr, const std::string& check = {});
// The check history row in the APCHIST buffer added: at once, or kept (as above).
void AddRunHistory();
// Writes what was kept, in the order it was kept, in the thread's open transaction: each
// payment read by its record id and changed (a payment gone meanwhile is passed over),
// then the history rows. A payment whose amounts (paid, discount, retention) or vendor are
// no longer those the run read when it gave it its check was changed at another station
// while the run printed: it is left as it is and its check number added to `changed`.
// 0, or the first failed write's code (the caller rolls back).
int ApplyHeldRunWrites(std::vector<std::string>& changed);
// Forgets what was kept (an undone run, or once applied).
void ForgetHeldRunWrites();

// ---- the check print record -----------------------------------------------------------

// What the builders gather for one check before WriteCheckRecord turns it into an
// APCPRINT row (and its APCHIST copy).
struct CheckWorkArea {
  Text<15> CheckNumber;
  Decimal<15, 2> TotalNetAmount, TotalGross, TotalDiscount, TotalBackcharge, TotalRetained,
      TotalNotPaid;
  Text<120> VendorName;  // "(id) name", with " AND " and a co-payee's name
  Text<85> VendorPrintName;  // a DBA name, " dba " and the vendor's name
  Text<60> Address1, Address2, Address3, Address4;  // "AND TO: " and a co-payee's name
  Text<200> AmountInWords;
  Text<50> CostCodeDescription;
  Text<30> JobString;
  Text<9> Remainder;
  Decimal<15, 2> OriginalBudget, ChangeOrders, CurrentContract, PaymentSummary,
      DiscountTakenSummary, RetainageSummary, BackchargeSummary, TotalSummary, RemainderAmount;
  Text<30> Invoice[17];
  Long Date[17] = {};
  Text<60> Description[17];
  Decimal<15, 2> Gross[17], Discount[17], Retained[17], NotPaid[17], Backcharge[17],
      NetAmount[17];
  Text<1> StubKind;  // "T" standard, "S" subcontract summary, "A" alignment sample
  ULong SummaryInvoiceID = 0;
};
extern CheckWorkArea CheckWork;
extern Text<50> AccountString, AccountStringCheckFace;  // "Account: " and the vendor's account
extern Text<60> Expiration1, Expiration2;               // insurance expiry lines

// What CreateAPCPrint builds: 0 the check run, 1 the alignment sample, 2 an instant check
// of a ledger entry group, 3 an instant check of an invoice being entered. Set by
// CreateAPCPrint for the whole call; WriteCheckRecord takes the sample bank in mode 1.
extern int APCPrintMode;

// The APCPRINT rows WriteCheckRecord wrote since CreateAPCPrint began, and their record
// ids: the next CreateAPCPrint removes these rows, never another program's.
extern int APCPrintRowsWritten;
extern std::vector<Long> APCPrintRowsOwn;
// Reads "Check Language" once for a whole build (true) or again for every check (false).
void HoldCheckLanguage(bool hold);

// Empties CheckWork.
void ClearCheckWork();
// Stub slot `slot` (0 to 16) of CheckWork from a stub line: invoice, date, description and
// the six amounts.
void PutStubSlot(int slot, const StubLineRow& line);
// Turns CheckWork into an APCPRINT row of the current run (APCPrintRunID) and its APCHIST
// copy: bank block, MICR line, payee, totals, summary and the 17 stub slots.
void WriteCheckRecord();
// The bank block, routing and account of the APCPRINT buffer from the checking account in
// ACCOUNTFIELD (the sample bank in mode 1).
void FillBankLines();
// CheckWork.AmountInWords from PayQueue.buf.PayAmount by "Check Language" in
// KLSetup.ini: "English" in words with " Dollars" (none for a non-dollar company),
// "French" through the French words; leaves DECIMALVARIABLE and REPORTFILTER as found.
void CheckAmountInWords();

// ---- the check record builder -----------------------------------------------------------

// Rebuilds the current run's APCPRINT rows for one printing. Takes a new run id (rows of
// other runs are never touched; the rows of this process's previous run are removed),
// fills the company texts, then builds by mode: 0 every check of PayQueue (copies and
// collation by SYS:CheckCopies and SYS:CollateCheckCopies), 1-3 through the builder
// registered for the mode. `instant_id` is the invoice or group of modes 2 and 3.
// Answers the number of rows written.
int CreateAPCPrint(int mode, Long instant_id = 0);
// The exported form: the mode from DECIMALVARIABLE, the id from REPORTFILTER (an integer,
// a trailing ".1" allowed: in mode 3 the invoice's check with the subcontract summary).
void CreateAPCPrint();
// Why the thread's last file operation failed, in the clerk's words: a lost connection to
// the database server says so first; else the error text; never blank.
std::string WhyFileWorkFailed();
// Ends the current print run: its APCPRINT rows that this program wrote go and its run id
// is given back (APCPrintRunID 0). The check run calls it when it ends, whichever way
// (posted, not posted, undone, cancelled, failed), so that no work row and no reserved
// number stays until the company is next opened. A row that cannot be removed is named.
void EndAPCPrintRun();
// The builder of one instant or sample check for modes 1-3 (InstantChecks): fills
// CheckWork and StubLineQueue and calls CheckAmountInWords and WriteCheckRecord.
using InstantCheckBuilder = void (*)(Long instant_id);
void RegisterInstantCheckBuilder(int mode, InstantCheckBuilder builder);

// Routines of the run's builder that the instant and sample checks share.
void InsuranceExpiryLines();  // Expiration1/2 for the vendor in the APVENDOR buffer
void RemitToBlock();          // Address1-4 from PayQueue.buf.PayRemitTo and PayCoPayee
void StubOverflowToContinuation();  // lines beyond StubLineCapacity to ContinuationQueue
void SubcontractSummaryLines();     // the summary amounts of an "S" stub, then the overflow
// The payee name as printed: "Smith;John" becomes "John Smith".
std::string PayeePrintName(std::string_view vendor_name);
// Whether a progress payment's stub line names its invoice's job ("  Job: " and the job):
// only an invoice with a job does; the line of one without leaves the label out (a "Job:"
// with nothing after it), as a trade invoice without a job gets no job part.
bool StubLineNamesJob(std::string_view job);
// Puts StubLineQueue in order, fills the 17 slots of CheckWork from the lines of
// `check_no` and totals every line (detail lines add no gross; an "S" stub names its last
// line's invoice as the summary's).
void PlaceStubLinesAndTotals(std::string_view check_no);
// The job and cost-code texts and contract figures of the summary invoice
// (CheckWork.SummaryInvoiceID; none: JCHEADER and JCCOST buffers cleared).
void SummaryLookups();

}  // namespace klvap::checks
