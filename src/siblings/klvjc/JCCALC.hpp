#pragma once
// The job-cost figures of one job or budget line, for reports that print them. It reads
// the accrual settings row of JCLIMITS ("Custom Accrual") by its JCL:LimitID (`limit`; 0
// finds the row by its report name), and writes nothing.
//   kind "H": `item` the job id; r[0] (result 1) = the job's billed to date (JCH:Billed).
//   kind "D": `item` the line's JCC:JobCodeType; r[2] (result 3) = its cost to date
//             (JCC:CostToDate) and r[1] (result 2) its latest cost estimate: with `mode`
//             "0" the larger of JCC:CurrentBudget and JCC:CostToDate + JCC:CommittedCost,
//             with "1" the latter. Sums are taken in cents.
// Every result starts at 0. False when a figure could not be had, with the reason code in
// r[0] (JcCalcError); JCERROR names it.
#include <string_view>

namespace klvjc {

enum JcCalcError : int {
  JcNoAccrualSettings = 1,  // no "Custom Accrual" row of that id
  JcNoJob = 2,              // the job does not exist
  JcNoCostLine = 3,         // the budget line does not exist
  JcUnknownKind = 4,        // neither "H" nor "D", or a mode other than "0" and "1"
};

bool JCCALC(std::string_view mode, std::string_view item, double (&r)[15], std::string_view kind = {}, long limit = 0);

}  // namespace klvjc
