#pragma once
// The picker of the company's cost codes (JCCODE) by cost code, with a locator on the
// code. GLOBALREQUEST SelectRecord starts on JCD:CostCode as the caller left it; the
// chosen code is left in the buffer and GLOBALRESPONSE is RequestCompleted; closed without
// a choice, RequestCancelled. Other requests show the list to look at.
namespace klvjc {
void BROWSEJCCODE();
}
