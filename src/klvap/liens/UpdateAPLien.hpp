#pragma once
// The lien waiver in the APLIEN buffer: its check, dates, amount and comments changed
// (ChangeRecord), added (InsertRecord) or shown (ViewRecord), and this one waiver printed
// in any of the four waiver types. The request comes in GLOBALREQUEST, the answer goes to
// GLOBALRESPONSE.

namespace klvap {

void UpdateAPLien();

}  // namespace klvap
