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
// The limit of the signed-in user's reports to the jobs the user manages.
struct ManagedJobs {
  long employee = 0;   // 0: the user sees every job
  std::string name;    // the employee's name (the limits footer's line)
  // A read that failed (not a row missing): the file's error text and what was read
  // (" Reading USERFILE", " Reading PREmp", " Reading JCManager"). A report must then
  // print nothing and say this.
  std::string error;
  bool failed() const { return !error.empty(); }
};
// The employee whose managed jobs limit the signed-in user's reports: the user's employee
// manages jobs and character 12 of the user's access flags is "0". No limit when the user,
// the user's employee link or the employee is not on file, or the employee manages no jobs;
// a failed read sets error (and a limit nobody passes).
ManagedJobs ManagedJobsEmployee();
// True when a row of this job may print: no limit, or the job is linked to the employee in
// JCMANAGER (a blank job never). A failed read of JCMANAGER sets limit.error and gives false.
bool ManagesJob(ManagedJobs& limit, const std::string& job);
}  // namespace reports

}  // namespace klvap
