#pragma once
// The backup before a posting, and the posting's waits told in a window.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/transaction.hpp"

namespace klvmisc {

// Backs the open company's database up into its "backups" folder as a dated copy taken
// while other users go on working, keeping the newest copies: "BackupGenerations" of
// section "Company" in company.ini, 5 when missing or not a number of at least 1. A failure
// is shown ("The data files could not be backed up." with the reason, caption "Backup Data
// Files") and answered: 0 when the backup was made, else the file error. A caller for whom
// the backup was wanted does not post after a failure.
int PREPOSTBACKUP();

// The check every posting makes before it writes: the company's database passes the
// engine's quick check (on a company file, SQLite's `quick_check`; a server answers for its
// own pages), else the user is told the damage and the newest backup to put in its place
// (caption "Backup Data Files"). Answers 0 when the company is sound, else the file error.
// The finding is the newest of the checks the opening runs behind the work; until the
// first has finished this waits for it. PREPOSTBACKUP runs it before copying.
int PrePostCheck();

// Waits for the check the opening runs behind the work, when it has not finished (a large
// company's first seconds): the wait cursor, and past 2 seconds a window saying that the
// company's file is being checked, which closes itself when the check ends. Returns at once
// otherwise, and without a window driver on the thread (then PrePostCheck waits silently). The postings call it before they claim the posting, so that no station holds
// the office's posting while it waits.
void AwaitOpeningCheck();

// A posting's wait for what another station holds: `attempt` is given the seconds it may
// wait and answers 32 (klv::db::FileLocked) while it was not let in. Past 2 seconds of it,
// a window says `waiting` (what the posting waits for) until `attempt` answers otherwise or
// `seconds` are used up, then closes itself; without a window driver on the thread the
// whole wait is one silent `attempt(seconds)`. Answers the last attempt's answer.
int AwaitTelling(double seconds, const std::string& waiting, const std::function<int(double)>& attempt);

// Opens the thread's transaction for a posting's write as `tx.begin` (over `files`) or
// `tx.begin_all` (no files given) would, waiting at most `seconds` for the company's write
// lock: the wait cursor, and while another station keeps writing past 2 seconds, a window
// saying what the posting waits for, which closes itself when the lock is had or the time
// is up. Without a window driver on the thread the lock is waited for silently. Answers
// what the transaction's opening answered (its error set as usual).
int BeginPostingWrite(klv::db::Transaction& tx, double seconds, const std::vector<klv::db::File*>* files = nullptr);

// What a person is told of a damaged company: nothing was posted, and the newest backup to
// put in the company file's place.
std::string DamagedMessage();

// Whether PrePostCheck found the company sound on this thread since this was last asked
// (the answer forgets it): the posting controller, which checks every posting a person
// asks for, does not read the whole file again right after its caller did.
bool TakeSoundCheck();

// What a posting does before it writes: the backup when the user wants one (PREPOSTBACKUP),
// else the check alone. A caller does not post unless this answers 0.
int PrepareToPost(bool backup_wanted);

}  // namespace klvmisc
