#pragma once
// The rules of a subcontract commitment that need no window: the cost type letter of a
// typed cost code, the budget line of the commitment's job and cost code, the lines a new
// commitment is filled with from the budget and the approved and internal change orders
// (less what other commitments of the same cost code already commit), the change order
// that Add offers, and the commitment's totals. The commitment form calls them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvap::purchasing::commitment {

// The typed cost code with its type letter: a code shorter than `length` is filled with
// "0" and gets "S"; a code of `length` characters gets "S"; one character more is a type
// key (1 L, 2 M, 3 S, . E, 6 G, 9 B) replaced by its letter. Anything else stays as typed.
std::string CompleteCostCode(std::string_view typed, long length);

// Reads the budget line of `job` and `code` into JCC (by its 24-character id); false when
// there is none.
bool ReadBudgetLine(std::string_view job, std::string_view code, long length);

// Whether a change order of this status counts toward a budget ("Approved", "Internal").
bool CountsTowardBudget(std::string_view status);

// Fills the new commitment `poid` of `job` and `code` with its lines, written at once: a
// "Contract" line when the budget line's current budget exceeds what other commitments of
// the job and cost code committed against the original contract, and one line per
// approved or internal change-order line with something left to commit. Each line shows
// the contract (or change-order) amount, what others committed and what is left. Answers
// "" or the failed write.
std::string GenerateCommitmentLines(klv::rt::Long poid, std::string_view job, std::string_view code, long length);

// The cost code of the first line of `poid` that is not on `code`, "" when every line is
// (or there are none).
std::string OtherLinesCode(klv::rt::Long poid, std::string_view code);
// Whether a line of `poid` has been invoiced.
bool LinesInvoiced(klv::rt::Long poid);

// Add's candidate: the first approved or internal change-order line of `job` and `code`
// that no line of `poid` stands for (left in JCCOD and JCCOH), 0 when none.
klv::rt::Long ChangeOrderCandidate(klv::rt::Long poid, std::string_view job, std::string_view code);
// The question that offers the candidate in JCCOD and JCCOH.
std::string CandidateQuestion();

// The approved and internal change orders of `job` and `code`: description and amount.
struct ChangeOrderRow {
  std::string Description;
  std::int64_t Cents = 0;
};
std::vector<ChangeOrderRow> ChangeOrdersOf(std::string_view job, std::string_view code);

// The commitment's totals from its lines: what it commits (POD:TotalAmount) and what others
// committed before it (POD:CommittedPrice), in cents.
struct Totals {
  std::int64_t Amount = 0;
  std::int64_t Previous = 0;
};
Totals CommitmentTotals(klv::rt::Long poid);

}  // namespace klvap::purchasing::commitment
