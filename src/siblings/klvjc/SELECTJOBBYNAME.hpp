#pragma once
// A pick list over the rows the caller put in RXQUEUE ("<job id> - <job name>"), opened
// at the place in GLO:Increment: the whole part the x position, the fraction times 1000
// the y position. The chosen row is left in the RXQUEUE buffer; closed without a choice
// (Close, Esc) the buffer is blank.
namespace klvjc {
void SELECTJOBBYNAME();
}
