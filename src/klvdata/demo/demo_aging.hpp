#pragma once
// The demo company's aging cases: two vendors of their own whose posted invoices fall on
// each edge of the aging buckets (due today, yesterday, 30, 31, 60, 61, 90 and 91 days ago,
// no due date), with discounts expiring around today, a trade invoice on two jobs and a
// G/L line, one under a job no longer on file, one held and one disputed, payments waiting
// by hand check and by card, a subcontract billing paid in part by a joint check and an
// invoice whose discount was taken over two checks. Written after every other row of the
// demo, so that nothing the demo held before moves.
#include <cstdint>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

// The names the aging printouts' tests find the cases by (with the invoice numbers, "AG-...").
inline constexpr const char* AgingSupplierName = "Tideline Lumber & Hardware";
inline constexpr const char* AgingSubcontractorName = "Crestview Drywall Systems";
inline constexpr const char* AgingMissingJob = "990404";  // a job no longer in JCHEADER

struct AgingDemoSummary {
  std::int64_t vendors = 0, posted_invoices = 0, posted_lines = 0, payments = 0, payment_lines = 0, paid_years = 0;
};

// Writes the cases into the open company, dated from `today` (the demo's day), the vendors
// in Vancouver for a Canadian company. A demo without an active subcontractor and supplier,
// or without two active jobs with material budget lines, has none of them. Throws
// std::runtime_error when a row cannot be written.
AgingDemoSummary write_demo_aging_cases(klv::rt::Date today, bool canada);

}  // namespace klvdata::demo
