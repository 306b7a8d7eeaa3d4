#pragma once
// The aging printouts' selection from the saved format in the APLIMITS buffer: the filter
// text of their view over APINV and APVENDOR, the vendor list tested per row when it is too
// long for the text, the job limit tested per print-queue row, and the limits footer.
//
// Every format and list value enters the text as a bound name (AgingP1, AgingP2 ...) whose
// value the filter keeps, never as a literal: an id holding a quote selects that id.
#include <set>
#include <string>
#include <vector>

#include "platform/rt/expr.hpp"
#include "platform/rt/value.hpp"

namespace klvap::aging {

// How a printout's selection differs from the others'.
struct AgingFilterPolicy {
  // The job limits are tested per print-queue row (the multi-job standard printout), not
  // written into the text.
  bool jobsPerRow = false;
  // The last clause: " and APV:Active=1" with "Skip Inactive Vendors" and the footer line
  // "Active Vendors Only" (detailed, aged, summary, totals); otherwise " and API:Voided = 0"
  // with "Omit Voided Invoices" (the standard printouts).
  bool activeVendors = false;
};

struct AgingFilter {
  std::string text;                    // without its leading " and "
  std::vector<klv::rt::Value> values;  // AgingP1, AgingP2 ... in order
  std::set<klv::rt::Long> vendors;     // a list of 100 vendors or more, tested per row (LVQ)
};

// The filter of the format in the APLIMITS buffer (its lists read from LIMLIST), the
// due-date buckets counted back from `today`.
AgingFilter BuildAgingFilter(const AgingFilterPolicy& policy, klv::rt::Long today);
// Binds the filter's values under their names in `bindings` (the run's scope).
void BindAgingFilter(const AgingFilter& filter, klv::rt::Bindings& bindings = klv::rt::Bindings::current());

// True when a print-queue row of this job (blank: no job) passes the format's job limits.
bool TestAgingJobLimit(const std::string& job);

// The limits footer lines 1-14: the format's lines, "Active Vendors Only" when the policy
// asks and the format skips inactive vendors, "Jobs managed by " name " only" with a
// manager limit; each cut to 100 characters, lines past the fourteenth dropped.
std::vector<std::string> LoadAgingLimitFooter(const AgingFilterPolicy& policy, const std::string& managerName);

// The range a due-date bucket ("1-30" ... "121+") stands for, counted back from today:
// false for any other label ("User").
bool AgingBucketDates(const std::string& label, klv::rt::Long today, klv::rt::Long& from, klv::rt::Long& to);

}  // namespace klvap::aging
