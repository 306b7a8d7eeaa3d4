#pragma once
// The insurance warnings of the subcontract invoice forms: policies of the subcontractor
// (its four policies on the vendor and its certificate rows) that will expire within 30
// days, that have expired or are marked non-compliant, each of the latter offering its
// surcharge rate for the invoice; and the subcontractor's notes flagged for payables.
#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/types.hpp"

namespace klvap::subcontracts {

// The will-expire warnings of `vendor` as of `today` (only with its advance warning on).
void WarnInsuranceExpiring(const klvdata::APVENDOR_Record& vendor, klv::rt::Date today);
// The expired and non-compliant warnings; answers the sum of the surcharge rates the user
// accepted (0 when none).
klv::rt::Real WarnInsuranceExpired(const klvdata::APVENDOR_Record& vendor, klv::rt::Date today);
// The notes of vendor `id` flagged "A" for payables, one message each.
void ShowImportantVendorNotes(klv::rt::ULong id);
// A rate as a plain number in its shortest form ("2.5", "10").
std::string RateText(const klv::rt::Decimal<5, 2>& rate);

}  // namespace klvap::subcontracts
