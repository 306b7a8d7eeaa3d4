#pragma once
// The subcontract status summary and totals report, and the sums it prints: per cost line,
// job, subcontractor and for the whole report, the contract (original, change orders,
// current, pending) against what was billed and what was paid.
#include <string>

#include "platform/rt/decimal.hpp"

namespace klvap {

// Exported: the summary ("S") or totals (any other format but "D" and "A") of the
// subcontract report format whose id is in REPORTFILTER.
void PrintAPSubStatSummary();

namespace subcontracts {

struct InvoiceRow;

// Six figures of a "Billed:" or "Paid:" row.
struct SubStatRow {
  klv::rt::Dec gross, withheld, remaining, backcharges, net, balance;
};

// The figures of one level (a cost line, a job, a subcontractor or the report).
struct SubStatLevel {
  klv::rt::Dec original, changes, current, pending;
  SubStatRow billed, paid;
  // The balances: current contract less the net amount and the back charges.
  void Balance();
  // An invoice or payment row added to the billed and paid figures (the paid retention and
  // back charges of a paid invoice only).
  void Add(const InvoiceRow& r);
};

// The six figures of a "Billed:" or "Paid:" row as export cells, each after a tab.
std::string ExportCells(const SubStatRow& r);

}  // namespace subcontracts

}  // namespace klvap
