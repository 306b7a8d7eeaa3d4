#pragma once
// The pre-post proof listing ("Payables Pre-Post Proof Report") of the unposted invoice
// batches tagged in the batch browse (TAGQUE), for the saved proof format whose id is in
// REPORTFILTER: vendor by vendor, each invoice with its terms, payment state, remit-to and
// hold, distribution lines and total, the warnings the format asks for (subcontract
// overpayments, duplicate numbers and amounts), vendor totals, grand totals and hash
// totals. PrintAPProofOld prints the same invoices and totals in the older layout.
//
// Order: entry order lists batch by batch in tag order, each batch in its entry order;
// vendor order by vendor name. A user whose reports are limited to the jobs the user
// manages sees only invoices of those jobs.
#include <string>

namespace klvap {

void PrintAPProof();
void PrintAPProofOld();

namespace reports {
// The hash count value of a job id, cost code or account: its digits read as one number
// (other characters skipped), kept as an unsigned 32-bit sum by the caller.
unsigned long HashNumber(const std::string& text);
// The employee whose managed jobs limit the signed-in user's reports (the user's employee
// manages jobs and character 12 of the user's access flags is "0"); 0 when the user sees
// every job. ManagesJob: the job is linked to the employee in JCMANAGER (a blank job never).
long ManagedJobsEmployee();
bool ManagesJob(long employee, const std::string& job);
}  // namespace reports

}  // namespace klvap
