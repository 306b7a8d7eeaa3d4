#pragma once
// The posting controller: unposted work reaches the ledgers here.
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvmisc {

// The refusal of a posting whose user's rights could not be read (a read that failed, not
// a user without the right): which user, why (the read's `error`, or the lost connection
// to the database server), and that nothing was posted.
std::string RightsUnreadable(const std::string& error);

// Posts what POSTTYPE names (9 invoice batches of TAGQUE; see docs/posting.md for every
// kind) in one transaction and sets POSTTYPE to 99 only after that transaction was
// committed. Any other answer (0) leaves every file as it was: a user without the right
// the kind needs, an empty TAGQUE, a refusal (an invoice dated in a fiscal period that is
// not open, an invoice already posted, a file error) that is shown to the user.
//
// Invoice batches (9), invoice voids (14) and check voids (10) are first put to the person
// in one question (what: the batches or voids, how many, the total; into which fiscal
// periods; a void whose own period is not open goes into the current one), answered
// "&Post" or "Cancel" (0, nothing written, no further word); after a committed posting a
// message says what was posted and under which journal. The check run (6) asks its own
// questions in its window.
void POSTINGCONTROL();

// The same posting without the person's part, for postings no person asks for (the demo
// company's history, benchmarks, tests that build posted data): no question and no word
// afterwards; refusals are still shown. `reversals_into_current_period`: the answer the
// question would have given for voids whose own fiscal period is not open (false: such a
// void refuses the posting).
void PostUnasked(bool reversals_into_current_period = false);

// What a check run tells its posting (6) before it: whether its vouchers printed on check
// stock, where they continue the check numbering (the account's next check number then
// goes past them), or on blank paper, numbered from the account's next voucher number.
// The next posting of a check run reads it and forgets it (blank paper unless told).
void CheckRunVouchersOnCheckStock(bool on_check_stock);
// What a check run tells its posting (6) before it: the payments (record ids) it marked
// printed. The posting then takes only those of them still marked printed, never a payment
// another run marked; untold, it takes every printed payment. The next posting of a check
// run reads it and forgets it.
void CheckRunPayments(std::vector<klv::rt::Long> record_ids);
// What a check run tells its posting (6) before it: what to do once the posting is
// committed, before the message that says what was posted (the check window shows its
// posted checks and hand payments gone). Not called when nothing was posted; the next
// posting of a check run takes it and forgets it.
void CheckRunCommitted(std::function<void()> then);
// Forgets what a check run told its next posting (the three above), for a run whose
// posting did not take it (refused before it began).
void ForgetCheckRun();

}  // namespace klvmisc
