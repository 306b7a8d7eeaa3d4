#pragma once
// The "Payables Detailed Aging Report": every selected posted invoice of the saved format in
// REPORTFILTER as a block of heading lines (type, status, dates and ages, adjustments, job
// and cost code, reference), its distribution lines, its back charge, its payments with
// their co-payee and bank clearing, what remains and what is selected for payment; an
// "A G I N G    A N A L Y S I S" block per vendor, per job when separated by job, and for
// the report, with the counts and the total selected for payment.
#include <string>

#include "klvap/aging/selection/PrintQueue.hpp"

namespace klvap {

void PrintAPAgingDetail();

namespace aging {

// The status lines of an invoice: STATFLAG and CHECKNUMBER. `pending` is TOTALPENDING (the
// pending payments and the discount to be posted).
struct DetailStatus {
  std::string STATFLAG, CHECKNUMBER;
};
DetailStatus DetailStatusOf(const PQRecord& row, const Amount& pending);

// The clearing text of a payment's G/L transaction added to `copayee` (LOC:COPAYEE):
// "    Cleared: " and the reconciliation's date, "    Cleared" without its link row, or on
// a line of its own when `copayee` is blank; nothing when the transaction is missing or
// not cleared.
std::string WithClearing(std::string copayee, klv::rt::ULong glTransId);

// A distribution line's DETAILSTRING from the APDETAIL buffer: the account display ("A"
// after it for a G/L line), the cost code's description for a job line, " - " and the
// line's description.
std::string DetailLineText();

}  // namespace aging

}  // namespace klvap
