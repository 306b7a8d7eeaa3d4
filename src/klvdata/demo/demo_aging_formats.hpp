#pragma once
// The demo company's variants of the posted invoice analysis formats: one saved format for
// each option the format form offers beyond the plain one of every report code (a due-date
// bucket, paid dates, a vendor list long enough to be tested a row at a time, job and account
// lists, a user-defined test, insurance, landscape with bars, separate reports by job).
// Written after every other saved format, so that no format the demo held before moves.
#include <cstdint>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

// The variants' titles, by which the tests and the docs name them.
inline constexpr const char* AgedFrom3160Title = "Aged from 31-60";
inline constexpr const char* PaidByDateTitle = "Paid Invoices by Date";
inline constexpr const char* HundredTwentyVendorsTitle = "120 Vendors";
inline constexpr const char* TwoJobsTitle = "Two Jobs and Payables";
inline constexpr const char* UnionSubsAgedTitle = "Union Subs Aged";
inline constexpr const char* InsuranceTitle = "Subcontractors with Insurance";
inline constexpr const char* LandscapeBarsTitle = "Detail Landscape with Bars";
inline constexpr const char* StandardByJobTitle = "Standard by Job";

// The paid-dates variant's range: payments of the last `PaidDaysBack` days up to today.
inline constexpr int PaidDaysBack = 90;
// The vendor list's length (fewer when the demo has fewer vendors).
inline constexpr int ListedVendors = 120;

// Sets in the APLIMITS buffer what a new posted invoice analysis format of `code` holds as its
// form makes one (both invoice types, invoice-date limits, posted order, job and non-job,
// every cost code, the user's labels, vendors alphabetic, the form's bar colour).
void set_new_aging_format_fields(const char* code);

// Writes the variants into the open company, `today` the demo's day. Answers how many were
// written. Throws std::runtime_error when a row cannot be written.
std::int64_t write_demo_aging_formats(klv::rt::Date today);

}  // namespace klvdata::demo
