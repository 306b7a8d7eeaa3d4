#pragma once
// The picker of sales tax codes (ARTCODE), by code, with their description, state and
// whether they are GST/PST codes. GLOBALREQUEST SelectRecord: starts at ART:TaxCode;
// the chosen code is left in the buffer with RequestCompleted; Close answers
// RequestCancelled.
namespace klvm2 {
void BROWSETAXCODES();
}
