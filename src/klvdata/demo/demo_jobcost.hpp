#pragma once
// The demo company's job-cost detail, written after its jobs and budget lines: change
// orders of every status whose counted lines ("Approved", "Internal") add up to each
// line's JCC:ChangeOrders (so JCC:CurrentBudget = JCC:OriginalBudget + JCC:ChangeOrders
// holds line by line), with "Pending" and "Rejected" ones beside them that count nowhere;
// each job's billed to date (JCH:Billed); project managers and superintendents (PREMP)
// assigned to the jobs (JCMANAGER); and the user PMG, project manager of a share of the
// jobs, whose reports are limited to them.
#include <cstdint>
#include <string>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

// The same seed and date give the same rows. `password` and `iterations` are the new
// user's. Throws std::runtime_error on a file error.
void write_job_cost_detail(std::uint64_t seed, klv::rt::Date today, const std::string& password, int iterations);

}  // namespace klvdata::demo
