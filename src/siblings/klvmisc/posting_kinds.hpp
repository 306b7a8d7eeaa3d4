#pragma once
// The kinds of posting that POSTINGCONTROL runs. Each runs inside the posting's
// transaction, writes through the journal and answers the text of its audit line; a
// refusal throws posting::Refused and the whole posting is rolled back.
#include <string>

#include "siblings/klvmisc/posting_ledger.hpp"

namespace klvmisc::posting {

// Type 9: the invoice batches in TAGQUE.
std::string PostInvoiceBatches(Journal& journal);

// Type 6: the payments a check run printed (APIP:Posted 2), dated GLOBALDATE in the fiscal
// period SELECTEDFISCALPERIOD.
std::string PostCheckRun(Journal& journal);

// Types 14 and 10: the invoice voids of TAGQUE, and the unposted check voids (APVOID).
std::string PostInvoiceVoids(Journal& journal);
std::string PostCheckVoids(Journal& journal);

// An id that no posted or unposted invoice has and no invoice being entered holds.
klv::rt::Long FreshInvoiceId();

// Job cost to date of a job's budget line (`code`: its entry mask), of the job and of a
// change order (0: none) moved by `total` cents and `quantity` units of 0.0001.
void MoveJobCost(const std::string& job, const std::string& code, klv::rt::ULong change_order, Cents total,
                 std::int64_t quantity);

// The vendor's running figures after a posting moved them: APV:CurrentBalance by
// `balance`, and `paid` (cash paid, retention included) on `paid_date` into APHIST of its
// year and APV:PaidThisYear when that year is this year.
void MoveVendor(klv::rt::ULong vendor, Cents balance, Cents paid, klv::rt::Long paid_date);

}  // namespace klvmisc::posting
