#pragma once
// The open-as-of report's selection: the invoices open at the end of a cut-off fiscal
// period, rebuilt from each invoice's approved amount and retention less the payments,
// discounts and retention releases posted by then. The format in the APLIMITS buffer
// chooses the vendors (all, a range, a list, active only), the invoices (jobs, type,
// payable accounts: the filter text, its values bound by name) and the order; the rows
// left are the open ones, each a row of what the report prints of it.
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "klvap/aging/selection/PrintQueue.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/value.hpp"

namespace klvap::aging {

// The invoice filter: the text in the expression language and the values it names
// (AsOfP1, AsOfP2 ...), never written into the text.
struct AsOfFilter {
  std::string text;
  std::vector<klv::rt::Value> values;
};
// The filter of the format in the APLIMITS buffer: jobs (a range or lists of 22 values to
// a group, ids compared in upper case), invoice type, the cut-off period, payable accounts.
// A list chosen with no value selects nothing.
AsOfFilter BuildAsOfInvoiceFilter();
void BindAsOfFilter(const AsOfFilter& filter, klv::rt::Bindings& bindings = klv::rt::Bindings::current());

// A selected vendor (VQ).
struct AsOfVendor {
  klv::rt::ULong id = 0;
  std::string name, sortName, phone;
};

// An invoice open at the cut-off: what the report prints of it, under the print queue's
// names, and no more (a report of many open invoices keeps a row for each).
struct AsOfRow {
  klv::rt::ULong PQINVOICEID = 0, PQVENDORID = 0, PQFPPOSTED = 0;
  klv::rt::Long PQINVOICEDATE = 0, PQDUEDATE = 0;
  std::string PQINVOICENO, PQJOBID, PQTYPE, PQFPPOSTEDLABEL;
  Amount PQAMOUNTOPEN, PQRETENTIONOPEN;
  std::size_t vendor = 0;  // its vendor's place in AsOfSelection::vendors
};

struct AsOfSelection {
  std::vector<AsOfVendor> vendors;              // VQ, in name order
  std::deque<AsOfRow> rows;                     // the open invoices, sorted
  std::map<klv::rt::ULong, std::string> jobs;   // DJQ: the job shown for an invoice ("Multiple")
  std::string error;                            // a read that failed: nothing is to print
};

// Rebuilds the open invoices of the format in the APLIMITS buffer as of its cut-off
// period (APL:RefFrom). `vendorTests`, `jobTests`: the format's user-defined tests apply.
// `managed`: the signed-in user's managed-jobs limit (an invoice of a job he does not
// manage is left out; a failed read ends the selection with its error).
AsOfSelection RollBackInvoicesAsOf(bool vendorTests, bool jobTests, reports::ManagedJobs& managed);

// The report's limit lines (at most 150 characters each), in order.
std::vector<std::string> BuildAsOfLimitLines(bool vendorTests, bool jobTests);

}  // namespace klvap::aging
