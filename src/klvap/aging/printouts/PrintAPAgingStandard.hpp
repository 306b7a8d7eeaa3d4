#pragma once
// The "Payables Standard Aging Report" in its two layouts, on the aging printouts' shared
// body: by job (a trade invoice reported once per job of its lines when the format limits
// jobs, with vendor and report counts) and single-job (every invoice once, under its
// header's job). Each prints vendor headings (with insurance lines on request), the
// invoices' lines with their payment information, the vendor totals line or aging analysis
// block, the job and report aging analysis blocks, their export rows and, in list mode,
// the analysis view's standard rows (HDQ).
namespace klvap {

void PrintAPAgingStandardMultiJob();
void PrintAPAgingStandard();

}  // namespace klvap
