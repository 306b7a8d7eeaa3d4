#pragma once
// The demo company's posted history: month by month over the demo's periods, invoice
// batches entered and posted through the posting controller, check runs paying them, a
// check void and an invoice void, the periods closed behind, opening balances of the bank
// accounts, older checks cleared and lien waivers waiting in the print queue
// (docs/company.md).
#include <cstdint>
#include <filesystem>

#include "klvdata/demo/demo_company.hpp"

namespace klvap {

struct DemoHistorySummary {
  std::int64_t months = 0, batches = 0, invoices = 0, prepaid = 0, retention_invoices = 0, order_lines = 0;
  std::int64_t check_runs = 0, checks = 0, hand_payments = 0, backcharges = 0, payments = 0, check_voids = 0, invoice_voids = 0;
  std::int64_t lien_waivers = 0, unposted_voids = 0, unposted_subcontract_invoices = 0, pending_payments = 0;
  std::int64_t opening_balances = 0, reconciliations = 0, cleared_checks = 0, queued_lien_waivers = 0;
};

// Posts the history into the open, freshly filled demo company (the options it was filled
// with). The user ADM posts; the clock is fixed at the demo's today while it runs and
// released afterwards. Throws std::runtime_error when a posting is refused.
DemoHistorySummary post_demo_history(const klvdata::demo::DemoOptions& options);

// The options with the history step set (DemoOptions::history), so that the demo company
// is complete with it.
klvdata::demo::DemoOptions with_history(klvdata::demo::DemoOptions options);

// create_demo_company with the history.
klvdata::demo::DemoSummary create_demo_company_with_history(const std::filesystem::path& folder,
                                                            const klvdata::demo::DemoOptions& options);

}  // namespace klvap
