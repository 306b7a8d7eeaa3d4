#pragma once
// The check layout dispatch: prints the check run, an instant check or the alignment
// sample with the layout procedure of the checking account's format, one pass for paper
// checks and one for electronic-funds-transfer vouchers, and cuts each pass's run PDF
// into one file per check ("Check #<number>.pdf", "Voucher #<number>.pdf") in the
// "Brintacor" folder of the user's application-data folder.
//
// What a pass needs comes from the check module: the run's PayQueue (mode 0),
// CheckFormat and CheckFormFile (mode 0; else the company's, or the checking account's
// GLBK:CheckFormat), ACCOUNTFIELD. What it leaves: the printed checks, the APCPRINT rows
// of the last pass (CreateAPCPrint), CheckPdfQueue (one entry per file written; on a
// reprint of the run the entries of the checks already in PaidQueue stay) and
// VoucherEmailQueue (the first voucher of each vendor).
#include <string>
#include <string_view>

#include "platform/rt/types.hpp"

namespace klvap::checks {

// What is printed: the check run, the alignment sample, an instant check for a group of
// general-ledger entries (its id in REPORTFILTER), an instant check for an unposted
// invoice (its id in REPORTFILTER, ".1" for the subcontract summary).
enum CheckPrintMode : int { CheckRunPrint = 0, SamplePrint = 1, GroupInstantPrint = 2, InvoiceInstantPrint = 3 };

enum class PrintChecksOutcome {
  Printed,    // every pass printed (an empty run prints nothing and counts as printed)
  Cancelled,  // the user cancelled a pass's printing
  Failed,     // a pass could not print: an invalid format code, a missing form file, or
              // pages that reached no printer
};

// Prints in `mode`. A pass that fails or is cancelled ends the printing: no later pass
// runs, and the caller (the check run) undoes the run.
PrintChecksOutcome PrintAPChecks(int mode);
// The exported form: the mode from DECIMALVARIABLE; GLOBALRESPONSE RequestCompleted when
// printed, else RequestCancelled.
void PrintAPChecks();

// One sample check with the checking account's layout, between the paper prompts
// (check stock before, plain paper after).
void PrintAlignmentAPCheck();

// The instant check of invoice entry: the unposted invoice `invoice_id` paid from
// `account`, with the subcontract summary on its stub when asked, printed `copies` times
// (1 to 3). Answers the outcome of the last copy printed.
PrintChecksOutcome PrintInvoiceInstantCheck(klv::rt::ULong invoice_id, std::string_view account,
                                            bool subcontract_summary, int copies);

// A per-check file's full name in RunPdfFolder(): "Check #" (or "Voucher #"), the check
// number without its leading zeros, ".pdf". Empty when that number may not name a file
// (SafeCheckNumberForFile): such a check gets no file.
std::string CheckPdfFileName(bool voucher, std::string_view check_number);

}  // namespace klvap::checks
