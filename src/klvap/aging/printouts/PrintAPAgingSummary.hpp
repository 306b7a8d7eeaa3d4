#pragma once
// The "Payables Aging Report Summary": no invoice lines; for each vendor (under each job
// when the format separates by job) a heading, its insurance lines on request, its aging
// analysis block, the amount it has selected for payment and its numbers of invoices and
// jobs; job analysis blocks, and the report's block, selected total and counts at the end.
namespace klvap {

void PrintAPAgingSummary();

}  // namespace klvap
