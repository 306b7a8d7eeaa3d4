// Which change-order lines count toward a job's budget: those of approved or internal
// change orders, never pending, rejected or missing ones.
#include "siblings/klvjc/change_orders.hpp"

#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/text.hpp"

namespace klvjc {

// Decides by status which change orders count, and gathers a job's counted lines by walking the
// line file in key order and looking up each line's change order. Both file buffers serve as
// working storage during the walk, so they are saved first and restored at the end.
bool CountsTowardBudget(std::string_view status) {
  const std::string s = klv::rt::clip(status);
  return s == "Approved" || s == "Internal";
}

std::vector<ChangeOrderLine> CountedChangeOrderLines(const std::string& job, const std::string& cost_code) {
  using namespace klvdata;
  std::vector<ChangeOrderLine> out;
  if (klv::abc::access(JCCOD_FILE).UseFile() != klv::ui::Level::Benign ||
      klv::abc::access(JCCOH_FILE).UseFile() != klv::ui::Level::Benign)
    return out;
  const JCCOD_Record keep_line = JCCOD;
  const JCCOH_Record keep_head = JCCOH;
  JCCOD_FILE.clear();
  JCCOD.JobID = job;
  // An empty cost code starts the walk at the front of the job's lines.
  JCCOD.CostCode = cost_code;
  if (JCCOD_FILE.set(JCCOD_FILE.KeyJobCostCode, JCCOD_FILE.KeyJobCostCode) == 0) {
    while (JCCOD_FILE.next() == 0) {
      // The key keeps a job's lines together, so the first line of another job ends the walk.
      if (JCCOD.JobID.clipped() != klv::rt::clip(job)) break;
      if (!cost_code.empty() && JCCOD.CostCode.clipped() != klv::rt::clip(cost_code)) break;
      const JCCOD_Record line = JCCOD;
      JCCOH_FILE.clear();
      JCCOH.COID = line.COID;
      // A line that does not count is skipped, not a reason to stop, since later lines may belong
      // to other change orders.
      if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0 || !CountsTowardBudget(JCCOH.Status.clipped())) continue;
      ChangeOrderLine l;
      l.codid = line.CODID;
      l.coid = line.COID;
      l.number = JCCOH.ChangeOrderNo.clipped();
      l.description = JCCOH.Description.clipped();
      l.status = JCCOH.Status.clipped();
      l.cost_code = line.CostCode.clipped();
      l.amount = line.BudgetRevisionAmt;
      out.push_back(std::move(l));
    }
  }
  JCCOD = keep_line;
  JCCOH = keep_head;
  return out;
}

}  // namespace klvjc
