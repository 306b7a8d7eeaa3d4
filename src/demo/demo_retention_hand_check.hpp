#pragma once
// The demo's handwritten check of retention alone: a glazing subcontractor of its own on a
// job of its own bills its storefront work with 10 % retention in the period before the
// demo's today, is paid part of it by a hand check that period, and in the current period
// a hand check of 0.00 pays its retention. Entered as the clerk enters them (the batch,
// the pending payments, the retention chosen on payment selection's hand check) and
// posted by the posting controller, so the invoice, its payments, the check register, the
// ledger, the vendor's balance and its yearly amounts paid are the postings' own.
#include <cstdint>

#include "platform/rt/types.hpp"

namespace klvap {

// The subcontractor's name and its invoice's number, by which the case is found.
inline constexpr const char* DemoRetentionHandCheckVendor = "Lakeshore Glass & Storefront";
inline constexpr const char* DemoRetentionHandCheckInvoice = "LGS-2291";

// Posts the case into the open demo company, its checks numbered from `next_check` on
// (which moves past them). `today` lies in an open period after a closed one, which is
// opened for the invoice and its first payment and closed again. Returns false, writing
// nothing, when the demo has no room for it (no such periods, or too few jobs to place a
// job of its own between the others). Throws std::runtime_error when a posting is refused.
bool post_retention_hand_check(klv::rt::Date today, std::int64_t& next_check);

}  // namespace klvap
