// The subcontract commitment's rules without its window: the cost code's type letter, the
// budget line read, the lines a new commitment is filled with, Add's change-order
// candidate and its question, the change orders listed and the totals.
#include "klvap/purchasing/UpdatePOMasterCommitment_Rules.hpp"

#include <map>
#include <set>

#include "klvap/purchasing/PODetailRules.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"

namespace klvap::purchasing::commitment {

using namespace klvdata;
using klv::rt::clip;

namespace {

// The change-order lines of the job and cost code, each with its change order read into
// JCCOH; `fn(line)` answers false to stop.
template <class Fn>
void ForEachChangeOrderLine(std::string_view job, std::string_view code, Fn fn) {
  const std::string j = clip(job), c = clip(code);
  for (const auto& line : klv::db::rows(JCCOD_FILE, JCCOD_FILE.KeyJobCostCode, j, c)) {
    JCCOH_FILE.clear();
    JCCOH.COID = line.COID;
    if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0) continue;
    if (!CountsTowardBudget(clip(JCCOH.Status))) continue;
    JCCOD = line;
    if (!fn(line)) break;
  }
}

std::string ChangeOrderDescription() { return clip(JCCOH.ChangeOrderNo) + " - " + clip(JCCOH.Description); }

}  // namespace

std::string CompleteCostCode(std::string_view typed, long length) {
  const std::string code = clip(typed);
  if (length <= 0 || code.empty()) return std::string(typed);
  const auto n = static_cast<std::size_t>(length);
  if (code.size() < n) return code + std::string(n - code.size(), '0') + "S";
  if (code.size() == n) return code + "S";
  return line::CompleteCostCode(typed, length);
}

bool ReadBudgetLine(std::string_view job, std::string_view code, long length) {
  JCCOST.clear();
  JCC.RecordID = line::BudgetRecordID(job, code, length);
  return !clip(code).empty() && JCCOST.get(JCCOST.KeyRecordID) == 0;
}

bool CountsTowardBudget(std::string_view status) { return status == "Approved" || status == "Internal"; }

std::string GenerateCommitmentLines(klv::rt::Long poid, std::string_view job, std::string_view code, long length) {
  const klv::abc::BufferGuard keepPOD(POD);
  const klv::abc::BufferGuard keepJCC(JCC);
  const klv::abc::BufferGuard keepJCCOD(JCCOD);
  const klv::abc::BufferGuard keepJCCOH(JCCOH);
  const klv::abc::BufferGuard keepPOM1(POM1);
  const std::string j = clip(job), c = clip(code);
  // What the other commitments of the job and cost code commit, per change-order line (0
  // the contract).
  std::map<klv::rt::Long, std::int64_t> previous;
  for (const auto& other : klv::db::rows(POMASTERALIAS, POMASTERALIAS.KeyJobID, j)) {
    if (other.POID == poid || clip(other.InvoiceNumber) != c) continue;
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, other.POID))
      previous[l.CODID] += static_cast<std::int64_t>(l.TotalAmount.units());
  }
  int sequence = 0;
  std::string error;
  auto add = [&](const std::string& description, klv::rt::Long codid, std::int64_t contract, std::int64_t before) {
    PODETAIL.clear();
    POD.POID = poid;
    POD.DetailType = "Job";
    POD.JobID = j;
    POD.CostCode = c;
    POD.Description = description;
    POD.CODID = codid;
    // A commitment is billed by amount: one lump sum, so the committed-cost rule counts it
    // until it is invoiced in full.
    POD.QtyOrdered = 1;
    POD.UnitName = "LS";
    POD.CommittedPrice.set_units(before);
    POD.PreTaxAmount.set_units(contract);
    POD.TotalAmount.set_units(contract - before);
    POD.SequenceNo = ++sequence;
    if (PODETAIL.add() != 0 && error.empty()) error = klv::db::error() + " Adding PODetail";
  };
  if (ReadBudgetLine(j, c, length)) {
    const std::int64_t before = previous[0];
    // The current budget is tested: a change order may leave room above a fully committed
    // original contract.
    if (static_cast<std::int64_t>(JCC.CurrentBudget.units()) - before > 0)
      add("Contract", 0, static_cast<std::int64_t>(JCC.OriginalBudget.units()), before);
  }
  ForEachChangeOrderLine(j, c, [&](const JCCOD_Record& l) {
    const std::int64_t amount = static_cast<std::int64_t>(l.BudgetRevisionAmt.units());
    const std::int64_t before = previous[l.CODID];
    if (amount - before > 0) add(ChangeOrderDescription(), l.CODID, amount, before);
    return true;
  });
  return error;
}

std::string OtherLinesCode(klv::rt::Long poid, std::string_view code) {
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid))
    if (clip(l.CostCode) != clip(code)) return clip(l.CostCode);
  return {};
}

bool LinesInvoiced(klv::rt::Long poid) {
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid))
    if (l.AmountInvoiced.units() != 0) return true;
  return false;
}

klv::rt::Long ChangeOrderCandidate(klv::rt::Long poid, std::string_view job, std::string_view code) {
  std::set<klv::rt::Long> on_commitment;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid))
    if (l.CODID != 0) on_commitment.insert(l.CODID);
  klv::rt::Long found = 0;
  ForEachChangeOrderLine(job, code, [&](const JCCOD_Record& l) {
    if (on_commitment.count(l.CODID)) return true;
    found = l.CODID;
    return false;
  });
  return found;
}

std::string CandidateQuestion() {
  const std::string amount = clip(klv::rt::left(klv::rt::format(klv::rt::Value(JCCOD.BudgetRevisionAmt), "n$-20.2b")));
  return "The system has found a change order that has |not been added to this Subcontract Commitment. |This is a " +
         amount + " change contained on change order|" + "(" + clip(JCCOH.ChangeOrderNo) + ") " +
         clip(JCCOH.Description) + "|" + "Do you wish to add a line item for this change |" +
         "order to this commitment?";
}

std::vector<ChangeOrderRow> ChangeOrdersOf(std::string_view job, std::string_view code) {
  const klv::abc::BufferGuard keepJCCOD(JCCOD);
  const klv::abc::BufferGuard keepJCCOH(JCCOH);
  std::vector<ChangeOrderRow> out;
  ForEachChangeOrderLine(job, code, [&](const JCCOD_Record& l) {
    out.push_back({clip(JCCOH.Description), static_cast<std::int64_t>(l.BudgetRevisionAmt.units())});
    return true;
  });
  return out;
}

Totals CommitmentTotals(klv::rt::Long poid) {
  Totals t;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid)) {
    t.Amount += static_cast<std::int64_t>(l.TotalAmount.units());
    t.Previous += static_cast<std::int64_t>(l.CommittedPrice.units());
  }
  return t;
}

}  // namespace klvap::purchasing::commitment
