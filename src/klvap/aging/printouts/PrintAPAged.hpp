#pragma once
// The "Aged Open Payables Report": every open posted invoice of the saved format in
// REPORTFILTER on one line, its open amount in one of five age columns by its due date,
// grouped by vendor (with insurance lines on request), optionally repeated per job, with
// vendor, job and grand totals and the total selected for payment; in list mode its lines
// also become the analysis view's aged rows (ADQ).
namespace klvap {

void PrintAPAged();

}  // namespace klvap
