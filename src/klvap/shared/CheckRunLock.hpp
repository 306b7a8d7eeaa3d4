#pragma once
// The company's check run lock: whatever takes the account's next check numbers and prints
// them holds it, so that two of them never take one number. The check window holds it
// from its opening to its close (one check run of a company at a time); an instant check
// of invoice entry holds it from the test of its number to the next number remembered. A
// process lock (platform/db/process_lock.hpp): another station's holder is named to the
// clerk, and a holder that ended, however, holds it no longer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/process_lock.hpp"
#include "platform/rt/decimal.hpp"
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

// What another program that is still running prints with check number `number` on
// `account` now, in words ("a check run printing at station-a", "an instant check printing
// at station-a"); blank when none does. Check runs publish their numbers
// (HoldRunCheckNumbers), an open check window the numbers it will take
// (AnnounceCheckWindowNumbers) and an instant check its number (HoldInstantCheckNumber)
// before they test them, so a number another station is about to print is seen here before
// its payment is on file.
std::string LiveCheckNumberHolder(const std::string& number, const std::string& account);
// CheckNumberUsed, or a number LiveCheckNumberHolder names: the test of the number an
// instant check prints and of the number offered as the account's next.
bool CheckNumberTaken(const std::string& number, const std::string& account, klv::rt::ULong own_invoice = 0);

// The first number from `from` up that CheckNumberTaken does not find on `account`: the
// number offered as the account's next available one and a check run's first number, so
// that a number an instant check saved with its invoice (its station ended before the
// account's next number was remembered), or one another station's check run or instant
// check is printing, is never offered. `from` itself when unused,
// when it is 0 or below, or when no unused number is found near it.
klv::rt::Dec FirstUnusedCheckNumber(const klv::rt::Dec& from, const std::string& account);

// What carries check number `number` on `account` already, in words for the clerk ("the
// instant check of invoice INV-5 of vendor 7 in batch 3, not posted yet"); blank when
// nothing does. Looks where CheckNumberUsed looks, then LiveCheckNumberHolder. The payment of
// invoice `own_invoice` does not count. The test of a hand check's number, typed, saved
// (under HoldCheckNumbersLock, as an instant check publishes and tests its number) and
// posted.
std::string CheckNumberHolder(const std::string& number, const std::string& account,
                              klv::rt::ULong own_invoice = 0);

// Whether the program of `station` and `pid` has ended: a process of this station that no
// longer runs, or one whose signed-in row says it has ended (as a run's numbers are told).
bool ProgramEnded(const std::string& station, std::int64_t pid);

// A check run's numbers, published from the run's start to its end: one reservation of
// the account and number each, outside the run's transaction, so that a hand check typed
// at another station finds a number the run prints before anything of the run is
// committed: the numbers from `first` to `last` (a range this program holds already is
// kept). 0 when held, else the data layer's error. Let go by ReleaseRunCheckNumbers (at the
// run's posting, undo or end); a program that ends holds them no longer (CheckNumberHolder
// passes over its numbers, and its station's next sign-in removes them).
int HoldRunCheckNumbers(const std::string& account, long long first, long long last);
void ReleaseRunCheckNumbers();
// The number an instant check prints, published the same way from before its test until its
// run ends (a number not all digits is not published). 0 when held, else the data layer's
// error; inside the thread's transaction on a company file. Let go by
// ReleaseInstantCheckNumber.
int HoldInstantCheckNumber(const std::string& account, const std::string& number);
void ReleaseInstantCheckNumber();

// The numbers an open check window will take, announced from the time it shows its first
// number until it closes: from `first` to `last` (its first number and one after it for each
// check and voucher its lists hold), in the reservations the printing run and instant checks
// publish in, so that the number offered as the account's next (FirstUnusedCheckNumber) and
// an instant check's test pass over them while the clerk picks vendors. A new announcement
// takes the place of the window's last one, and the numbers its run publishes
// (HoldRunCheckNumbers) take the place of both. 0 when held, else the data layer's error. Let
// go by ReleaseCheckWindowNumbers as the window closes; a program that ends holds them no
// longer.
int AnnounceCheckWindowNumbers(const std::string& account, long long first, long long last);
void ReleaseCheckWindowNumbers();

// The note an instant check keeps from the save of its number until its run ends, in the
// user's run folder, one for each check (the station, process and invoice in its name): a
// station that ends in between leaves it, whatever checks the user prints afterwards, and
// the next check window tells which check may have printed (as it tells of a run that
// ended unposted), then removes it.
std::string InstantCheckNotePath(klv::rt::ULong invoice);
// The notes of the user's instant checks of the company in the run folder (also the one
// note a former version kept for the user), in name order.
std::vector<std::string> InstantCheckNotes();
void WriteInstantCheckNote(klv::rt::ULong invoice, const std::string& invoice_no, const std::string& account,
                           const std::string& number);
void RemoveInstantCheckNote(klv::rt::ULong invoice);
// The user's id as a folder name: letters and digits kept, anything else as "_" and its
// code in hex, so two ids never share a folder and none climbs out of it.
std::string UserFolderName(std::string_view user);

}  // namespace klvap
