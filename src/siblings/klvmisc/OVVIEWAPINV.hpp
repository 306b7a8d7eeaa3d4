#pragma once
// "View Posted Invoice": a read-only window over one posted invoice: its header, its
// distribution lines (APDETAIL) and its payments (APINVPMT). The caller leaves the invoice
// in the APINV buffer (read by API:KeyInvoiceID), sets GLOBALREQUEST to ChangeRecord and
// BADTYPE to "*" (a posted invoice), and clears BADTYPE afterwards. A buffer without an
// invoice id takes the id in DECIMALVARIABLE. The window writes nothing; the APINV buffer
// is left as it was handed over.
namespace klvmisc {
void OVVIEWAPINV();
}
