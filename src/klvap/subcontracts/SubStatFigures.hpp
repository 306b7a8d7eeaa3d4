#pragma once
// The figures the subcontract status reports share: which job cost lines a format admits
// (the fourteen tests in their order), the rows an invoice gives a cost line (the invoice
// row with its paid case, and a row per posted payment when there are two or more), and
// the completed-job test of "uncompleted contracts only" with its tolerance.
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::subcontracts {

// The selection of one format's cost lines. Made with the format in the APLIMITS buffer
// (its LIMLIST rows read once); Admits judges the line in the JCCOST buffer and leaves its
// job in JCHEADER and its subcontractor in APVENDOR (cleared when not on file).
class CostLineSelection {
 public:
  explicit CostLineSelection(klv::rt::Long manager);
  // The first test the line fails (1 to 14), 0 when it passes them all.
  int FirstFailed();
  bool Admits() { return FirstFailed() == 0; }

 private:
  klv::rt::Long manager_;
  bool vendor_tests_ = false, job_tests_ = false;
};

// One row of a cost line's invoices: an invoice, or (RECORDTYPE "Payment") one posted
// payment of an invoice with two or more.
struct InvoiceRow {
  klv::rt::Dec PAID;
  std::string INVOICENO;
  klv::rt::Long INVOICEDATE = 0;
  klv::rt::Long REFERENCENO = 0;
  klv::rt::Dec GROSS, WCHOLDING, RETENTIONWITHHELD, RETENTIONREMAINING, BACKCHARGED, NETAMOUNT;
  std::string CHECKNO;
  std::string PAYSTATUSFLAG;
  klv::rt::Dec PAYMENTAMOUNT;
  std::string RECORDTYPE;
  klv::rt::Dec REPORTPAYMENTAMOUNT;
};

// The rows the invoice in the APINV buffer gives the cost line of `job` and `costCode` (its
// entry mask): a subcontract or retention payment invoice by its header, any other invoice
// by its distribution lines on that cost line (none: no row). `single` takes the invoice as
// one with fewer than two payments (the completed-job test). `retentionPaid` counts the
// retention paid on the invoice's posted payments in a subcontract or retention invoice's
// PAID (the detailed report's rule; the summary and the completed-job test leave it out).
std::vector<InvoiceRow> InvoiceRows(const std::string& job, const std::string& costCode, bool single = false,
                                    bool retentionPaid = false);

// A job is completed when both balances lie within the tolerance, limits included.
bool WithinTolerance(const klv::rt::Dec& billed, const klv::rt::Dec& paid, const klv::rt::Dec& tolerance);

// The vendor in APVENDOR: false, with the buffer cleared, for none (0) or one not on file.
bool FetchVendor(klv::rt::ULong id);
// The job in JCHEADER; one not on file leaves the buffer cleared.
void FetchJob(const std::string& id);
// The first `n` characters of a text.
std::string FirstChars(const std::string& s, std::size_t n);

// A cost line as the status reports keep it: its first 30 characters of description, its
// subcontractor, job and cost code (entry mask) and its contract amounts.
struct SubStatCost {
  std::string description;
  klv::rt::ULong vendor = 0;
  std::string job, code;
  klv::rt::Dec original, current;
};
// The cost line in the JCCOST buffer.
SubStatCost CostOfBuffer();

// The queues of a status report's run: its subcontractors (by subcontractor only) and its
// jobs, each job under its subcontractor (0 by job), each with the name it sorts by.
struct SubStatSub {
  klv::rt::ULong sub = 0;
  bool uncompleted = true;
  std::string name;
};
struct SubStatJob {
  std::string job;
  klv::rt::ULong sub = 0;
  bool uncompleted = true;
  std::string jobName, subName;
};
using SubStatJobKey = std::pair<klv::rt::ULong, std::string>;                      // subcontractor, job
using SubStatCostKey = std::tuple<klv::rt::ULong, std::string, std::string>;      // subcontractor, job, cost code
struct SubStatQueues {
  std::map<klv::rt::ULong, SubStatSub> subs;
  std::map<SubStatJobKey, SubStatJob> jobs;
};

// Reads the job cost lines of types "M" to "S" that the format in APLIMITS admits (for the
// manager's jobs) and enters their subcontractors (when `bySub`) and jobs in the queues, the
// first line of a key winning; `line` is given the key of each admitted line, the line in
// JCCOST. False, with the error said, when the cost lines could not be read.
bool ScanCostLines(klv::rt::Long manager, bool bySub, SubStatQueues& queues,
                   const std::function<void(const SubStatCostKey&)>& line);
// The same, each admitted line entered once in `costs` under its key as `make` gives it from
// the JCCOST buffer (the first line of a key wins).
template <class Cost>
bool ScanCostLines(klv::rt::Long manager, bool bySub, SubStatQueues& queues, std::map<SubStatCostKey, Cost>& costs,
                   Cost (*make)()) {
  return ScanCostLines(manager, bySub, queues, [&costs, make](const SubStatCostKey& key) {
    if (!costs.count(key)) costs.emplace(key, make());
  });
}

// The queues' jobs and subcontractors in the order they print: by name when the format in
// APLIMITS prints in alphabetical order ("A"), else in their keys' order.
std::vector<SubStatJob*> JobsInPrintOrder(SubStatQueues& queues);
std::vector<SubStatSub*> SubsInPrintOrder(SubStatQueues& queues);

}  // namespace klvap::subcontracts
