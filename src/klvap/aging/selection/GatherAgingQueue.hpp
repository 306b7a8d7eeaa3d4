#pragma once
// The gathering of the aging print queue from the format in the APLIMITS buffer: the
// invoices its filter selects with their vendors and payments, the vendor list tested per
// row, the signed-in user's managed jobs, trade invoices split by the jobs of their lines
// (the standard printouts), the posted payments summed per invoice and per check, the
// pending payment's kind, the stored discount taken corrected, the job and invoice pairs of
// the lines, the row tests of the paid dates and the user-defined tests, and the order.
//
// The queue is read a vendor block at a time (AgingQueueReader), in the order it prints:
// by job when the format separates by job, then by vendor in the format's vendor order,
// each block sorted by its invoice order. A printout that prints block by block holds one
// vendor's invoices at a time, however large the selection.
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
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
  // The job and invoice pairs of the lines (DJQ), which only the standard printouts read.
  bool lineJobs = true;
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

// One vendor's records of the queue (under one job when the format separates by job), with
// the payments by check and the job and invoice pairs of its invoices.
struct AgingBlock {
  std::vector<PQRecord> PQ;
  std::vector<CQRecord> CQ;                           // by invoice, then check date
  std::set<std::pair<std::string, klv::rt::ULong>> DJQ;
  bool separated = false;  // the format separates by job: `job` is the block's job
  std::string job;
  AgingJob jobEntry;
  bool newJob = false;     // the first block of its job
};

// Reads the queue of `filter` (bound in the caller's scope, which must outlast the reader)
// a vendor block at a time in print order.
class AgingQueueReader {
 public:
  AgingQueueReader(const AgingFilter& filter, const GatherOptions& options, reports::ManagedJobs& managed);
  ~AgingQueueReader();
  AgingQueueReader(const AgingQueueReader&) = delete;
  AgingQueueReader& operator=(const AgingQueueReader&) = delete;
  // The next block that holds records; false at the end or when a read failed (error()).
  bool Next(AgingBlock& block);
  // A read failed (the view, the managed jobs): nothing may print.
  const std::string& error() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Gathers the whole queue of `filter` (bound in the caller's scope) in the format's order:
// the reader's blocks one after the other.
Gathered GatherAgingQueue(const AgingFilter& filter, const GatherOptions& options, reports::ManagedJobs& managed);

// Sorts the records stably by `less`: nothing moves when they already stand in its order;
// otherwise each record moves once, to its place (a record is large: sorting the records
// themselves moved each many times over).
template <typename Less>
void StableSortQueue(std::vector<PQRecord>& queue, Less less) {
  if (std::is_sorted(queue.begin(), queue.end(), less)) return;
  std::vector<std::size_t> order(queue.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(queue[a], queue[b]); });
  std::vector<PQRecord> sorted;
  sorted.reserve(queue.size());
  for (const std::size_t i : order) sorted.push_back(std::move(queue[i]));
  queue = std::move(sorted);
}

// Sorts the queue by the format's vendor order, its separation by job and its invoice
// order (a blank or unknown invoice order keeps the vendor order alone).
void SortAgingQueue(std::vector<PQRecord>& queue);

// The job heading of a job separated by: "Job: " id, two blanks and its name; "Non-Job
// Entries"; "Job: " id "   Not Found" when the job is not on file.
std::string AgingJobHeading(const std::string& job, const AgingJob& entry);
// "Non-Job Totals:" or "Job: " id " Totals:".
std::string AgingJobTotalsLabel(const std::string& job);

}  // namespace klvap::aging
