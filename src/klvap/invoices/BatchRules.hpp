#pragma once
// The rules the batch browse, its commands and the batch form share: the tag list of
// batches (TAGQUE), the batch's owner, security and in-use claim, the batch number as the
// invoices carry it, and the file-error message of a batch write.
#include <functional>
#include <string>
#include <string_view>

#include "klvdata/globals.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::invoices {

// The batch number as APIB:BATCHNO holds it (the digits of the number).
std::string BatchNoText(unsigned batch);

// The tag list of batches (TAGQUE): membership, adding and removing keep it unique and in
// ascending order.
bool IsBatchTagged(klv::rt::Long batch);
void TagBatchId(klv::rt::Long batch);
void UntagBatchId(klv::rt::Long batch);

// The batch in APB belongs to another user who secured it (security 1 or 2).
bool SecuredFromMe();
// The batch in APB is claimed by a user other than this one.
bool ClaimedByOther();
// That user has a NETUSER row for this company (is signed in).
bool SignedIn(const std::string& user);

// Re-reads the batch of `batch` into APB; false when it is gone.
bool ReadBatch(unsigned batch);
// Gives back this user's claim of the batch in APB (APB:InUseBy cleared; TagBatch.cpp). A
// batch another station deleted or posted since it was read holds no claim to give back:
// nothing is written and nothing told, as nothing of the clerk's was lost.
void GiveBackClaim();
// Gives back the claim of the user `holder` on the batch in APB, which this clerk chose to
// proceed over (the invoice delete's "Batch In Use" question), by the same write: only
// `InUseBy` is written; a batch another station changed meanwhile is read again and its
// claim given back when `holder` still holds it; a batch deleted or posted meanwhile holds
// no claim: nothing is written and nothing told.
void GiveBackClaimOf(const std::string& holder);
// What became of a claim's write.
enum class BatchClaim {
  Written,   // the batch is claimed (or was already this user's)
  Declined,  // the decision on the batch as it is said no; nothing written
  Gone,      // deleted or posted at another station; nothing written, nothing told
  Failed,    // refused otherwise; told (the error text followed by " Saving APBatch")
};
// Claims the batch in APB for this user by the same write (the invoice entry's claim):
// `may_claim` decides on the batch as read and, should another station have written it
// since, once more on it as read again, whose change is kept.
BatchClaim ClaimBatch(const std::function<bool()>& may_claim);

// For a write into the batch numbered `batch_no` (APIB:BATCHNO's text), inside the write's
// open transaction: takes the batch's lock (the one its posting and an import into it
// take, siblings/klvmisc/write_locks.hpp) and reads the batch again. "" when it is on file
// (or the text is no batch number); else "Batch N is no longer on file: it was posted or
// deleted at another station." followed by `not_done`, or the lock's failure. The APB
// buffer is kept.
std::string BatchStillOnFile(std::string_view batch_no, std::string_view not_done);
// Those words of the batch numbered `batch_no` found gone: "Batch N is no longer on file:
// it was posted or deleted at another station.|" followed by `not_done`.
std::string BatchNotOnFile(std::string_view batch_no, std::string_view not_done);

// For a write that belongs to the unposted invoice `invoice` of the batch numbered
// `batch_no` (an attachment or a note added to it), inside the write's open transaction:
// takes the batch's lock (the one its posting and delete take) and reads the invoice
// again. `saved`: the invoice was on file when the form showed it (not a new one still
// being entered, which is on file only once saved). "" when it is on file, or new and not
// on file; else a sentence that it was posted or deleted at another station, `not_done`,
// and what the clerk does now, or the lock's or read's failure. APIB is kept.
std::string InvoiceStillUnposted(klv::rt::ULong invoice, std::string_view batch_no, std::string_view invoice_no,
                                 bool saved, std::string_view not_done);

// The number of invoices of the batch and the sum of their amounts (APIB:APPROVEDAMOUNT),
// read through the batch key; the APIB buffer is kept.
void BatchCountAndTotal(unsigned batch, long& count, klv::rt::Decimal<15, 2>& total);

// The exclamation sound before a message, only with the user's audible beeps.
void BeepIfAudible();

}  // namespace klvap::invoices
