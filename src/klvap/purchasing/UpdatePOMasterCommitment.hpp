#pragma once
// The subcontract commitment form "Update the POMaster File": one commitment (a POMASTER row
// with POM:SubCommitment 1) added, changed or viewed (GLOBALREQUEST; the commitment in POM
// for a change or view). Its job and cost code (kept in POM:DefaultJob and
// POM:InvoiceNumber), the cost code's subcontractor as its vendor, the budget panel and the
// approved and internal change orders; a new commitment fills its lines from the budget
// when its cost code is first taken. Its lines are edited through the commitment line form
// (linked as "UpdatePODetailCommitment"). OK books the committed cost of its lines (the
// lines now less what the form booked before) with the commitment in one transaction.
// Answers through GLOBALRESPONSE.

namespace klvap {

void UpdatePOMasterCommitment();

}  // namespace klvap
