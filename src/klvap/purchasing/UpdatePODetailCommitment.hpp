#pragma once
// The commitment line form "Form PODetail": one line of the subcontract commitment in POM
// added, changed, deleted or viewed (GLOBALREQUEST; the line in POD, a new one primed with
// its POD:POID and POD:SequenceNo by the caller). A new line takes the commitment's job and
// cost code and, when MOD::PendingCODID names a change-order line, stands for it (its
// description and amount). The only figure typed is the amount to commit. Answers through
// GLOBALRESPONSE.

namespace klvap {

void UpdatePODetailCommitment();

}  // namespace klvap
