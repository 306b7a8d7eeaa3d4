#pragma once
// The picker of payable batches (APBATCH) by batch number: number, description, owner and
// who has it open, with a locator on the number. GLOBALREQUEST SelectRecord starts on
// APB:BatchID as the caller left it; the chosen batch is left in the buffer and
// GLOBALRESPONSE is RequestCompleted; closed without a choice, RequestCancelled. Other
// requests show the list to look at.
namespace klvgl {
void SELECTAPBATCH();
}
