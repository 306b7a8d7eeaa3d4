#pragma once
// The demo company's particular cases: the rows that later windows, reports and robot
// scripts look for by what they are (a repeating batch, a secure batch of the clerk's,
// prepaid invoices, a printed instant check, saved report formats, an EFT vendor ...),
// written once the bulk of the company is in, with ids after every row written before.
// Fixed data (no random numbers) over the vendors, jobs and ids the generator hands
// over, so the same seed and date give the same rows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

// The date of an unposted invoice entered `days_ago` days before `today`, kept in today's
// month: the demo's fiscal periods are open from the current month on, and every batch
// it makes can be posted as it stands.
klv::rt::Date UnpostedInvoiceDate(klv::rt::Date today, int days_ago);

struct CaseContext {
  klv::rt::Date today = 0;
  bool canada = false;
  std::vector<std::uint32_t> subcontractors, suppliers;  // the first active ones, by id (at least one vendor in all)
  std::string job;                                       // an active job of the bulk
  std::uint32_t next_invoice_id = 1, next_detail_id = 1;  // above every invoice and line id written
  int next_batch = 1;                                      // above every batch id written
  struct ReceivedLine {
    std::int32_t detail_id;
    std::int64_t quantity;  // whole units
  };
  std::vector<ReceivedLine> received;  // purchase order lines received in full (a few)
  std::string user_password;           // the report user's (the clerk's)
  int password_iterations = 0;
  std::int64_t bulk_invoices = 0;  // the late cases: the bulk's posted invoices have ids 1 to this
};

struct CaseSummary {
  std::int64_t vendor_notes = 0;  // notes written on vendors
  std::int64_t batches = 0, invoices = 0, lines = 0, prepaid = 0;
  std::int64_t report_formats = 0, attachments = 0;
  // Written by the late cases: vendors, posted invoices with their lines and payments,
  // vendors' years paid (APHIST rows).
  std::int64_t vendors = 0, posted_invoices = 0, posted_lines = 0, payments = 0, payment_lines = 0, paid_years = 0;
};

// Throws std::runtime_error when a row or a file cannot be written.
CaseSummary write_demo_cases(const CaseContext& context);

// The cases written last, after the demo's posted history when it has one, so that no id
// or choice made before them moves (the proof listing's further cases, paid taxed
// invoices across states). Throws std::runtime_error when a row cannot be written.
// `bulk_invoices`: the bulk's posted invoices (ids 1 to that number), those the demo holds
// without its history.
CaseSummary write_late_demo_cases(klv::rt::Date today, bool canada, std::int64_t bulk_invoices);

// The user-defined fields' values of the bulk's vendors and jobs (by id: no random numbers).
std::string vendor_user_field(std::uint32_t vendor_id, char type, int field);
std::string job_user_field(std::size_t job_index, int field);

}  // namespace klvdata::demo
