#pragma once
// "Payables Aging Totals": the aging analysis of every posted invoice the saved format
// selects as one block of grand totals, with the total selected for payment and the
// numbers of invoices and jobs.
namespace klvap {

void PrintAPAgingTotals();

}  // namespace klvap
