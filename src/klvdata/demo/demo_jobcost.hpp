#pragma once
// The demo company's job-cost detail: change orders of every status whose counted lines
// ("Approved", "Internal") add up to each line's JCC:ChangeOrders (so JCC:CurrentBudget =
// JCC:OriginalBudget + JCC:ChangeOrders holds line by line), with "Pending" and "Rejected"
// ones beside them that count nowhere; each job's billed to date (JCH:Billed); project
// managers and superintendents (PREMP) assigned to the jobs (JCMANAGER); and the user PMG,
// project manager of a share of the jobs, whose reports are limited to them.
//
// Planned from the jobs in memory before the jobs are written (the plan gives the figures
// their rows carry: billed to date, manager names, a change order added to the first
// job's first line), then written after them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

struct JobCostLine {       // one budget line, as JCCOST holds it
  std::string mask;        // JCC:EntryMask (cost code and type)
  char type = 'M';
  std::int64_t change_orders = 0;  // cents
};
struct JobCostJob {
  std::string id;
  std::int64_t contract = 0;       // JCH:CurrentContract, cents
  std::vector<JobCostLine> lines;  // in the order of JCCOST's KeyJobCodeType
};

struct JobCostPlan {
  struct ChangeLine {
    std::string mask;
    std::int64_t amount;
  };
  struct ChangeOrder {
    int header;  // 0 Approved, 1 Internal, 2 Pending, 3 Rejected
    klv::rt::Date date;
    std::vector<ChangeLine> lines;
  };
  struct Job {
    std::string id;
    std::int64_t billed = 0;
    std::string manager, superintendent;
    int manager_index = 0, superintendent_index = 0;
    std::vector<ChangeOrder> change_orders;
  };
  std::vector<Job> jobs;  // in job id order (JCHEADER's KeyJobID)
  // The change order given to the first job's first line when none of its lines had one
  // (0: none): the line's JCC:ChangeOrders, JCC:CurrentBudget and the job's estimate
  // include it.
  std::int64_t first_line_added = 0;
};

// The same seed, date and jobs give the same plan. `jobs` in JCHEADER's key order.
JobCostPlan plan_job_cost_detail(std::uint64_t seed, klv::rt::Date today, const std::vector<JobCostJob>& jobs);

// Writes the plan's rows (PREMP, JCMANAGER, JCCOH, JCCOD, the user PMG); `password` and
// `iterations` are the new user's. Throws std::runtime_error on a file error.
void write_job_cost_detail(const JobCostPlan& plan, const std::string& password, int iterations);

}  // namespace klvdata::demo
