#pragma once
// The instant check of invoice entry: what the trade invoice form and the subcontract
// invoice forms share when their "Print Check" prints the check of a hand-check invoice
// before it is posted. Each form asks its own questions in its own words and saves the
// invoice; these routines print the copies between the paper prompts, write the audit line,
// offer the next check number and make the lien waiver request. All of them work on the
// invoice in the APIB buffer. The windows of other subsystems (PrintAPChecks,
// PrintAlignmentAPCheck, GetCoPayee, LimitLienWaivers) are reached through linked.hpp.
#include <functional>
#include <string>

#include "platform/abc/form.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klvap::instant_check {

// The check number lookup of a paid invoice: "Assign Next Available Check Number?" for the
// checking account in APIB; Yes makes the account's next check number the invoice's. Answers
// whether it did (the form then shows and selects the check number).
bool AssignNextCheckNumber();

// The right to print checks, tested again as "Print Check" is pressed (it may have been
// taken away while the form was open): without it `right` turns false and the button
// "?PRINTCHECK" hides. Answers whether the user still has the right.
bool StillMayPrint(klv::ui::Window& w, bool& right);

// The entry a hand check still lacks: the check number, else the checking account; nullptr
// when both are filled in.
const char* MissingCheckEntry();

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

// The end of a "Print Check" run once every question is answered.
struct PrintRun {
  Wording wording = Wording::Trade;
  int copies = 1;
  bool summary = false;                       // the subcontract summary on the stub
  klv::abc::WindowManager::SaveStep payment;  // the invoice's payment, written with the invoice
  std::function<void()> saved;                // the invoice is saved with its raised count
  std::function<klv::rt::Dec()> amount;       // the audit line's amount, once saved
  bool lien_waiver = false;                   // the invoice needs a lien waiver request
};
// The invoice in APIB saved by `form` (its window `w`, left open) with its print count
// (APIB:ChecksPrinted) raised by one and `payment` as the save's step; the copies printed;
// then the audit line, the next check number offered and, with `lien_waiver`, the waiver
// request, all with the co-payee the run chose (MOD::InstantCheckCoPayee). A save that
// fails puts the count back; when no copy printed the count is put back and the invoice
// saved again (a failure shows the error text followed by " Saving APInvB"). Answers
// Benign when the checks printed, else Notify.
klv::ui::Level SaveAndPrint(klv::abc::WindowManager& form, klv::ui::Window& w, const PrintRun& run);

// The name of vendor `id` (empty when there is none); the APV buffer is left as it was.
std::string VendorName(klv::rt::ULong id);

}  // namespace klvap::instant_check
