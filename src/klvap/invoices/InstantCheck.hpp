#pragma once
// The instant check of invoice entry: what the trade invoice form and the subcontract
// invoice forms share when their "Print Check" prints the check of a hand-check invoice
// before it is posted. Each form asks its own questions in its own words and saves the
// invoice; these routines print the copies between the paper prompts, write the audit line,
// offer the next check number and make the lien waiver request. All of them work on the
// invoice in the APIB buffer. The windows of other subsystems (PrintAPChecks,
// PrintAlignmentAPCheck, GetCoPayee, LimitLienWaivers) are reached through linked.hpp.
#include <string>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::instant_check {

// Which form's words the questions and the audit line use.
enum class Wording { Trade, Subcontract };

// How many times a check was generated, as the reprint question says it: "once",
// "twice", "3 times".
std::string TimesText(int count);

// "Print Check?" (no check printed yet) or "Re-Print Check?" (`printed_before` times), in
// the form's words. Answers whether the user chose Yes.
bool ConfirmPrint(Wording wording, int printed_before);

// The invoice's vendor (APIB:VendorID) into APV; a vendor not on file leaves a cleared
// buffer with that id.
void ReadInvoiceVendor();

// "Add Co-Payee?" for a vendor that requires a co-payee (the vendor in APV); Yes opens
// the co-payee dialog. Answers the co-payee chosen (a vendor id), 0 for none.
klv::rt::ULong AskCoPayee();

// "Indicate Number of Copies": answers 1 to 3 copies; 0 when the run stops ("&Cancel", or
// "&Alignment" after the alignment check was printed).
int AskCopies();

// Prints `copies` instant checks of the invoice in APIB between the paper prompts (check
// stock before, plain paper after), one PrintAPChecks per copy. `summary` asks for the
// subcontract summary on the stub (".1"). The trade form makes the check printing offer
// printing from its preview; the subcontract forms leave that switch as they find it.
// Answers how many copies printed.
int PrintCopies(int copies, bool summary, Wording wording);

// The POSTLOG audit line ('C') of the instant check of the invoice in APIB: the trade
// form's line carries `amount` after "Amt:", the subcontract form's after "Amount:". A
// co-payee (a vendor id, 0 none) follows the payee as " AND (" id ")" name. File errors
// are shown and the run goes on; answers false in every case.
bool LogInstantCheck(Wording wording, const klv::rt::Dec& amount, klv::rt::ULong co_payee);

// "Remember Check Number?" for the invoice's check number: asked only for a numeric check
// number whose next number would not lower the account's GLM:NextCheckNo. Yes stores the
// next number in the checking account's row.
void OfferNextCheckNumber(Wording wording);

// The lien waiver request of the instant check: the current-run marks of earlier waivers
// cleared, then, unless a waiver of the check number exists, a waiver row for the check
// (marked as the current run, the co-payee's name with it) and "Print Lien Waiver?".
// The caller decides whether the invoice needs one (a job, a vendor printing waivers).
void RequestLienWaiver(klv::rt::ULong co_payee);

// The name of vendor `id` (empty when there is none); the APV buffer is left as it was.
std::string VendorName(klv::rt::ULong id);

}  // namespace klvap::instant_check
