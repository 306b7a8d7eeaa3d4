#pragma once
// The cutoff date, amount and disputed amount of the lien waiver in the APLIEN buffer,
// changed (ChangeRecord) or shown (ViewRecord); inserts and deletes are refused. The
// request comes in GLOBALREQUEST, the answer goes to GLOBALRESPONSE.

namespace klvap {

void UpdateLienDateAmount();

}  // namespace klvap
