#pragma once
// The text of a text-only purchase order line changed (ChangeRecord) or shown (ViewRecord).
// The line is in PODETAIL; the answer is in GLOBALRESPONSE.

namespace klvap {

void UpdatePODetailText();

}  // namespace klvap
