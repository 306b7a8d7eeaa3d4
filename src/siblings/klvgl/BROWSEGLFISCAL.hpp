#pragma once
// The picker of fiscal periods (GLFISCAL) in period order: number, label, start and end
// dates, status (Open, Closed), with a locator on the number. GLOBALREQUEST SelectRecord
// starts on the period in the buffer; the chosen period is left in the buffer and
// GLOBALRESPONSE is RequestCompleted; closed without a choice, RequestCancelled. Other
// requests show the list to look at.
namespace klvgl {
void BROWSEGLFISCAL();
}
