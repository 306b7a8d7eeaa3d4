#pragma once
// The demo company: a new company filled with consistent, realistic data at a chosen
// scale, the same for the same seed and date.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "klvdata/company.hpp"
#include "platform/rt/types.hpp"

namespace klvdata::demo {

struct DemoOptions {
  int vendors = 50;
  int invoices = 500;            // posted invoices; unposted batches and purchase orders follow the scale
  std::uint64_t seed = 1;
  klv::rt::Date as_of = 0;       // the demo's "today" (dates lie before it); 0 is today
  std::string country;           // blank: the USA; "Canada": places in provinces, GST 5 %, PST 7 % in British Columbia
  std::optional<ServerDatabase> server{};  // the company's data on a database server (none: company.db)
  std::string admin_password;    // the administrator ADM (every right); required, 8 characters at least
  std::string clerk_password;    // the clerk CLK (no posting, no vendor changes); likewise
  int password_iterations = DefaultPasswordIterations;
  std::function<void(const std::string&)> progress;  // one line per stage, when set
  // Run with the filled company open, before it is complete: the posted history, a step
  // of an upper layer (klvap::with_history). Not set: the base demo alone.
  std::function<void(const DemoOptions&)> history;
};

// What the generator wrote.
struct DemoSummary {
  std::int64_t vendors = 0, jobs = 0, budget_lines = 0, accounts = 0;
  std::int64_t invoices = 0, invoice_lines = 0, payments = 0, payment_lines = 0;
  std::int64_t batches = 0, unposted_invoices = 0, unposted_lines = 0;
  std::int64_t purchase_orders = 0, purchase_order_lines = 0;
  std::int64_t paid_years = 0;       // APHIST rows: a vendor's amount paid in one year
  std::int64_t remit_addresses = 0;  // ARSHIPTO rows of vendors
  std::int64_t notes = 0, phone_numbers = 0;
  std::int64_t import_sources = 0, import_files = 0;  // purchase order import sources and their files
};

// Creates the company in the folder (missing or empty) and fills it; the company stays
// open. Nothing is in the folder before the company is complete (see create_company).
// Throws CompanyError (bad options, a password shorter than MinPasswordLength, the
// folder) or std::runtime_error (a file error).
DemoSummary create_demo_company(const std::filesystem::path& folder, const DemoOptions& options);

// Fills the open company, which must hold no vendors yet.
DemoSummary fill_demo_company(const DemoOptions& options);

// The job cost account a contractor gives a budget line of the cost type ('L' labor 5000,
// 'M' material 5100, 'S' subcontract 5200, 'E' equipment 5300, of the demo's chart of
// accounts): the account its JCCOST row carries and its posted invoice lines are charged to.
const char* job_cost_account(char type);

}  // namespace klvdata::demo
