#pragma once
// "View Purchase Order": a read-only window over the purchase order in the POMASTER
// buffer: its header and its lines (PODETAIL). The window writes nothing; the POMASTER
// buffer is left as it was handed over.
namespace klvmisc {
void OVVIEWPO();
}
