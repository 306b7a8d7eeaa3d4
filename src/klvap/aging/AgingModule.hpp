#pragma once
// The aging module's state: one set per process, shared by the seven aging printouts, the
// aging dispatcher, the saved aging formats' windows and the posted invoice analysis view.
// The print queue PQ and its sets of the invoices, vendors and jobs printed, the counts,
// the filter text with its bound values, the long vendor list LVQ, the readability-bar
// counter, the list mode flag ListOnly with the list view's rows HDQ and ADQ, and the
// manager limit and user-defined test flags the callers set.
//
// One aging printout runs at a time in a process: AgingRun claims the module for a run and
// refuses a second one while the first runs.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "klvap/aging/selection/PrintQueue.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/value.hpp"

namespace klvap::aging {

using klv::rt::Byte;
using klv::rt::Long;
using klv::rt::ULong;

// What both rows of the list view hold of an invoice: its vendor, number, job, date and
// period label, its id (REF) and period, the row's place in its list (RECORDID), its
// retainage, discount and due date.
struct ListedInvoice {
  ULong VENDORID = 0;
  std::string VENDORNAME, INVOICENO, JOB;
  Long DATE = 0;
  std::string FPLABEL;
  ULong REF = 0, FISCALPERIOD = 0, RECORDID = 0;
  klv::rt::Decimal<15, 2> RETAINAGE, DISCOUNT;
  Long DUEDATE = 0;
  // The invoice of the print queue's row `r` (the name as the queue holds it, the period
  // label uncut) as the list's row `recordId`.
  void Take(const PQRecord& r, ULong recordId);
};

// A row of the list view's standard rows (HDQ: the two standard printouts in list mode).
struct HistoryRow : ListedInvoice {
  klv::rt::Decimal<15, 2> AMOUNT;
  std::string DISCEXP, EXPIRATIONSTRING, DUEDISPLAY, TYPE, PAYMENTINFO;
};

// A row of the list view's aged rows (ADQ: the aged open payables report in list mode).
struct AgedRow : ListedInvoice {
  klv::rt::Decimal<15, 2> NOTAPPROVED, CURRENT, AGING1_30, AGING31_60, AGING61_90, AGINGOVER90;
};

struct AgingModule {
  // The print queue and the print loop's sets of what was printed.
  std::vector<PQRecord> PQ;
  std::set<std::pair<ULong, ULong>> TIQ;  // (invoice, vendor)
  std::set<ULong> TVQ;
  std::set<std::string> TJQ, GJQ;         // a vendor's jobs, the report's jobs
  Long NUMBEROFINVOICES = 0, NUMBEROFJOBS = 0, VendorCount = 0;
  Byte AgingBarCounter = 0;

  // The selection: the filter text, the values it names (bound as AgingP1, AgingP2 ...),
  // and a vendor list too long for the text, tested per row.
  std::string AgingFilterText;
  std::vector<klv::rt::Value> AgingFilterValues;
  std::set<Long> LVQ;

  // Set by the callers before a printout starts.
  Byte ListOnly = 0;
  Long AgingManagerID = 0;          // the employee whose managed jobs limit the run; 0 none
  std::string AgingManagerName;     // that employee's name (the footer's line)
  Byte AgingHasVendorTests = 0;     // the format has user-defined vendor tests
  Byte AgingHasJobTests = 0;        // ... user-defined job tests

  // The list view's rows.
  std::vector<HistoryRow> HDQ;
  std::vector<AgedRow> ADQ;

  // Back to the start of a production: counts, sets, the queue and the bar counter.
  void ResetProduction();
};

// The process's aging module.
AgingModule& Aging();

// Claims the module for one run; a second run while one holds it is refused (claimed()
// false). Released when the claim ends.
class AgingRun {
 public:
  AgingRun();
  ~AgingRun();
  AgingRun(const AgingRun&) = delete;
  AgingRun& operator=(const AgingRun&) = delete;
  bool claimed() const { return claimed_; }

 private:
  bool claimed_ = false;
};

}  // namespace klvap::aging
