#pragma once
// The company's check run lock: whatever takes the account's next check numbers and prints
// them holds it, so that two of them never take one number. The check window holds it
// from its opening to its close (one check run of a company at a time); an instant check
// of invoice entry holds it from the test of its number to the next number remembered. A
// process lock (platform/db/process_lock.hpp): another station's holder is named to the
// clerk, and a holder that ended, however, holds it no longer.
#include <string>
#include <string_view>

#include "platform/db/process_lock.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// "A check run is in progress at <station> by <first name> <initial>. since <time>." from
// the holder's note (its date too when not today); "An instant check is being printed ..."
// for an instant check's; a sentence that names nobody when the note cannot be read or
// names a process that has ended (an older holder's).
std::string CheckRunInProgress(const klv::db::ProcessLockHolder& holder);

// Takes the lock for this program. When another program holds it, asks (caption "Check
// Run in Progress"): CheckRunInProgress, then `advice`, with "&Wait" and `give_up`; Wait
// waits a while for it and asks again. Answers false when the clerk gives up; true when
// had, held by this program already, or when the lock cannot be tried at all (a company
// folder without locks).
// `instant_check`: the lock is taken for an instant check (its note says so).
bool TakeCheckRunLock(std::string_view advice, std::string_view give_up, bool instant_check = false);
// Takes the lock for this program without asking: take_process_lock's answer (0 had or
// held already; 32 another program's, `holder` naming it; another code when it cannot be
// tried). On the server a lock whose session ended with a restart is taken again here.
int TryCheckRunLock(klv::db::ProcessLockHolder* holder = nullptr, bool instant_check = false);
// Whether this program holds the lock.
bool HoldsCheckRunLock();
// Lets the lock go (nothing when this program does not hold it).
void ReleaseCheckRunLock();

// Whether check number `number` is already on checking account `account`: a payment that
// carries it (posted, a hand check waiting to be posted, or the payment of an invoice not
// posted yet: an instant check printed or a hand check entered) or a ledger row of the
// account. The payment of invoice `own_invoice` (an instant check printed again for its
// invoice) does not count. Read under the check run lock, which every program that prints
// checks holds from this test until its number is written.
bool CheckNumberUsed(const std::string& number, const std::string& account, klv::rt::ULong own_invoice = 0);

}  // namespace klvap
