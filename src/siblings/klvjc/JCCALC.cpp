// The job-cost figures of one job or budget line under the company's accrual settings, with
// the reason when they cannot be given.
#include "siblings/klvjc/JCCALC.hpp"

#include <string>

#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/text.hpp"

namespace klvjc {

namespace {

using Money = klv::rt::Decimal<17, 2>;

bool calc_fail(double (&r)[15], JcCalcError why) {
  r[0] = why;
  return false;
}

// The accrual settings row, read without touching the JCLIMITS buffer.
bool accrual_settings(long limit) {
  using namespace klvdata;
  if (klv::abc::access(JCLIMITS).UseFile() != klv::ui::Level::Benign) return false;
  const JCLIMITS_Record keep = JCL;
  bool found = false;
  JCLIMITS.clear();
  if (limit != 0) {
    JCL.LimitID = static_cast<klv::rt::Long>(limit);
    found = JCLIMITS.get(JCLIMITS.KeyLimitID) == 0 && JCL.Report.clipped() == "Custom Accrual";
  } else {
    JCL.Report = "Custom Accrual";
    found = JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport) == 0 && JCLIMITS.next() == 0 &&
            JCL.Report.clipped() == "Custom Accrual";
  }
  JCL = keep;
  return found;
}

}  // namespace

bool JCCALC(std::string_view mode, std::string_view item, double (&r)[15], std::string_view kind, long limit) {
  using namespace klvdata;
  for (double& v : r) v = 0;
  const std::string k = klv::rt::clip(kind);
  if (k != "H" && k != "D") return calc_fail(r, JcUnknownKind);
  if (!accrual_settings(limit)) return calc_fail(r, JcNoAccrualSettings);

  if (k == "H") {
    if (klv::abc::access(JCHEADER).UseFile() != klv::ui::Level::Benign) return calc_fail(r, JcNoJob);
    const JCHEADER_Record keep = JCH;
    JCHEADER.clear();
    JCH.JobID = klv::rt::clip(item);
    const bool found = !JCH.JobID.clipped().empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0;
    const double billed = JCH.Billed.to_double();
    JCH = keep;
    if (!found) return calc_fail(r, JcNoJob);
    r[0] = billed;
    return true;
  }

  const std::string m = klv::rt::clip(mode);
  if (m != "0" && m != "1") return calc_fail(r, JcUnknownKind);
  // The alias: a report reading JCCOST line by line keeps its place and buffer.
  if (klv::abc::access(JCCOSTALIAS).UseFile() != klv::ui::Level::Benign) return calc_fail(r, JcNoCostLine);
  const JCCOST_Record keep = JCC1;
  JCCOSTALIAS.clear();
  JCC1.RecordID = std::string(item);
  bool found = JCCOSTALIAS.get(JCCOSTALIAS.KeyRecordID) == 0;
  if (!found && item.size() >= 10) {
    // A line whose record id is not its job, code and type: look among the job's lines.
    JCCOSTALIAS.clear();
    JCC1.JobID = klv::rt::clip(item.substr(0, 10));
    if (JCCOSTALIAS.set(JCCOSTALIAS.KeyJobID, JCCOSTALIAS.KeyJobID) == 0)
      while (!found && JCCOSTALIAS.next() == 0 && JCC1.JobID.clipped() == klv::rt::clip(item.substr(0, 10)))
        found = JCC1.JobCodeType.clipped() == klv::rt::clip(item);
  }
  const JCCOST_Record line = JCC1;
  JCC1 = keep;
  if (!found) return calc_fail(r, JcNoCostLine);
  Money cost, committed, budget;
  cost.set_units(line.CostToDate.units());
  committed.set_units(line.CostToDate.units() + line.CommittedCost.units());
  budget.set_units(line.CurrentBudget.units());
  const Money& estimate = m == "1" || committed.units() > budget.units() ? committed : budget;
  r[1] = estimate.to_double();
  r[2] = cost.to_double();
  return true;
}

}  // namespace klvjc
