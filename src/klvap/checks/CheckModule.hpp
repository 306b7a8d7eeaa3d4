#pragma once
// The run values of the check module: what the check run sets and every check layout
// reads. One set per process, kept between calls; nothing clears them between runs.
#include <string>
#include <string_view>

#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::checks {

using klv::rt::Byte;
using klv::rt::Decimal;
using klv::rt::Long;
using klv::rt::Text;

// The company block of the check faces and vouchers (filled by the layout dispatch).
extern Text<50> CoName;
extern Text<50> CompanyAddress1, CompanyAddress2, CompanyCity;
extern Text<2> CompanyState;
extern Text<10> CompanyZipCode;
extern Text<20> CompanyPhone;
extern Text<60> CoLine1, CoLine2, CoLine3, CoLine4;

extern Text<10> CheckFormat;      // the checking account's format code
extern Text<250> CheckFormFile;   // the user-designed form file
extern Text<8> PrintPass;         // "All", "Checks" or "Vouchers"
extern Long CheckDate;            // the run's check date
extern Text<5> VoucherPaper;      // "Check" before the voucher paper window
extern Text<3> VoucherPaperMark;  // "EFT" when vouchers print on plain paper
extern Byte VoucherCompanyAddress;  // the voucher prints the company block
extern Text<7> PrintHeight;       // "Highest", "Higher", "Normal", "Lower", "Lowest"

// The check print run whose APCPRINT rows the layouts print (APCP:RunID).
extern Long APCPrintRunID;
// A new run id: above every run id on file, and held for this program in the company's
// number reservations, so that no other program (another station, or this one on another
// thread) is given it, even at the same instant and while this program's rows of the run
// are not yet committed. It is held until ReleaseAPCPrintRunID (or this program's end).
// Taken in a write transaction of its own, committed at once; inside the thread's open
// transaction on the embedded database (which then holds the company's write lock).
// 0 when no id could be had (no database, or the write lock not had in time).
Long NewAPCPrintRunID();
// Gives a run id this program holds back, once its rows are gone (or committed); on the
// database server inside a transaction, on a connection of its own, as it was taken.
void ReleaseAPCPrintRunID(Long run_id);

// The stub amounts SetModuleVariables derives from the current APCPRINT record.
namespace MOD {
extern Decimal<15, 2> NotPaid[17];
extern Decimal<15, 2> DiscRet[17];
extern Decimal<15, 2> DiscBkChg[17];
extern Decimal<15, 2> TotalNotPaid, TotalDiscRet, TotalDiscBkChg;
// "Continued on the Stub Continuation Sheet." when the check's stub lines go on there
// (ContinuationQueue holds lines of its number and ContinuationSheetsFollow is set); blank
// otherwise.
extern Text<60> StubContinued;
}  // namespace MOD

// Set while the check run prints: the stub lines that do not fit print on continuation
// sheets after the checks (an instant check has no such sheets).
extern Byte ContinuationSheetsFollow;

// The stub lines that did not fit their check's stub (prefix CQ:), in printing order, the
// rows of one check together; the check record builder fills it.
struct ContinuationRow {
  Text<15> CheckNo;
  Text<7> Type;  // "Check" or "Voucher"
  klv::rt::ULong Vendor = 0;
  Text<30> InvoiceNo;
  Long Date = 0;
  Text<40> Description;
  Decimal<15, 2> Goss, NotPaid, Discount, NetAmount;
  klv::rt::ULong APIPRecordID = 0;
};
extern klv::rt::Queue<ContinuationRow> ContinuationQueue;

// The first page of each check's continuation sheets in "Continuation.pdf" (prefix CPQ:).
struct ContinuationPageRow {
  Text<15> CheckNo;
  klv::rt::UShort PageNo = 0;
  Text<7> Type;
};
extern klv::rt::Queue<ContinuationPageRow> ContinuationPageQueue;

// Fills the MOD values from the current APCPRINT record buffer.
void SetModuleVariables();
// Fills MOD::StubContinued alone (SetModuleVariables does it too), for the layouts whose
// stubs show no other MOD value.
void SetStubContinued();

// PrintHeight for SYS:LaserPrintHeight: 0 "Normal", 1 "Higher", 2 "Lower", 3 "Highest",
// 4 "Lowest"; other values "Normal".
std::string_view PrintHeightName(int setting);
// Blank filler lines above a laser page for a PrintHeight: "Highest" 0, "Higher" 1,
// "Normal" 2, "Lower" 3, "Lowest" 4, anything else 0.
int PrintHeightFillers(std::string_view height);

}  // namespace klvap::checks
