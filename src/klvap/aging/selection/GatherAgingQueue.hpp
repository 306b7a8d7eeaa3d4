#pragma once
// The gathering of the aging print queue from the format in the APLIMITS buffer: the
// invoices its filter selects with their vendors and payments, the vendor list tested per
// row, the signed-in user's managed jobs, trade invoices split by the jobs of their lines
// (the standard printouts), the posted payments summed per invoice and per check, the
// pending payment's kind, the stored discount taken corrected, the job and invoice pairs of
// the lines, the row tests of the paid dates and the user-defined tests, and the order.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "klvap/aging/selection/AgingFilter.hpp"
#include "klvap/aging/selection/PrintQueue.hpp"
#include "klvap/reports/PrintAPProof.hpp"

namespace klvap::aging {

struct GatherOptions {
  // The multi-job standard printout: job limits tested per row, trade invoices split by
  // the jobs of their lines when the format limits jobs.
  bool jobsPerRow = false;
  // PQVENDORNAME as "(id) name" (else the name alone).
  bool vendorWithId = true;
  // The stored discount taken corrected to the posted payments' (the standard printouts).
  bool correctDiscount = false;
  bool vendorTests = false, jobTests = false;  // the format's user-defined tests
};

// A job of the queue: its name when JCHEADER has it.
struct AgingJob {
  bool found = false;
  std::string name;
};

struct Gathered {
  std::vector<PQRecord> PQ;
  std::vector<CQRecord> CQ;                           // by invoice, then check date
  std::set<std::pair<std::string, klv::rt::ULong>> DJQ;  // (job, invoice) of the lines
  std::map<std::string, AgingJob> JBQ;                // the jobs of the queue (blank: none)
  std::string error;  // a read failed (the managed jobs): nothing may print
};

// Gathers the queue of `filter` (bound in the caller's scope) in the format's order.
Gathered GatherAgingQueue(const AgingFilter& filter, const GatherOptions& options, reports::ManagedJobs& managed);

// Sorts the queue by the format's vendor order, its separation by job and its invoice
// order (a blank or unknown invoice order keeps the vendor order alone).
void SortAgingQueue(std::vector<PQRecord>& queue);

// The job heading of a job separated by: "Job: " id, two blanks and its name; "Non-Job
// Entries"; "Job: " id "   Not Found" when the job is not on file.
std::string AgingJobHeading(const std::string& job, const AgingJob& entry);
// "Non-Job Totals:" or "Job: " id " Totals:".
std::string AgingJobTotalsLabel(const std::string& job);

}  // namespace klvap::aging
