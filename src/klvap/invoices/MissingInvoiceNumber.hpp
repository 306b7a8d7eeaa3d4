#pragma once
// "Missing Invoice Number": the question the invoice forms ask when the invoice in APIB
// has no number and the company still wants to be warned (SYS:WarnMissingInvoiceNo; the
// caller has read the SYSTEMS row). "&Don't Ask" turns the warning off for the company
// and goes on. Each form gives the question in its own words.
namespace klvap::invoices {

// Answers true when the user chose to enter a number (the form then takes the user to
// the invoice number); false when there was nothing to ask or the user went on.
bool WantsMissingInvoiceNumber(const char* question);

}  // namespace klvap::invoices
