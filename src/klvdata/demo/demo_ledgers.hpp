#pragma once
// The demo company's other ledgers, as the sibling libraries' lists show them: equipment
// and its cost categories, inventory locations, bins, items and vendor catalogues, sales
// tax codes (GST and PST among them), customers with their ship-to addresses, and the
// standard texts of purchase order lines. Fixed data (no random numbers): the same every
// time. Runs inside the demo generator, after the vendors are written; the catalogues
// take the first vendors by id.
#include <cstdint>

namespace klvdata::demo {

struct LedgerDemoSummary {
  std::int64_t equipment = 0, equipment_categories = 0, locations = 0, bins = 0, items = 0, catalog_rows = 0;
  std::int64_t tax_codes = 0, customers = 0, ship_to_addresses = 0, standard_texts = 0;
};

// Throws std::runtime_error when a row cannot be written.
LedgerDemoSummary fill_ledger_demo();

}  // namespace klvdata::demo
