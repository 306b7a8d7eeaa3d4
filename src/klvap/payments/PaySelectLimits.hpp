#pragma once
// The payment selection's saved limits: the company-wide "Payment Selection" record of
// APLIMITS (with its LIMLIST vendor and job lists), whether it narrows the list, and the
// view filter it gives the open invoices. Job ids, list entries, dates and the invoice
// type are bound as values; the filter text names them and never holds them.
#include <string>
#include <utility>
#include <vector>

#include "klvdata/files/APLIMITS.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/types.hpp"
#include "platform/rt/value.hpp"

namespace klvap {

inline constexpr const char* PaySelectLimitsReport = "Payment Selection";
inline constexpr const char* PaySelectListingReport = "Pay Select Listing";

// Reads the "Payment Selection" record into APL; false (APL cleared, the report name
// set) when the company has none yet or it cannot be read.
bool ReadPaySelectLimits();

// The limits narrow the list: a vendor or job choice, a date bound, a job/non-job or
// invoice type choice other than both, or one of the three check boxes.
bool PaySelectLimitsSet(const klvdata::APLIMITS_Record& limits);

// The filter of the open invoices under the limits: a text in the expression language
// over API: fields and the names in `values`, which are to be bound before the view
// reads (Bind). Without limits only the pay status is tested. Date bounds are written
// only when set; a vendor or job list without entries matches nothing.
struct PaySelectFilter {
  std::string text;
  std::vector<std::pair<std::string, klv::rt::Value>> values;
  // Binds every value under its name in `bindings` (the filter's values must stay bound
  // while a view using the text reads).
  void Bind(klv::rt::Bindings& bindings) const;
};
PaySelectFilter PaySelectLimitFilter(const klvdata::APLIMITS_Record& limits, bool limitsSet, klv::rt::Date today);

}  // namespace klvap
