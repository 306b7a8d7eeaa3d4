#pragma once
// The figures of the detailed subcontractor status report that the summary does not share: a
// cost code's change orders in their status passes, and a job's accrual calculation with the
// signed-in user's "Custom Accrual" settings row of JCLIMITS.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::subcontracts {

// One change-order line of a cost code as the report lists it.
struct ChangeOrderRow {
  std::string CHANGEORDERID;
  std::string STATUS;  // "A", "I" or "P"
  klv::rt::Dec BUDGETREVISIONAMT;
  klv::rt::Long ACCEPTDATE = 0;
  std::string CONUMBER;
  std::string DESCRIPTION;
};

// A cost code's change orders: the rows in print order (approved, internal, then pending,
// each by date and number) and the three status totals. A line whose change order is not on
// file is left out of every status (its error is shown); any other status counts nowhere.
struct ChangeOrders {
  std::vector<ChangeOrderRow> rows;
  klv::rt::Dec approved, internal, pending;
};
ChangeOrders ChangeOrdersOf(const std::string& job, const std::string& costCode);

// The signed-in user's "Custom Accrual" row set for one job (job range of that job alone,
// format "D", the "Field Reports are Current" setting), created when the user has none;
// written in one transaction. Returns its JCL:LimitID; on a failed write the error is shown
// and the id of the row in the buffer is returned.
klv::rt::Long CustomAccrualFor(const std::string& job, klv::rt::Long fieldReportsCurrent);

// The accrual calculation of one job with the settings row `limit`.
struct Accrual {
  klv::rt::Dec contract;  // JCH:CurrentContract
  klv::rt::Dec GRANDPROJECTED, GRANDCOSTTODATE, GRANDBILLEDTODATE, CONTRACTMINUSCOST;
  klv::rt::Decimal<7, 2> PROFITRATE;
  klv::rt::Dec BILLEDMARGIN, BALANCETOACCRUE;
  std::string LESSBILLEDMARGIN;
};
Accrual AccrualOf(const std::string& job, klv::rt::Long limit, klv::rt::Long fieldReportsCurrent);

}  // namespace klvap::subcontracts
