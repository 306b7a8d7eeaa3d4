#pragma once
// The detailed subcontractor status report (and its material code twin): every selected
// subcontract with its change orders, invoices, retention, back charges and payments, the
// totals per cost code, job or subcontractor and report, and on request each job's accrual.

namespace klvap {

// Exported: the detailed report ("D" and "A" formats) of the subcontract report format whose
// id is in REPORTFILTER.
void PrintAPSubStatDetail();

}  // namespace klvap
