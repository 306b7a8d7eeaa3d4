#pragma once
// The cash requirements projection: the 82 time rows (four overdue rows, thirty days, the
// weeks and "FUTURE") into which the open posted invoices of a saved analysis format are
// placed by due date, by discount date and by due date plus the vendor's float days, each
// column with its running total; the pass that builds the table, the "Payables
// Projection" report that prints it, and the cash requirements list's two procedures.
//
// The table (CRQ) is one per process: it keeps the last projection built until the next
// pass, so the cash requirements list can print it again.
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

namespace aging {

using klv::rt::Long;
using CashAmount = klv::rt::Decimal<17, 2>;

inline constexpr int kCashRows = 82;

// One row of the projection table.
struct CashRow {
  klv::rt::ULong RECORDID = 0;  // 1 to 82
  std::string FIELD1;           // the row's date, its day number as text
  CashAmount FIELD2, FIELD3;    // by due date, and its running total
  CashAmount FIELD4, FIELD5;    // paid on the discount date, and its running total
  CashAmount FIELD6, FIELD7;    // by due date plus the float days, and its running total
};

// The process's projection table.
std::vector<CashRow>& CRQ();

// The date a row stands for, the projection built on `today`.
Long CashRowDate(int row, Long today);
// The row a date falls into (1 to 82): the overdue rows, a day each for the next thirty
// days, the weeks ending on their rows' dates, and "FUTURE" from today + 360 on.
int CashRowOf(Long date, Long today);
// The printed label of a row ("OVER 90" ... "OVERDUE", the date as m/d/yy, "5 WEEKS" ...
// "51 WEEKS", "FUTURE").
std::string CashRowLabel(int row, Long today);

// The projection pass over the posted invoices for the saved format in the APLIMITS
// buffer: the table emptied, its 82 rows built, each open invoice placed, the running
// totals. `progress` is told the whole percent read whenever it changes. False when the
// signed-in user's managed jobs or the invoices could not be read: the table is then left
// empty and `error` says why.
bool BuildCashProjection(Long today, const std::function<void(int)>& progress, std::string& error);

// The projection as the aging dispatcher asks for it after a printed run: the pass under
// its progress window "Creating Cash Projections", then PrintCashReq.
void ProjectCashRequirements();

}  // namespace aging

// "Payables Projection": the projection table printed for the saved format whose id is in
// REPORTFILTER.
void PrintCashReq();
// The cash requirements list's report: a blank band per posted invoice that REPORTFILTER's
// expression selects.
void CreateCashReq();
// The cash requirements work file's rows, "Cash Requirements List is now ready to print!",
// and the projection printed on Ok.
void BrowseAPTemp();

}  // namespace klvap
