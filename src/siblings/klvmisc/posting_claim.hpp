#pragma once
// The posting claim: which station of a company is posting right now.
//
// Every signed-in process has a NETUSER row of its own for the company (its user, host
// name, process id and start: klvdata/netuser_process.hpp); while it posts, its row
// carries the activity of the posting ("posting A/P Invoices"). Claiming takes the
// company's claim lock, tests every other row of the company (the same user's on another
// station or in another process too) and sets the own row, all in one transaction, so
// two stations can never both find the company idle and both post. A claim whose process
// has ended, on this station or another (klvdata::netuser_process_ended: the process lock
// it held while it ran is free), is cleared by the next claim instead of blocking every
// posting, and the clerk whose claim cleared it is told.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/errors.hpp"

namespace klvmisc {

// A claim of a process that had ended, cleared by a claim: its user, station and activity.
struct ClearedClaim {
  std::string user;
  std::string station;
  std::string activity;
};

// The result of a claim. When another user is busy, `busy_user` is that user's id and
// `busy_activity` the clipped activity; `code` is a file error (0 when none) when the
// claim could not be decided (the company's write lock not had in time).
struct PostingClaim {
  bool granted = false;
  std::string busy_user;
  std::string busy_activity;
  int code = 0;
  std::vector<ClearedClaim> cleared;  // claims of ended processes this claim cleared
};

// Tests the other NETUSER rows of COMPANYID in file order and, when none shows a live
// activity, sets this process's own row (USERID, COMPANYID, this station and process):
// the activity and the posting state (when `posting_state` is 0 or more). The own row is
// added when it is missing (" Getting NetUser" is shown first). Nothing is written when
// another station is busy or the claim fails (the claim lock or the write lock not had
// in time).
PostingClaim ClaimPosting(std::string_view activity, int posting_state = -1);

// "Right now <first name> <initial>. is <activity>.|<second line>" for a busy claim, from
// the busy user's USERFILE row (the caller's USR buffer is kept).
std::string BusyMessage(const PostingClaim& claim, std::string_view second_line);

// "<first name> <initial>. was <activity> at station <station>, but the program there has
// ended.|That claim was cleared and this work goes on." for a cleared claim.
std::string ClearedMessage(const ClearedClaim& cleared);

// The posting's words for the data layer's `failure` when another station's write kept it
// out past its wait (FileLocked: on a company file the files kept locked, on the server a
// lock time-out or a deadlock the server broke by cancelling the posting): the failure's
// sentence, that nothing was posted, then what to do ("The company's files are in use:
// ... this station waits. Nothing was posted.|Please try again when it has finished.").
// Empty for any other failure, or one with no sentence for a person.
std::string PostingKeptOut(const klv::db::Failure& failure);

// The posting's words for any other failure of the data layer's met in the posting's
// write (the company's files or their server refused a write, a read or the commit: a
// record another station changed or took away meanwhile, a key refused, a full disk):
// that the posting could not be written and nothing was posted, the failure's sentence
// after it where the data layer has one (never its code), then what to do. Empty for a
// damaged file or a server at its limit of connections, which are told as such.
std::string PostingRefusedByFiles(const klv::db::Failure& failure);

// Claims as ClaimPosting(); when another user is busy shows BusyMessage() (caption
// "Please Wait ...", information icon), when the claim fails shows the error text followed
// by " Saving NetUser". A granted claim that cleared claims of ended processes says so
// (ClearedMessage, caption "Activity Cleared") and goes on. Answers whether the claim was
// granted.
bool ClaimPostingOrTell(std::string_view activity, std::string_view second_line, int posting_state = -1);

// Takes the company's claim lock for the thread's open transaction, as every claim takes it
// first: no station's claim is decided until the transaction ends. 0, or the code of
// klv::db::hold_transaction_lock() (32 when it was not had in time).
int HoldPostingClaimLock();

// Sets the own row's activity (and the posting state when 0 or more) without testing the
// other rows (" Saving NetUser" on failure).
void AnnouncePosting(std::string_view activity, int posting_state = -1);

// Gives the claim back: the own row's activity blank, posting state 0 (" Saving NetUser"
// on failure).
void ReleasePosting();

// The plain sentence a user reads when the company's write lock is held past the busy
// time-out: "The company's files are in use: <first name> <initial>. at station <station>
// is <activity>.|Please try again when they are finished." for the first other row of
// COMPANYID that shows the activity of a process that has not ended (a check run holds the lock while its
// clerk answers the printing questions); empty when none does. Record buffers are kept.
std::string LockHolderNotice();
// Makes LockHolderNotice() the data layer's explanation of a FileLocked error.
void InstallLockNotice();

// Writes `value` to the entry "Posting Alert" of the section COMPANYID in NetNotify.ini
// in CONTROLPATH.
void WritePostingAlert(std::string_view value);

}  // namespace klvmisc
