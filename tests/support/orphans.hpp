#pragma once
// Rows whose owner is gone: one reading of the whole open company, through a connection of
// its own (what every station sees committed), for every parent and child the program
// relies on, whether a relation declares it or not: an invoice's lines, their payment
// shares and its prepaid payment, invoices under their batch and vendor, what describes a
// vendor (contacts, phones, insurance, remit-to addresses, notes, attachments, 1099 history,
// lien waivers), an order's lines with their serial numbers, receipts and invoice links, and
// a saved report format's lists. A test calls it after a delete, or at the end of a day's
// work, and a failure names each orphan by its file and key and the owner it lacks. The
// bodies are in orphans.cpp (the library klv_test_support).
#include <string>
#include <vector>

#include "platform/db/backend.hpp"

namespace klv_test {

// Each orphan of the company `c` reaches, one a line: "APDETB DetailID 11: its owner
// APINVB InvoiceID 10 is not on file". Empty when every row has its owner.
std::vector<std::string> orphans(klv::db::Connection& c);

// The orphans of the open company, read on a connection of the test's own.
std::vector<std::string> orphans();

// Fails the test (not fatally) naming each orphan of the open company; `when` says after
// what (a delete, a day's work) and is put before the list.
void expect_no_orphans(const std::string& when = "");

}  // namespace klv_test
